#pragma once
// The power sweep, the second way to throw in the darts and skee-ball booths: one press of the fire
// control starts a strength swinging between a minimum and a maximum, the next press throws with it.
#include "platform/core/reflect.h"

class Ctrl_IndicadorFuerza;

struct PowerSweep {
  float fuerzaMin = 0;      // lowest strength
  float fuerzaMax = 1100;   // highest strength
  float fuerzaAct = 0;      // current strength
  float velFuerza = 1000;   // strength units per scaled second
  int iDir = 1;             // +1 rising, -1 falling
  bool pulsadoDisparar = false;  // running: the next press of the fire control throws

  // A press of the fire control. Returns true when the running sweep must throw now with fuerzaAct (the
  // caller's launch ends the sweep); otherwise starts it from fuerzaMin when ready, showing an empty gauge.
  bool Press(bool ready, Ctrl_IndicadorFuerza* gauge);
  // Advances a running sweep by dt scaled seconds, turning at either limit, and shows it on the gauge.
  void Step(float dt, Ctrl_IndicadorFuerza* gauge);
  // Declares the fields a scene may set (fuerzaMin, fuerzaMax, velFuerza).
  void Reflect(jp::Reflector& r);
};
