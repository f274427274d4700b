#pragma once
// A push button built into a machine in the 3D scene (the fire control of a throwing booth), whose cap
// sinks by a vector.
#include <glm/glm.hpp>

#include "booths/throwing/held_button.h"

class MachineButton : public HeldButton {
public:
  glm::vec3 travel{0, -0.02f, 0};  // how far the cap sinks, in its parent's local units

  void Reflect(jp::Reflector& r) override;

protected:
  glm::vec3 SinkOffset() const override { return travel; }
};
