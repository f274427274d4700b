#include "booths/kit/camera_drag.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/input.h"

using namespace jp;

namespace {

float Signed(float degrees) { return degrees > 180 ? degrees - 360 : degrees; }

TEST(CameraDrag, TurnsThirtyDegreesAnInchAndStopsAtItsLimitsHoweverLongTheStep) {
  Engine engine;
  Screen::SetDpi(100);  // 0.3 degrees a pixel
  GameObject* cam = GameObject::Create("Cam");
  struct Case {
    float tilt, turn;  // before the step, degrees
    glm::vec2 by;      // the pointer's move, pixels (y up)
    float wantTilt, wantTurn;
  } cases[] = {
      {0, 10, {30, 0}, 0, 19},       // right turns right
      {0, -10, {-30, 0}, 0, -19},    // left turns left
      {5, 0, {0, -40}, 17, 0},       // down tilts down
      {5, 0, {0, 40}, -7, 0},        // up tilts up
      {0, 39.5f, {10, 0}, 0, 40},    // a short step over the limit stops there
      {24, 0, {0, -10}, 25, 0},
      // Long steps near a limit (a fast flick, a slow frame) whose sum passes 180 degrees: they stop at
      // the limit they head for, never wrap round onto the opposite one.
      {0, 35, {500, 0}, 0, 40},
      {0, -35, {-500, 0}, 0, -40},
      {20, 0, {0, -600}, 25, 0},
      {-20, 0, {0, 600}, -25, 0},
      {-24, 38, {2000, -2000}, 25, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from tilt " << c.tilt << ", turn " << c.turn << " by " << c.by.x << ", "
                                    << c.by.y);
    cam->transform().SetLocalEulerAngles({c.tilt, c.turn, 7});
    glm::vec2 from{500, 900};
    DragCamera(cam->transform(), from, from + c.by, 25, 40);
    glm::vec3 e = cam->transform().localEulerAngles();
    EXPECT_NEAR(Signed(e.x), c.wantTilt, 1e-3f);
    EXPECT_NEAR(Signed(e.y), c.wantTurn, 1e-3f);
    EXPECT_NEAR(Signed(e.z), 0, 1e-3f) << "no roll";
  }
  Screen::SetDpi(0);
}

}  // namespace
