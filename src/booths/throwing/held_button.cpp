/*
 * OnMouseDown opens a hold and Update closes it, linked by held_ and by the resting position kept
 * in capRest_.
 */
#include "booths/throwing/held_button.h"

#include "platform/core/input.h"

using namespace jp;

void HeldButton::ReflectShared(Reflector& r) {
  r.Field("onPress", onPress);
  r.Field("onRelease", onRelease);
  r.Field("cap", cap);
}

void HeldButton::OnMouseDown() {
  // Another press during a hold must not read capRest_ again, or the sunk position would become
  // the rest.
  if (!held_ && cap) {
    capRest_ = cap->transform().localPosition();
    cap->transform().SetLocalPosition(capRest_ + SinkOffset());
  }
  held_ = true;
  if (!onPress.empty()) onPress.Invoke();
}

void HeldButton::Update() {
  if (!held_ || !Input::GetMouseButtonUp()) return;
  held_ = false;
  if (cap) cap->transform().SetLocalPosition(capRest_);
  if (!onRelease.empty()) onRelease.Invoke();
}
