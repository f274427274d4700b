/*
 * Runs the booth as a loop between the controller and its holes. LoopPrueba wakes free holes in
 * waves through SetTipo; each hole then times its own figure, takes the press and reports the
 * outcome through Instance. AddPuntos turns points into score, time and difficulty, and difficulty
 * feeds back into how often waves come and how many holes they try to wake. The flags activo and
 * escondiendose keep one figure from being booked twice.
 */
#include "booths/aiming/whack_a_mole.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/audio_manager.h"
#include "frame/accessibility.h"
#include "frame/score_popup.h"
#include "frame/ticket_ladder.h"
#include "platform/anim/animator.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/render/renderers.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"

using namespace jp;

// ---------------------------------------------------------------------------------------------- hole

void Ctrl_AgujeroTopo::Reflect(Reflector& r) {
  r.Field("goTopo", goTopo);
  r.Field("goZanahoria", goZanahoria);
  r.Field("goGato", goGato);
  r.Field("goPartGolpe", goPartGolpe);
  r.Field("partTopoMareado", partTopoMareado);
  r.Field("partGatoMareado", partGatoMareado);
  r.Field("srTopo", srTopo);
  r.Field("srGato", srGato);
  r.Field("srZanaoria", srZanaoria);
}

void Ctrl_AgujeroTopo::Trigger(const char* name) {
  SetTriggerOn(gameObject(), name);
}

void Ctrl_AgujeroTopo::SetTipo(tipoActivo pTipo) {
  SetActiveIfAlive(goPartGolpe, false);
  tipo = pTipo;
  SetActiveIfAlive(goTopo, false);
  SetActiveIfAlive(goGato, false);
  SetActiveIfAlive(goZanahoria, false);
  SetActiveIfAlive(partTopoMareado, false);
  SetActiveIfAlive(partGatoMareado, false);

  // Dividing by pace lengthens the stay when pace is below 1: at pace 0.5 the range becomes 1.5 to
  // 5 s.
  tEsconderse = Random::Range(0.75f, 2.5f) / pace;
  SpriteRenderer* sr = nullptr;
  switch (tipo) {
    case gato:
      SetActiveIfAlive(goGato, true);
      sr = srGato.get();
      break;
    case zanahoria:
      SetActiveIfAlive(goZanahoria, true);
      tEsconderse += 1 / pace;
      sr = srZanaoria.get();
      break;
    case topo:
      SetActiveIfAlive(goTopo, true);
      sr = srTopo.get();
      break;
  }
  // Drawn whether or not there is a renderer, so a scene without sprites keeps the same random sequence.
  bool flip = Random::Range(0, 100) > 50;
  if (sr) sr->flipX = flip;

  // Activating first: enabling the animator resets its triggers, and "salir" must survive that.
  gameObject()->SetActive(true);
  activo = true;
  if (auto* a = GetComponent<Animator>()) a->speed = pace;
  Trigger("salir");
}

void Ctrl_AgujeroTopo::Update() {
  if (!activo || escondiendose) return;
  tEsconderse -= Time::deltaTime();
  if (tEsconderse > 0) return;
  // Set before the outcome is booked, so neither a later frame nor a press can book this figure
  // again.
  escondiendose = true;
  Trigger("esconderse");
  Ctrl_JuegoTopos* booth = Ctrl_JuegoTopos::Instance.get();
  glm::vec3 pos = goPartGolpe ? goPartGolpe->transform().position() : transform().position();
  if (booth) {
    switch (tipo) {
      case topo:
        booth->aciertosSeguidos = 0;
        // An escaped mole costs a second directly, not through AddPuntos; the booth's Update
        // clamps the result at 0.
        booth->fTiempoAct -= 1;
        break;
      case zanahoria:
        // Points are booked before the streak grows, so the sixth good action in a row is the
        // first one doubled; a carrot then pays 10.
        booth->AddPuntos(5, pos);
        booth->aciertosSeguidos += 1;
        break;
      case gato:
        break;
    }
  }
  StartRoutine(EsperarDesactivar());
}

void Ctrl_AgujeroTopo::OnMouseDown() {
  Ctrl_JuegoTopos* booth = Ctrl_JuegoTopos::Instance.get();
  if (activo && !escondiendose) {
    escondiendose = true;
    glm::vec3 pos = goPartGolpe ? goPartGolpe->transform().position() : transform().position();
    switch (tipo) {
      case gato:
        if (booth) {
          // Booked before the streak is reset, so hitting a cat on a streak of five or more costs
          // 6 points, not 3.
          booth->AddPuntos(-3, pos);
          booth->aciertosSeguidos = 0;
        }
        SetActiveIfAlive(partGatoMareado, true);
        StartRoutine(EsperarGolpeo());
        if (booth) AudioManager::PlayEffect(booth->audio_gato);
        break;
      case zanahoria:
        if (booth) booth->aciertosSeguidos = 0;
        Trigger("esconderse");
        StartRoutine(EsperarDesactivar());
        break;
      case topo:
        if (booth) {
          booth->AddPuntos(1, pos);
          booth->aciertosSeguidos += 1;
        }
        SetActiveIfAlive(partTopoMareado, true);
        StartRoutine(EsperarGolpeo());
        if (booth) AudioManager::PlayOneOf(booth->lSonidosTopo);
        break;
    }
    // Off and on again, so the effect plays from its start even when the last one is still running.
    SetActiveIfAlive(goPartGolpe, false);
    SetActiveIfAlive(goPartGolpe, true);
  }
  // Outside the test above: a press on a figure already going down still sounds, but scores
  // nothing.
  if (booth) AudioManager::PlayOneOf(booth->lSonidosGolpe);
}

Routine Ctrl_AgujeroTopo::EsperarGolpeo() {
  co_await WaitForSeconds{0.5f / pace};
  Trigger("esconderse");
  StartRoutine(EsperarDesactivar());
}

Routine Ctrl_AgujeroTopo::EsperarDesactivar() {
  co_await WaitForSeconds{1.0f / pace};
  // SetTipo does not reset escondiendose, so it must be cleared here; left set, the next figure
  // would ignore its timeout and its presses.
  activo = false;
  escondiendose = false;
  gameObject()->SetActive(false);
}

// --------------------------------------------------------------------------------------------- booth

Ref<Ctrl_JuegoTopos> Ctrl_JuegoTopos::Instance;

void Ctrl_JuegoTopos::Reflect(Reflector& r) {
  Juego::Reflect(r);
  r.Field("lAgujeros", lAgujeros);
  r.Field("txtPuntos", txtPuntos);
  r.Field("fTiempoMax", fTiempoMax);
  r.Field("imgBarraTiempo", imgBarraTiempo);
  r.Field("pfPuntosTiro", pfPuntosTiro);
  r.Field("rtHud", rtHud);
  r.Field("fDificultad", fDificultad);
  r.Field("lSonidosGolpe", lSonidosGolpe);
  r.Field("lSonidosTopo", lSonidosTopo);
  r.Field("audio_gato", audio_gato);
  r.Field("audio_puntos", audio_puntos);
  r.Field("audio_error", audio_error);
}

void Ctrl_JuegoTopos::Start() {
  Instance = this;
  iniciado = true;
  // Scaling the maximum, not just the time left, lets the bar start full and keeps the clamp in
  // Update from cutting the extra time.
  fTiempoMax *= Accessibility::ClockFactor();
  fTiempoAct = fTiempoMax;
  pace_ = Accessibility::MotionFactor();
  for (auto& h : lAgujeros)
    if (h) h->pace = pace_;
  StartRoutine(LoopPrueba());
  IniciarJuego();
}

void Ctrl_JuegoTopos::OnDestroy() {
  // Cleared only while it still points here, so a booth that has started since stays reachable.
  if (Instance.get() == this) Instance = nullptr;
}

void Ctrl_JuegoTopos::Update() {
  if (!iniciado) return;
  // Also settles what holes and AddPuntos changed directly: gains above the full bar are cut, and
  // a shortfall becomes exactly 0, which the equality test below needs.
  fTiempoAct = std::clamp(fTiempoAct - Time::deltaTime(), 0.0f, fTiempoMax);
  if (imgBarraTiempo) imgBarraTiempo->fillAmount = fTiempoMax > 0 ? fTiempoAct / fTiempoMax : 0;
  if (fTiempoAct == 0) {
    iniciado = false;
    Terminar();
  }
}

Routine Ctrl_JuegoTopos::LoopPrueba() {
  while (iniciado) {
    // Each level shortens the wait by a tenth: at pace 1, level 1 waits 0.72 to 2.25 s, level 5
    // about 0.47 to 1.48 s.
    co_await WaitForSeconds{Random::Range(0.8f, 2.5f) * float(std::pow(0.9, double(fDificultad))) / pace_};
    // Integer division makes waves grow at levels 2, 4 and 6, to 2, 3 and 4 holes.
    int cuantosActivar = std::clamp(fDificultad / 2 + 1, 1, 4);
    for (int i = 0; i < cuantosActivar; ++i) {
      ActivarAgujeroAleatorio();
      co_await WaitForSeconds{Random::Range(0.01f, 0.15f) / pace_};
    }
  }
}

void Ctrl_JuegoTopos::ActivarAgujeroAleatorio() {
  if (lAgujeros.empty()) return;
  // The draw stops one short of the end of the list: scenes end it with a spare hole that stays empty.
  int last = int(lAgujeros.size()) - 1;
  Ctrl_AgujeroTopo* hole = lAgujeros[size_t(Random::Range(0, last))].get();
  for (int again = 0; again < 8 && (!hole || hole->activo); ++again)
    hole = lAgujeros[size_t(Random::Range(0, last))].get();
  if (!hole || hole->activo) return;

  // Of the values 0 to 99, 75 give a mole, 15 a cat and 10 a carrot.
  int r = Random::Range(0, 100);
  Ctrl_AgujeroTopo::tipoActivo t = r <= 74 ? Ctrl_AgujeroTopo::topo
                                   : r <= 89 ? Ctrl_AgujeroTopo::gato
                                             : Ctrl_AgujeroTopo::zanahoria;
  hole->SetTipo(t);
}

void Ctrl_JuegoTopos::ActualizarPuntuacion() {
  if (txtPuntos) txtPuntos->SetText(std::to_string(iPuntos));
}

void Ctrl_JuegoTopos::AddPuntos(int iCantidad, glm::vec3 vPos) {
  if (!iniciado) return;
  if (aciertosSeguidos > 4) iCantidad *= 2;
  iPuntos = std::max(0, iPuntos + iCantidad);
  ActualizarPuntuacion();
  if (pfPuntosTiro)
    ShowScorePopup(pfPuntosTiro->GetComponent<Ctrl_PuntosGanados>(), vPos, rtHud.get(), iCantidad, false);
  // Follows the doubled amount, even where the score stopped at 0: a doubled carrot gives 1.25 s,
  // a plain cat takes 0.375 s.
  fTiempoAct += float(iCantidad) * 0.125f;
  // One level per 15 points: 14 is level 1, 15 is level 2, and lost points can lower it again.
  fDificultad = iPuntos / 15 + 1;
  AudioManager::PlayEffect(iCantidad >= 1 ? audio_puntos : audio_error);
}

int Ctrl_JuegoTopos::ObtPuntos() { return iPuntos; }

int Ctrl_JuegoTopos::ObtTickets() { return TicketLadder(iPuntos, 1, 1); }
