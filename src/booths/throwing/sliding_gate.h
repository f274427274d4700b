#pragma once
// A bar that slides to and fro along its local x, easing at each end: the camel race's gate. It starts at
// a point of its swing drawn from the game's generator, so no two games meet it in the same phase, and it
// moves on scaled time (a pause holds it). Give it a kinematic rigid body to knock back what it meets.
#include "platform/core/engine.h"
#include "platform/core/reflect.h"

class SlidingGate : public jp::Component {
public:
  float swing = 0.5f;   // how far it slides each side of where it starts, local units
  float period = 4.0f;  // scaled seconds for a swing there and back (> 0)

  // Draws the starting point of the swing.
  void Start() override;
  // Places the bar for the scaled time now.
  void Update() override;
  void Reflect(jp::Reflector& r) override;

private:
  float centre_ = 0;
  double phase_ = 0;  // seconds into the swing at time 0
};
