/*
 * Runs the home menu: shows lives and tickets, plays the song and the greeting, and leads to the
 * booths and the claw. Start draws the tickets, starts the song and either triggers the
 * interface's "insta-juegos" or schedules the greeting. A three-second routine rereads the lives
 * so that the recharge appears, and Update redraws lives, tickets and glow when GameManager's
 * BalanceVersion moves. IniciarJuego takes a life through GameManager before it loads a booth,
 * while ClickGancho only stops the song and loads the claw scene.
 */
#include "frame/home_menu.h"

#include <string>

#include "audio/audio_manager.h"
#include "frame/booth_table.h"
#include "frame/captions.h"
#include "frame/end_screen.h"
#include "frame/game_manager.h"
#include "platform/anim/animator.h"
#include "platform/core/debug.h"
#include "platform/services/services.h"
#include "platform/sound/audio_source.h"
#include "platform/storage/prefs.h"
#include "platform/ui/widgets.h"

using namespace jp;

Ref<Ctrl_Menu> Ctrl_Menu::Instance;

void Ctrl_Menu::Reflect(Reflector& r) {
  r.Field("goSettings", goSettings);
  r.Field("goRanking", goRanking);
  r.Field("goSinVidas", goSinVidas);
  r.Field("lGoCorazones", lGoCorazones);
  r.Field("txtNumVidas", txtNumVidas);
  r.Field("txtNumTickets", txtNumTickets);
  r.Field("goBrilloBotGancho", goBrilloBotGancho);
  r.Field("audio_cancion", audio_cancion);
  r.Field("hudMenu", hudMenu);
  r.Field("lAudios_barraquero", lAudios_barraquero);
  r.Field("goRate", goRate);
  r.Handler("IniciarJuego", [this](int iJuego) { IniciarJuego(iJuego); });
  r.Handler("ClickGancho", [this] { ClickGancho(); });
  r.Handler("ActualizarVidas", [this] { ActualizarVidas(); });
  r.Handler("AudioClick", [this] { AudioClick(); });
  r.Handler("ClickRate", [this](bool rate) { ClickRate(rate); });
  r.Handler("ClickSettings", [this] { ClickSettings(); });
}

const char* Ctrl_Menu::BoothSceneName(int iJuego) {
  const Booth* booth = BoothOf(iJuego);
  return booth ? booth->scene : nullptr;
}

void Ctrl_Menu::Start() {
  Instance = this;
  StartRoutine(LoopActualizarCorazones());

  GameManager* gm = GameManager::Instance.get();
  int tickets = gm ? gm->ObtNumTickets() : 0;
  if (txtNumTickets) txtNumTickets->SetText(std::to_string(tickets));
  // The tickets above were read at this version, so Update waits for the next change before it
  // redraws them.
  if (gm) seenBalance_ = gm->BalanceVersion();

  if (AudioManager* am = AudioManager::Instance.get()) {
    // The source is kept so that IniciarJuego and ClickGancho can stop the song on the way out.
    asCancion = am->PlayManualSound(audio_cancion, nullptr, 1);
    if (asCancion) {
      asCancion->loop = true;
      asCancion->Play();
    }
  } else {
    Debug::LogWarning("Ctrl_Menu: no audio manager, the menu song stays silent");
  }

  SetActiveIfAlive(goBrilloBotGancho, gm && tickets >= gm->ticketsParaGancho);

  if (gm && gm->InstaJuegos) {
    SetTriggerOn(hudMenu.get(), "insta-juegos");
    // Cleared once used, so the flag set by the end screen's home button skips the greeting for
    // one visit only.
    gm->InstaJuegos = false;
  } else {
    StartRoutine(SaludoBarraquero());
  }
}

Routine Ctrl_Menu::LoopActualizarCorazones() {
  for (;;) {
    ActualizarVidas();
    // A booth shows the banner during play; the menu keeps the bottom of the screen clear.
    if (Services::IsSetUp() && Services::Ads().IsInitialized()) Services::Ads().HideBanner();
    co_await WaitForSeconds{3};
  }
}

Routine Ctrl_Menu::SaludoBarraquero() {
  co_await WaitForSeconds{2};
  if (lAudios_barraquero.empty()) {
    Debug::LogWarning("Ctrl_Menu: no barker greeting set");
    co_return;
  }
  // PlayOneOf returns which clip it played, and that choice picks the caption, so the words match
  // the voice.
  Captions::Say(Captions::Greeting(AudioManager::PlayOneOf(lAudios_barraquero)));
}

// Leaves seenBalance_ alone, so a recharge found here also makes Update redraw once, tickets
// included.
void Ctrl_Menu::ActualizarVidas() { ShowLives(lGoCorazones, txtNumVidas.get()); }

void Ctrl_Menu::Update() {
  GameManager* gm = GameManager::Instance.get();
  if (!gm || gm->BalanceVersion() == seenBalance_) return;
  seenBalance_ = gm->BalanceVersion();
  // The field is enough here, because the recharge is left to the three-second routine.
  ShowHearts(lGoCorazones, txtNumVidas.get(), gm->numVidas);
  ShowTickets(gm->ObtNumTickets());
}

void Ctrl_Menu::ShowTickets(int tickets) {
  GameManager* gm = GameManager::Instance.get();
  if (txtNumTickets) txtNumTickets->SetText(std::to_string(tickets));
  // With ticketsParaGancho at 5, the glow is on at 5 tickets and off at 4.
  if (goBrilloBotGancho && gm) goBrilloBotGancho->SetActive(tickets >= gm->ticketsParaGancho);
}

void Ctrl_Menu::IniciarJuego(int iJuego) {
  AudioClick();
  GameManager* gm = GameManager::Instance.get();
  if (!gm) {
    Debug::LogError("Ctrl_Menu: no game manager, booth " + std::to_string(iJuego) + " not started");
    return;
  }
  // Checked before the lives, so a wrong booth number costs nothing.
  const char* scene = BoothSceneName(iJuego);
  if (!scene) {
    Debug::LogError("Ctrl_Menu: IniciarJuego(" + std::to_string(iJuego) + "): no such booth");
    return;
  }
  // Brings the count up to date first, so a life that has just come back can be spent, and
  // QuitarVida then lowers a fresh numVidas.
  if (gm->ObtNumVidas() <= 0) {
    SetActiveIfAlive(goSinVidas, true);
    return;
  }
  // Stopped only once the booth is sure to start; the song plays on under the out-of-lives panel.
  if (asCancion) asCancion->Stop();
  gm->QuitarVida();
  SceneManager::LoadScene(scene);
}

void Ctrl_Menu::ClickGancho() {
  AudioClick();
  if (Instance && Instance->asCancion) Instance->asCancion->Stop();
  SceneManager::LoadScene(kClawScene);
}

void Ctrl_Menu::AudioClick() {
  AudioManager::Click();
}

void Ctrl_Menu::ClickSettings() {
  AudioClick();
  SetActiveIfAlive(goSettings, true);
}

void Ctrl_Menu::ClickRate(bool rate) {
  // Saved for a refusal as well as an acceptance.
  Prefs::SetInt("rate", 1);
  Prefs::Save();
  SetActiveIfAlive(goRate, false);
  // Through the manager's rating action, which opens the store page where no prompt exists.
  if (rate && GameManager::Instance) GameManager::Instance->ClickRate();
}
