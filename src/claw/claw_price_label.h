#pragma once
// A label that shows the price of a claw try: the "{0}" of its text (as the localised text sets it, in any
// language) becomes GameManager's ticketsParaGancho, and follows it if it changes.
#include <string>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

namespace jp {
class Label;
}

class ClawPriceLabel : public jp::Component {
public:
  jp::Ref<jp::Label> label;  // default: the label on this object

  void Start() override;
  // After the localised text has been set this frame: fills in the price.
  void LateUpdate() override;
  void Reflect(jp::Reflector& r) override;

private:
  std::string template_;  // the text last seen with its "{0}"
  int shownPrice_ = -1;
};
