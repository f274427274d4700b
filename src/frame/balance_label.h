#pragma once
// A label that shows the saved ticket balance or life count and follows it: it redraws within a frame of
// any change (a reward paid, a life taken or recharged, a try bought), in any scene.
#include <string>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

namespace jp {
class Label;
}

class BalanceLabel : public jp::Component {
public:
  std::string shows = "tickets";  // "tickets" or "lives"
  jp::Ref<jp::Label> label;       // default: the label on this object

  void Reflect(jp::Reflector& r) override;
  void Start() override;
  void Update() override;

private:
  void Redraw();
  int seenVersion_ = -1;
};
