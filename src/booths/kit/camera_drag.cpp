#include "booths/kit/camera_drag.h"

#include <algorithm>

#include "booths/kit/booth_helpers.h"
#include "platform/core/transform.h"

namespace {
// An angle read back in [0, 360) moved by step, as a signed angle. Which side of straight ahead it lies on
// is taken from the angle before the step, so a long step (a fast flick, a slow frame) never wraps round
// onto the opposite limit.
float SignedAfterStep(float degrees, float step) { return degrees > 180 ? degrees + step - 360 : degrees + step; }
}  // namespace

void DragCamera(jp::Transform& camera, glm::vec2 from, glm::vec2 to, float maxTilt, float maxTurn) {
  float k = 30.0f / DpiOrOne();
  glm::vec3 e = camera.localEulerAngles();
  float tilt = std::clamp(SignedAfterStep(e.x, k * (from.y - to.y)), -maxTilt, maxTilt);
  float turn = std::clamp(SignedAfterStep(e.y, k * (to.x - from.x)), -maxTurn, maxTurn);
  camera.SetLocalEulerAngles({tilt, turn, 0});
}
