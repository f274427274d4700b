/*
 * Carries a booth's round from start to end. IniciarJuego sets gravity, sound, banner and, on a
 * first visit, the tutorial; Pausar stops and restarts time, sound and banner together. Terminar
 * sets terminando, which turns off pausing from then on, and hands the booth to the end screen.
 */
#include "frame/juego.h"

#include "audio/audio_manager.h"
#include "frame/captions.h"
#include "frame/end_screen.h"
#include "frame/pause_panel.h"
#include "frame/tutorial_panel.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"
#include "platform/render/sprite.h"
#include "platform/services/services.h"
#include "platform/sound/audio_source.h"

using namespace jp;

void Juego::Reflect(Reflector& r) {
  r.Field("juego", juego);
  r.Field("hudFinalPartida", hudFinalPartida);
  r.Field("hudPausa", hudPausa);
  r.Field("hudTutorial", hudTutorial);
  r.Field("hudRonda", hudRonda);
  r.Field("textoTutorial", textoTutorial);
  r.Field("sproteTutorial", sproteTutorial);
  r.Field("gravedad", gravedad);
  r.Handler("Pausar", [this](bool p) { Pausar(p); });
}

std::string Juego::TutorialKey() const { return std::string("tuto_") + GameManager::SavedName(juego); }

void Juego::IniciarJuego() {
  // Gravity belongs to the whole physics world, so each booth sets its own when it starts.
  Physics::SetGravity({0, gravedad, 0});
  IniciarMusicaFondo();
  if (hudPausa)
    if (auto* p = hudPausa->GetComponent<Ctrl_Pausa>()) p->juego = this;
  Services::Ads().ShowBanner();
  // A negative index means no clip was played, so no caption is shown.
  if (AudioManager* am = AudioManager::Instance.get())
    if (int i = AudioManager::PlayOneOf(am->lAudiosBarraquero); i >= 0) Captions::Say(Captions::BarkerCall(i));
  if (GameManager* gm = GameManager::Instance.get(); gm && gm->ObtValorGuardado(TutorialKey(), 0) == 0)
    MostrarTutorial();
}

void Juego::IniciarMusicaFondo() {
  AudioManager* am = AudioManager::Instance.get();
  if (!am) return;
  asFondo = am->PlayManualSound(am->audioRuidoFondo, nullptr, 1);
  if (asFondo) {
    asFondo->loop = true;
    asFondo->Play();
  }
}

void Juego::MostrarTutorial() {
  // Marked as seen before the panel is looked for, so the tutorial is offered once per booth even
  // if it is closed halfway.
  if (GameManager* gm = GameManager::Instance.get()) gm->SetValorGuardado(TutorialKey(), 1);
  if (!hudTutorial) return;
  // The panel gets its booth before it becomes active.
  if (auto* t = hudTutorial->GetComponent<Ctrl_Tutorial>()) t->SetJuego(this);
  hudTutorial->SetActive(true);
}

void Juego::Pausar(bool pausar) {
  if (terminando) return;
  SetActiveIfAlive(hudPausa, pausar);
  if (pausar) {
    if (asFondo) asFondo->Pause();
    Time::SetTimeScale(0);
    Services::Ads().HideBanner();
  } else {
    if (asFondo) asFondo->Play();
    Time::SetTimeScale(1);
    Services::Ads().ShowBanner();
  }
}

void Juego::Terminar() {
  // Set first, so that a back press or a switch away from the program can no longer open the pause
  // panel over the end screen.
  terminando = true;
  if (AudioManager* am = AudioManager::Instance.get()) am->PlaySound(am->audioTerminarJuego, 1, true);
  Services::Ads().HideBanner();
  if (hudFinalPartida) {
    hudFinalPartida->SetActive(true);
    if (auto* f = hudFinalPartida->GetComponent<Ctrl_FinalPartida>()) f->Iniciar(this);
  }
  if (asFondo) asFondo->Stop();
}

bool Juego::OnBackButton() {
  if (terminando) return false;
  // The tutorial and the pause panel close through their own buttons; should a scene leave that out,
  // the tutorial still keeps the booth from pausing under it and the pause panel still closes.
  if (hudTutorial && hudTutorial->activeSelf()) return true;
  // Toggles: an open pause panel closes and play resumes, otherwise the booth pauses.
  Pausar(!(hudPausa && hudPausa->activeSelf()));
  return true;
}

void Juego::OnApplicationPause(bool paused) {
  // Time already stands still under the pause panel and the tutorial; the end screen has no clock.
  if (!paused || terminando) return;
  if ((hudPausa && hudPausa->activeSelf()) || (hudTutorial && hudTutorial->activeSelf())) return;
  Pausar(true);
}
