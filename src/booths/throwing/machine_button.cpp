#include "booths/throwing/machine_button.h"

#include "platform/core/input.h"

using namespace jp;

void MachineButton::Reflect(Reflector& r) {
  r.Field("onPress", onPress);
  r.Field("onRelease", onRelease);
  r.Field("cap", cap);
  r.Field("travel", travel);
}

void MachineButton::OnMouseDown() {
  if (!held_) Sink(true);
  held_ = true;
  if (!onPress.empty()) onPress.Invoke();
}

void MachineButton::Update() {
  if (!held_ || !Input::GetMouseButtonUp()) return;
  held_ = false;
  Sink(false);
  if (!onRelease.empty()) onRelease.Invoke();
}

void MachineButton::Sink(bool down) {
  if (!cap) return;
  Transform& t = cap->transform();
  if (down) {
    capRest_ = t.localPosition();
    t.SetLocalPosition(capRest_ + travel);
  } else {
    t.SetLocalPosition(capRest_);
  }
}
