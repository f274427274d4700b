/*
 * Computes the bar's place from the clock instead of adding steps, so frame rate causes no drift;
 * Start must first fix the centre and phase.
 */
#include "booths/throwing/sliding_gate.h"

#include <cmath>

#include "platform/core/debug.h"
#include "platform/core/random.h"
#include "platform/core/time.h"

using namespace jp;

void SlidingGate::Reflect(Reflector& r) {
  r.Field("swing", swing);
  r.Field("period", period);
}

void SlidingGate::Start() {
  if (period <= 0) {
    Debug::LogWarning("SlidingGate on \"" + gameObject()->Path() + "\": period must be above 0; it stands still");
    period = 0;
  }
  centre_ = transform().localPosition().x;
  phase_ = period > 0 ? double(Random::Range(0.0f, period)) : 0.0;
}

void SlidingGate::Update() {
  if (period <= 0) return;
  const double turn = (Time::timeAsDouble() + phase_) / double(period);
  glm::vec3 p = transform().localPosition();
  // Turn 0 puts the bar at centre_ - swing, turn 0.5 at centre_ + swing; whole turns are dropped.
  p.x = centre_ - swing * float(std::cos(2 * M_PI * (turn - std::floor(turn))));
  transform().SetLocalPosition(p);
}
