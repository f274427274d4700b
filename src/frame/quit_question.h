#pragma once
// The question asked when back is pressed on the home menu's title view, as a phone's back button
// would leave the app: Leave ends the program, Not now (or back again) closes the question.
#include "platform/core/engine.h"
#include "platform/core/reflect.h"

class QuitQuestion : public jp::Component {
public:
  jp::Ref<jp::GameObject> goPanel;  // the question, inactive until asked; its animator takes "out"

  // Back with nothing above the menu's title view: opens the question.
  bool OnBackButton() override;
  // Leave: ends the program after this frame.
  void ClickLeave();
  // Not now: "out", then the question closes 0.5 s later.
  void ClickStay();
  void Reflect(jp::Reflector& r) override;

private:
  jp::Routine CloseLater();
};
