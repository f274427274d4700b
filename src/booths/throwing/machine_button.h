#pragma once
// A push button built into a machine in the 3D scene (the fire control of a throwing booth): a press
// on its collider calls onPress and sinks the cap; when the finger lifts, onRelease is called and the
// cap comes back up.
#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

class MachineButton : public jp::Component {
public:
  jp::Callback onPress;              // called on every press that lands on this object's collider
  jp::Callback onRelease;            // called when that press ends, wherever the finger lifts
  jp::Ref<jp::GameObject> cap;       // the part that sinks while held (optional)
  glm::vec3 travel{0, -0.02f, 0};    // how far the cap sinks, in its parent's local units

  void OnMouseDown() override;
  // Watches for the release of a press that began here.
  void Update() override;
  void Reflect(jp::Reflector& r) override;

  // A press that began here is still held.
  bool held() const { return held_; }

private:
  void Sink(bool down);

  bool held_ = false;
  glm::vec3 capRest_{0.0f};
};
