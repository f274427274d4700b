#pragma once
// What every push button in the 3D scene does: a press on its collider calls onPress and sinks the cap;
// when the finger lifts, wherever it is, the cap comes back up and onRelease is called. The kinds of
// button differ only in how their cap sinks.
#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

class HeldButton : public jp::Component {
public:
  jp::Callback onPress;         // called on every press that lands on this object's collider
  jp::Callback onRelease;       // called when that press ends, wherever the finger lifts
  jp::Ref<jp::GameObject> cap;  // the part that sinks while held (optional)

  // Sinks the cap (once per hold) and calls onPress.
  void OnMouseDown() override;
  // Watches for the release of a press that began here.
  void Update() override;

  // A press that began here is still held.
  bool held() const { return held_; }

protected:
  // The fields every kind shares, in scene-file order before the kind's own.
  void ReflectShared(jp::Reflector& r);
  // How far the cap sinks from where it rests, in its parent's local units.
  virtual glm::vec3 SinkOffset() const = 0;

private:
  bool held_ = false;
  glm::vec3 capRest_{0.0f};
};
