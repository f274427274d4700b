#pragma once
// Presses on the scene's objects: a press the interface did not take becomes a ray from the main camera,
// and the nearest collider under it (triggers too) hears OnMouseDown. Also where an object stands on
// screen, for scripted presses. Sits above physics (the ray) and render (the camera), so neither needs
// the other. Installed by InstallPicking (install.h).
#include <optional>

#include <glm/glm.hpp>

#include "platform/core/engine.h"

namespace jp {

class ScenePicking : public Module {
public:
  // After the interface (100): a press over a panel never reaches the scene behind it.
  int pressPriority() const override { return 200; }
  // A press at a screen point (pixels): the nearest collider under it through the main camera gets
  // OnMouseDown on its object's enabled components; true when a collider was hit.
  bool HandlePress(glm::vec2 screen) override;
  // The centre of the object's collider bounds projected through the main camera; none without a
  // physics world or a main camera, for an object without colliders, or when behind the camera.
  std::optional<glm::vec2> ScreenPointOf(GameObject* o) override;
};

}  // namespace jp
