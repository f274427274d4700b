#include "booths/throwing/push_button.h"

#include "platform/core/input.h"

using namespace jp;

void PushButton::Reflect(Reflector& r) {
  r.Field("onPress", onPress);
  r.Field("onRelease", onRelease);
  r.Field("cap", cap);
  r.Field("travel", travel);
}

void PushButton::OnMouseDown() {
  if (!held_ && cap) {
    capRest_ = cap->transform().localPosition();
    cap->transform().SetLocalPosition(capRest_ - glm::vec3(0, travel, 0));
  }
  held_ = true;
  if (!onPress.empty()) onPress.Invoke();
}

void PushButton::Update() {
  if (!held_ || !Input::GetMouseButtonUp()) return;
  held_ = false;
  if (cap) cap->transform().SetLocalPosition(capRest_);
  if (!onRelease.empty()) onRelease.Invoke();
}
