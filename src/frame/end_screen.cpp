/*
 * Fills the end-of-game screen and runs the buttons that leave it. Iniciar takes points and
 * tickets from the finished Juego, pays the tickets into GameManager, compares the points with the
 * booth's saved record and draws the hearts. Start offers the rating invitation, sets the claw
 * button, counts the game and keeps a good copy of the save. While the screen is up, a routine
 * rereads the lives every two seconds, and Update redraws the hearts when GameManager's
 * BalanceVersion differs from seenBalance_. Replaying costs a life; going home or to the claw does
 * not.
 */
#include "frame/end_screen.h"

#include "audio/audio_manager.h"
#include "frame/booth_table.h"
#include "frame/game_manager.h"
#include "frame/juego.h"
#include "platform/anim/animator.h"
#include "platform/core/debug.h"
#include "platform/services/services.h"
#include "platform/storage/prefs.h"
#include "platform/ui/widgets.h"
#include "text/current_texts.h"
#include "text/set_text.h"

using namespace jp;

void Ctrl_FinalPartida::Reflect(Reflector& r) {
  r.Field("txtPuntos", txtPuntos);
  r.Field("txtPuntosRecord", txtPuntosRecord);
  r.Field("txtTickets", txtTickets);
  r.Field("txtNumVidas", txtNumVidas);
  r.Field("lGoCorazones", lGoCorazones);
  r.Field("goSinVidas", goSinVidas);
  r.Field("goRate", goRate);
  r.Field("goPartGancho", goPartGancho);
  r.Field("recordInverso", recordInverso);
  r.Field("goNewRecord", goNewRecord);
  r.Handler("ClickHome", [this] { ClickHome(); });
  r.Handler("ClickReplay", [this] { ClickReplay(); });
  r.Handler("ClickGancho", [this] { ClickGancho(); });
  r.Handler("ClickRate", [this](bool rate) { ClickRate(rate); });
}

// Must run once per finished game, because each call pays the tickets again.
void Ctrl_FinalPartida::Iniciar(Juego* juego) {
  std::string key = std::string("record_") + GameManager::SavedName(juego->juego);
  int record = Prefs::GetInt(key, 0);
  int tickets = juego->ObtTickets();
  int puntos = juego->ObtPuntos();
  if (txtPuntos) txtPuntos->SetText(std::to_string(puntos));
  if (txtTickets) txtTickets->SetText(std::to_string(tickets));
  // Drawn from the value read before this game is saved, so the player sees the mark that was
  // beaten next to the badge.
  if (txtPuntosRecord) ShowRecord(record);
  if (GameManager::Instance) GameManager::Instance->AddTickets(tickets);
  // With recordInverso and a saved 3, finishing 2 is a record and finishing 3 is not; a saved 0
  // means none yet, so the first place counts. Otherwise a first game of 0 points sets nothing,
  // since 0 > 0 is false.
  bool newRecord = recordInverso ? (puntos < record || record == 0) : (puntos > record);
  if (newRecord) {
    Prefs::SetInt(key, puntos);
    Prefs::Save();
  }
  SetActiveIfAlive(goNewRecord, newRecord);
  // The hearts show the real count from the first frame the screen is seen, not the label's own text.
  if (GameManager* gm = GameManager::Instance.get()) ShowHearts(lGoCorazones, txtNumVidas.get(), gm->ObtNumVidas());
  Debug::Log("Inicio puntos: " + std::to_string(puntos) + "  tickets: " + std::to_string(tickets));
}

void Ctrl_FinalPartida::ShowRecord(int record) {
  // 0 is no record yet: a first game shows a dash, not a record of 0 (which for a race reads as a place).
  std::string shown = record == 0 ? "-" : std::to_string(record);
  if (recordInverso && record > 0) {
    // The race's record is a finishing place, shown as one under its own caption.
    constexpr int kNamedPlaces = 5;  // the text table names the places of a five-camel race
    // A record of 2 looks up "place_2"; a 6 would keep its plain digits.
    if (record <= kNamedPlaces) shown = Texts::Lookup("place_" + std::to_string(record));
    if (GameObject* caption = txtPuntosRecord->gameObject()->Find("Caption"))
      if (auto* t = caption->GetComponent<SetText>(); t && t->textCode != "record_place") {
        t->textCode = "record_place";
        t->textChanged = false;
      }
  }
  txtPuntosRecord->SetText(shown);
}

void Ctrl_FinalPartida::Start() {
  StartRoutine(LoopActualizarCorazones());
  int played = Prefs::GetInt("partidas_jugadas", 0);
  if (played >= 0 && Prefs::GetInt("mostrar_rate", 0) == 0) {
    // Saved before the invitation appears, so it is offered once even if the program closes while
    // it is open.
    Prefs::SetInt("mostrar_rate", 1);
    Prefs::Save();
    SetActiveIfAlive(goRate, true);
  }
  if (goPartGancho && GameManager::Instance)
    goPartGancho->SetActive(GameManager::Instance->ObtNumTickets() >= GameManager::Instance->ticketsParaGancho);
  Prefs::SetInt("partidas_jugadas", played + 1);
  Prefs::Save();
  // A kill or a damaged file later in the session falls back to here, not to the session's start.
  Storage::KeepGoodCopy();
}

// The recharge is worked out only when the lives are read, so without this loop a life that came
// back with time would not appear while the player waits here.
Routine Ctrl_FinalPartida::LoopActualizarCorazones() {
  for (;;) {
    ActualizarVidas();
    co_await WaitForSeconds{2};
  }
}

void ShowLives(const std::vector<Ref<GameObject>>& hearts, Label* txtNumVidas) {
  GameManager* gm = GameManager::Instance.get();
  if (!gm) return;
  Debug::Log(">>ActualizarVidas " + std::to_string(gm->ObtNumVidas()));
  ShowHearts(hearts, txtNumVidas, gm->ObtNumVidas());
}

void ShowHearts(const std::vector<Ref<GameObject>>& hearts, Label* txtNumVidas, int n) {
  // A short list or a null entry just leaves that heart undrawn.
  GameObject* empty = hearts.size() > 0 ? hearts[0].get() : nullptr;
  GameObject* full = hearts.size() > 1 ? hearts[1].get() : nullptr;
  if (n > 0) {
    if (full) full->SetActive(true);
    if (empty) empty->SetActive(false);
    if (txtNumVidas) txtNumVidas->SetText(std::to_string(n));
  } else {
    if (full) full->SetActive(false);
    if (empty) empty->SetActive(true);
  }
}

void Ctrl_FinalPartida::ActualizarVidas() {
  ShowLives(lGoCorazones, txtNumVidas.get());
  // Taken after ShowLives, whose read may itself move the version; taken before, it would make
  // Update draw the same hearts again.
  if (GameManager* gm = GameManager::Instance.get()) seenBalance_ = gm->BalanceVersion();
}

void Ctrl_FinalPartida::Update() {
  GameManager* gm = GameManager::Instance.get();
  if (!gm || gm->BalanceVersion() == seenBalance_) return;
  seenBalance_ = gm->BalanceVersion();
  // Uses the field rather than ObtNumVidas: SaveBalanceValue sets it before raising the version,
  // so it is current without running the recharge again.
  ShowHearts(lGoCorazones, txtNumVidas.get(), gm->numVidas);
}

void Ctrl_FinalPartida::ClickHome() {
  AudioManager::Click();
  if (GameManager* gm = GameManager::Instance.get()) {
    // Ctrl_Menu::Start reads this flag, triggers "insta-juegos" on its interface instead of the
    // greeting, and clears it.
    gm->InstaJuegos = true;
    gm->MostrarIntersticial();
  }
  SceneManager::LoadScene(kHomeScene);
}

void Ctrl_FinalPartida::ClickReplay() {
  AudioManager::Click();
  GameManager* gm = GameManager::Instance.get();
  if (!gm) return;
  // This read also refreshes numVidas, which QuitarVida lowers without any check of its own.
  if (gm->ObtNumVidas() <= 0) {
    SetActiveIfAlive(goSinVidas, true);
    return;
  }
  gm->QuitarVida();
  SceneManager::LoadScene(SceneManager::GetActiveScene().buildIndex);
}

void Ctrl_FinalPartida::ClickGancho() {
  AudioManager::Click();
  if (GameManager::Instance) GameManager::Instance->MostrarIntersticial();
  SceneManager::LoadScene(kClawScene);
}

void Ctrl_FinalPartida::ClickRate(bool rate) {
  if (goRate)
    SetTriggerOn(goRate.get(), "out");
  // Through the manager's rating action, which opens the store page where no prompt exists.
  if (rate && GameManager::Instance) GameManager::Instance->ClickRate();
  StartRoutine(EsconderRate());
}

Routine Ctrl_FinalPartida::EsconderRate() {
  // Gives the "out" animation half a second before the panel is hidden.
  co_await WaitForSeconds{0.5f};
  SetActiveIfAlive(goRate, false);
}
