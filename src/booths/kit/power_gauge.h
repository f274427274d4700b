#pragma once
// The power gauge: an arrow that slides up a bar to show a strength as a share of the full strength.
#include "platform/core/engine.h"
#include "platform/core/reflect.h"

namespace jp {
class Image;
}  // namespace jp

class Ctrl_IndicadorFuerza : public jp::Component {
public:
  float posYMax = 266;   // the arrow's local y at full strength (interface units)
  float posYMin = -266;  // the arrow's local y at no strength
  jp::Ref<jp::Image> imgFlecha;

  // Moves the arrow to show fuerzaR (0 empty, 1 full; callers keep it in that range).
  void SetFuerza(float fuerzaR);
  void Reflect(jp::Reflector& r) override;
};
