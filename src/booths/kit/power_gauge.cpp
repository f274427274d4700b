/*
 * Slides the arrow linearly along its local y, leaving x and z as they are.
 */
#include "booths/kit/power_gauge.h"

#include "platform/ui/widgets.h"

using namespace jp;

void Ctrl_IndicadorFuerza::Reflect(Reflector& r) { r.Field("imgFlecha", imgFlecha); }

void Ctrl_IndicadorFuerza::SetFuerza(float fuerzaR) {
  if (!imgFlecha) return;
  Transform& t = imgFlecha->transform();
  glm::vec3 p = t.localPosition();
  // With the default limits, 0.25 gives -266 + 532 * 0.25 = -133.
  p.y = posYMin + (posYMax - posYMin) * fuerzaR;
  t.SetLocalPosition(p);
}
