#pragma once
// What an animator needs from a component whose colour it animates (images, labels, renderers). A
// component that implements it is preferred; otherwise the animator writes a reflected jp::Color field
// named "color".
#include "platform/core/reflect.h"

namespace jp {

class Tintable {
public:
  virtual ~Tintable() = default;
  // The colour shown, components in [0, 1] (alpha included).
  virtual Color GetColor() const = 0;
  virtual void SetColor(const Color& c) = 0;
};

}  // namespace jp
