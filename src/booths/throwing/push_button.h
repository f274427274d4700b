#pragma once
// A push button in the scene (the booth's fire control), whose cap sinks straight down its local y.
#include <glm/glm.hpp>

#include "booths/throwing/held_button.h"

class PushButton : public HeldButton {
public:
  float travel = 0.5f;  // how far the cap sinks along its local y, in its parent's units

  void Reflect(jp::Reflector& r) override;

protected:
  glm::vec3 SinkOffset() const override { return glm::vec3(0, -travel, 0); }
};
