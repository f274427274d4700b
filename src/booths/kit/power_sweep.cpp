/*
 * Swings a strength between two limits: Press starts it at the bottom, Step moves it and turns it
 * round.
 */
#include "booths/kit/power_sweep.h"

#include <algorithm>

#include "booths/kit/power_gauge.h"

bool PowerSweep::Press(bool ready, Ctrl_IndicadorFuerza* gauge) {
  if (pulsadoDisparar) return true;
  if (!ready) return false;
  iDir = 1;
  fuerzaAct = fuerzaMin;
  pulsadoDisparar = true;
  if (gauge) gauge->SetFuerza(0);
  return false;
}

void PowerSweep::Step(float dt, Ctrl_IndicadorFuerza* gauge) {
  if (!pulsadoDisparar) return;
  fuerzaAct += dt * velFuerza * float(iDir);
  // Clamping lands exactly on a limit even after a long step, which the equality tests below rely
  // on to turn.
  fuerzaAct = std::max(std::min(fuerzaAct, fuerzaMax), fuerzaMin);
  if (gauge) gauge->SetFuerza((fuerzaAct - fuerzaMin) / (fuerzaMax - fuerzaMin));
  if (fuerzaAct == fuerzaMax && iDir == 1)
    iDir = -1;
  else if (fuerzaAct == fuerzaMin && iDir == -1)
    iDir = 1;
}

void PowerSweep::Reflect(jp::Reflector& r) {
  r.Field("fuerzaMin", fuerzaMin);
  r.Field("fuerzaMax", fuerzaMax);
  r.Field("velFuerza", velFuerza);
}
