/*
 * Fills a tutorial panel from its booth, stops time when it starts and sets it running again when
 * the player accepts.
 */
#include "frame/tutorial_panel.h"

#include "frame/juego.h"
#include "platform/anim/animator.h"
#include "platform/core/time.h"
#include "platform/ui/widgets.h"
#include "text/set_text.h"

using namespace jp;

void Ctrl_Tutorial::Reflect(Reflector& r) {
  r.Field("txtTuto", txtTuto);
  r.Field("imgTuto", imgTuto);
  r.Handler("ClickOk", [this] { ClickOk(); });
}

void Ctrl_Tutorial::Start() { Time::SetTimeScale(0); }

void Ctrl_Tutorial::SetJuego(Juego* juegoAct) {
  juego = juegoAct;
  if (txtTuto)
    if (auto* st = txtTuto->gameObject()->GetComponent<::SetText>()) {
      st->textCode = juegoAct->textoTutorial;
      st->textChanged = false;
    }
  if (imgTuto) imgTuto->sprite = juegoAct->sproteTutorial;
}

void Ctrl_Tutorial::ClickOk() {
  SetTriggerOn(gameObject(), "out");
  StartRoutine(EsperarCerrar());
}

Routine Ctrl_Tutorial::EsperarCerrar() {
  // Must come before the wait: WaitForSeconds counts scaled time, so at scale 0 it would not
  // finish and the panel would stay open.
  Time::SetTimeScale(1);
  co_await WaitForSeconds{0.5f};
  gameObject()->SetActive(false);
}
