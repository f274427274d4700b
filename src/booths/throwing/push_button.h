#pragma once
// A push button in the scene (the booth's fire control): a press on its collider calls onPress at once and
// sinks the cap; the release, wherever the finger lifts, raises it and calls onRelease.
#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

class PushButton : public jp::Component {
public:
  jp::Callback onPress;    // called when a press begins on the button
  jp::Callback onRelease;  // called when that press ends
  jp::Ref<jp::GameObject> cap;  // the part that sinks while held; null: nothing moves
  float travel = 0.5f;          // how far the cap sinks along its local y, in its parent's units

  void OnMouseDown() override;
  void Update() override;
  void Reflect(jp::Reflector& r) override;

  // A press that began here has not ended yet.
  bool held() const { return held_; }

private:
  bool held_ = false;
  glm::vec3 capRest_{0.0f};
};
