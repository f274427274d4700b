/*
 * Plays the punch booth as a loop of phases, with Click choosing its action by iFase. The first
 * press starts the timed charging routine, which later hands over to the needle; stopping the
 * needle starts the scoring routine, which ends in PasarRonda or Terminar. fuerzaAct carries the
 * charge from the presses to the punch, and Update drains it and moves the needle while the
 * matching flag is set. The phase and the flags change together, so a press at the wrong moment
 * does nothing.
 */
#include "booths/aiming/boxing.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/audio_manager.h"
#include "booths/kit/power_gauge.h"
#include "frame/accessibility.h"
#include "frame/ticket_ladder.h"
#include "platform/anim/animator.h"
#include "platform/core/time.h"
#include "platform/ui/widgets.h"

using namespace jp;

void Ctrl_JuegoBoxeo::Reflect(Reflector& r) {
  Juego::Reflect(r);
  r.Field("indicadorFuerza", indicadorFuerza);
  r.Field("fuerzaClick", fuerzaClick);
  r.Field("fuerzaMax", fuerzaMax);
  r.Field("fuerzaQuitarSeg", fuerzaQuitarSeg);
  r.Field("goAguja", goAguja);
  r.Field("posXMaxAguja", posXMaxAguja);
  r.Field("velXAguja", velXAguja);
  r.Field("dirAguja", dirAguja);
  r.Field("marcadorHorizontal", marcadorHorizontal);
  r.Field("txtFuerza", txtFuerza);
  r.Field("txtTotal", txtTotal);
  r.Field("txtFuerzaMin", txtFuerzaMin);
  r.Field("imgTiempo", imgTiempo);
  r.Field("lPartGolpe", lPartGolpe);
  r.Field("animPuno", animPuno);
  r.Field("animPera", animPera);
  r.Field("minFuerza", minFuerza);
  r.Field("goPartAcierto", goPartAcierto);
  r.Field("goPartFallo", goPartFallo);
  r.Field("audio_punch", audio_punch);
  r.Field("audio_win", audio_win);
  r.Field("audio_lose", audio_lose);
  // The handler captures this, so it may be called only while the component lives.
  r.Handler("Click", [this] { Click(); });
}

void Ctrl_JuegoBoxeo::Start() {
  motionFactor_ = Accessibility::MotionFactor();
  if (indicadorFuerza) indicadorFuerza->SetFuerza(0);
  CalcularFuerzaMin();
  IniciarJuego();
}

// Needs iRonda already set for the coming round. Round 1 asks 300, round 2 350, and the cap of 950
// is reached in round 14.
void Ctrl_JuegoBoxeo::CalcularFuerzaMin() {
  minFuerza = std::min(250 + 50 * iRonda, 950);
  if (txtFuerzaMin) txtFuerzaMin->SetText("min " + std::to_string(minFuerza));
}

void Ctrl_JuegoBoxeo::Click() {
  switch (iFase) {
    case Phase::Waiting:
      iFase = Phase::Charging;
      clickandoFuerza = true;
      SetTrigger(animPuno, "cargar");
      StartRoutine(EsperarTerminarRondaClicks());
      break;
    case Phase::Charging:
      // The phase stays Charging for 1.6 s after the time is up; the flag is what rejects presses
      // in that pause.
      if (clickandoFuerza) {
        fuerzaAct += fuerzaClick;
        ActualizarFuerza();
      }
      break;
    case Phase::Needle:
      if (moviendoAguja) {
        // Both are set before the routine starts, so a second press lands in the default case and
        // the punch cannot be scored twice.
        moviendoAguja = false;
        iFase = Phase::Punch;
        StartRoutine(CalcularFuerza());
      }
      break;
    default:
      break;
  }
}

void Ctrl_JuegoBoxeo::Update() {
  if (clickandoFuerza) {
    // The gauge is drawn before this frame's drain. The floor of 0 keeps idle time from building
    // up a debt that later presses would have to repay.
    ActualizarFuerza();
    fuerzaAct = std::max(fuerzaAct - Time::deltaTime() * fuerzaQuitarSeg, 0.0f);
  }
  if (moviendoAguja) ActualizarAguja();
}

// Writes the cap back into fuerzaAct, so presses beyond fuerzaMax are lost rather than stored.
void Ctrl_JuegoBoxeo::ActualizarFuerza() {
  fuerzaAct = std::min(fuerzaAct, fuerzaMax);
  if (indicadorFuerza && fuerzaMax > 0) indicadorFuerza->SetFuerza(fuerzaAct / fuerzaMax);
}

// The turn also checks the direction: a needle still outside the scale after turning is already
// heading back and must not be flipped again each frame.
void Ctrl_JuegoBoxeo::ActualizarAguja() {
  if (!goAguja) return;
  Transform& t = goAguja->transform();
  glm::vec3 p = t.localPosition();
  p.x += Time::deltaTime() * velXAguja * motionFactor_ * dirAguja;
  t.SetLocalPosition(p);
  // No clamping: the needle turns from wherever it overshot.
  if ((p.x < -posXMaxAguja && dirAguja < 0) || (p.x > posXMaxAguja && dirAguja > 0)) dirAguja = -dirAguja;
}

// Falls linearly from the centre: halfway out it gives 1 - 0.35 = 0.65. An overshot needle gets
// slightly under 0.3, and a scale without width gives the full share instead of dividing by zero.
float Ctrl_JuegoBoxeo::NeedleShare(float x) const {
  if (posXMaxAguja <= 0) return 1;
  return 1 - 0.7f * std::abs(x) / posXMaxAguja;
}

// Upper bounds are inclusive: exactly 500 is level 0, anything just above it level 1.
int Ctrl_JuegoBoxeo::HitLevel(float s) {
  if (s <= 500) return 0;
  if (s <= 750) return 1;
  if (s <= 875) return 2;
  return 3;
}

Routine Ctrl_JuegoBoxeo::EsperarTerminarRondaClicks() {
  // Relaxed play gives half as much time again to charge.
  const float total = 8.0f * Accessibility::ClockFactor();
  float remaining = total;
  const float step = 0.05f;
  // Counted in steps rather than by the clock, so the bar always takes its 160 ticks (240 relaxed); each
  // tick is due at its own time from the first, so they take the 8 s at any frame rate (0.05 s waited
  // afresh from the frame each tick lands on ran 9.5 s at 60 frames a second and 10.7 s at 30).
  const double start = Time::timeAsDouble();
  int ticks = 0;
  do {
    ++ticks;
    // A tick already overdue after a slow frame waits 0 s, so the count catches up instead of
    // drifting.
    co_await WaitForSeconds{float(std::max(0.0, start + ticks * double(step) - Time::timeAsDouble()))};
    remaining -= step;
    if (imgTiempo) imgTiempo->fillAmount = std::max(remaining / total, 0.0f);
  } while (remaining > 0);
  // Ends the drain as well as the presses, so fuerzaAct keeps its value until the punch.
  clickandoFuerza = false;
  co_await WaitForSeconds{1.6f};
  if (indicadorFuerza) indicadorFuerza->gameObject()->SetActive(false);
  SetActiveIfAlive(marcadorHorizontal, true);
  iFase = Phase::Needle;
  moviendoAguja = true;
}

// Scores the stopped needle, then paces the show. A charge of 20 with the needle halfway out gives
// 20 * 0.65 * 30.333, about 394: level 0, enough for rounds 1 and 2 but short of the 400 of round
// 3.
Routine Ctrl_JuegoBoxeo::CalcularFuerza() {
  float x = goAguja ? goAguja->transform().localPosition().x : 0;
  float s = fuerzaAct * NeedleShare(x);
  SetTrigger(animPuno, "golpe");
  s *= 30.333f;
  // Added before any wait, so ObtPuntos already includes the punch while the labels follow 1.4 s
  // later, and a losing punch still counts.
  sumaPuntos += int(s);
  int level = HitLevel(s);
  AudioManager::PlayEffect(audio_punch);
  co_await WaitForSeconds{0.4f};

  if (size_t(level) < lPartGolpe.size()) SetActiveIfAlive(lPartGolpe[size_t(level)], true);
  SetTrigger(animPera, "golpe" + std::to_string(level + 1));
  co_await WaitForSeconds{1.0f};

  if (txtFuerza) txtFuerza->SetText(std::to_string(int(std::nearbyint(s))));
  if (txtTotal) txtTotal->SetText(std::to_string(sumaPuntos));
  co_await WaitForSeconds{0.7f};

  if (s >= float(minFuerza)) {
    SetActiveIfAlive(goPartAcierto, true);
    AudioManager::PlayEffect(audio_win);
    co_await WaitForSeconds{1.0f};
    // The banner runs alongside for 2 s while this routine waits only 1 s, so the next round
    // already accepts presses during the banner's second half.
    StartRoutine(EsperarPasarRonda());
    co_await WaitForSeconds{1.0f};
    SetActiveIfAlive(goPartAcierto, false);
    PasarRonda();
  } else {
    SetActiveIfAlive(goPartFallo, true);
    AudioManager::PlayEffect(audio_lose);
    co_await WaitForSeconds{1.5f};
    Terminar();
  }
}

// The round number must rise before CalcularFuerzaMin reads it. Drain and needle speed grow from
// their current values, so the changes add up: with the default 1.5, round 3 drains 2.2 per
// second.
void Ctrl_JuegoBoxeo::PasarRonda() {
  iFase = Phase::Waiting;
  iRonda += 1;
  if (indicadorFuerza) indicadorFuerza->SetFuerza(0);
  CalcularFuerzaMin();
  fuerzaAct = 0;
  if (indicadorFuerza) indicadorFuerza->gameObject()->SetActive(true);
  SetActiveIfAlive(marcadorHorizontal, false);
  if (imgTiempo) imgTiempo->fillAmount = 1;
  if (txtFuerza) txtFuerza->SetText("0");
  fuerzaQuitarSeg += 0.35f;
  velXAguja += 100;
  // Hidden again so that the next punch can show its effect by activating it.
  for (auto& p : lPartGolpe) SetActiveIfAlive(p, false);
}

Routine Ctrl_JuegoBoxeo::EsperarPasarRonda() {
  SetActiveIfAlive(hudRonda, true);
  co_await WaitForSeconds{0.5f};
  if (AudioManager* am = AudioManager::Instance.get()) AudioManager::PlayEffect(am->audioRonda);
  co_await WaitForSeconds{1.0f};
  SetTriggerOn(hudRonda.get(), "out");
  co_await WaitForSeconds{0.5f};
  SetActiveIfAlive(hudRonda, false);
}

int Ctrl_JuegoBoxeo::ObtPuntos() { return sumaPuntos; }

int Ctrl_JuegoBoxeo::ObtTickets() { return TicketLadder(sumaPuntos, 60, 20); }
