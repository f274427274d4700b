#include "booths/kit/drag_ball.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "../../common/fingers.h"
#include "platform/core/debug.h"
#include "platform/core/input.h"
#include "platform/core/registry.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/register.h"
#include "platform/physics/rigidbody.h"
#include "platform/picking/scene_picking.h"
#include "platform/render/camera.h"

using namespace jp;

namespace {

// A ball that records the drags handed to its booth.
class RecordingBall : public DragBall {
public:
  std::vector<glm::vec3> throws;

protected:
  void Thrown(glm::vec3 vPosDif) override { throws.push_back(vPosDif); }
};

// A waiting ball at (0, 0, 0) in front of the camera, on a 200-dpi screen: a sphere trigger on a
// kinematic body, as the booths' scenes have it.
class DragBallTest : public ::testing::Test {
protected:
  DragBallTest() {
    Debug::SetEcho(false);
    RegisterPhysicsTypes(Components());  // the clones of ThrowClone
    engine.AddModule(std::make_unique<PhysicsWorld>());
    engine.AddModule(std::make_unique<ScenePicking>());
    finger = engine.AddModule(std::make_unique<test::StrokeFinger>());
    Screen::SetSize(532, 1064);
    GameObject* cam = GameObject::Create("Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<Camera>()->transform().SetPosition({0, 0, -10});
    waiting = GameObject::Create("Ball");
    waiting->AddComponent<SphereCollider>()->isTrigger = true;
    body = waiting->AddComponent<Rigidbody>();
    body->isKinematic = true;
  }
  ~DragBallTest() override { Input::Reset(); }
  void Stroke(glm::vec2 from, glm::vec2 to, int frames) {
    finger->next = test::StrokeFinger::Stroke{from, to, frames};
    for (int i = 0; i < frames + 3; ++i) engine.Frame(1.0 / 60);
  }
  glm::vec2 centre() const { return {Screen::width() / 2.0f, Screen::height() / 2.0f}; }

  Engine engine;
  test::StrokeFinger* finger = nullptr;
  GameObject* waiting = nullptr;
  Rigidbody* body = nullptr;
};

TEST_F(DragBallTest, ThrowsTheWholeDragFromPressToReleaseAndLeavesTheBallAlone) {
  auto* ball = waiting->AddComponent<RecordingBall>();
  glm::vec2 c = centre();
  // Half a second of steady drag: the whole travel counts, not only its last fifth of a second.
  Stroke(c, c + glm::vec2(100, 300), 30);
  ASSERT_EQ(ball->throws.size(), 1u);
  EXPECT_EQ(ball->throws[0], glm::vec3(100, 300, 0));
  EXPECT_TRUE(body->isKinematic);
  EXPECT_TRUE(body->useGravity) << "the grab leaves the body as it is";
  EXPECT_EQ(waiting->transform().position(), glm::vec3(0));

  Stroke(c + glm::vec2(200, 0), c + glm::vec2(200, 300), 6);
  EXPECT_EQ(ball->throws.size(), 1u) << "a press that began beside the ball throws nothing";

  // A press that began elsewhere and is handed over counts from where it began.
  ball->BeginDrag({5, 6, 0});
  Stroke(c + glm::vec2(200, 0), c, 4);
  ASSERT_EQ(ball->throws.size(), 2u);
  EXPECT_EQ(ball->throws[1], glm::vec3(c - glm::vec2(5, 6), 0));
}

TEST_F(DragBallTest, TheLawPushesAlongTheAimAndByTheInchesOfTheDrag) {
  struct Case {
    int height;  // screen pixels; 0: no screen known yet
    glm::vec3 drag, force;
  } cases[] = {
      {1064, {0, 0, 0}, {0, 0, 1500}},         // 200 dpi
      {1064, {200, -100, 0}, {400, -200, 1500}},
      {1064, {-50, 400, 0}, {-100, 800, 1500}},
      {0, {2, 3, 0}, {800, 1200, 1500}},       // one "inch" a pixel, never a division by zero
  };
  for (const Case& k : cases) {
    Screen::SetSize(532, k.height);
    EXPECT_EQ(DragBallForce({0, 0, 1}, k.drag, {1500, 400}), k.force) << k.height << " " << k.drag.x;
  }
  Screen::SetSize(532, 1064);
}

TEST_F(DragBallTest, ThrowCloneLaunchesASolidDynamicCloneFromTheWaitingBall) {
  waiting->transform().SetPosition({1, 2, 3});
  body->mass = 2;
  GameObject* clone = ThrowClone(*waiting, {0, 0, 1}, {200, 0, 0}, {1000, 400}, "Booth");
  ASSERT_NE(clone, waiting);
  EXPECT_TRUE(clone->activeSelf());
  EXPECT_EQ(clone->transform().position(), glm::vec3(1, 2, 3));
  EXPECT_FALSE(clone->GetComponent<SphereCollider>()->isTrigger);
  EXPECT_FALSE(clone->GetComponent<Rigidbody>()->isKinematic);
  EXPECT_TRUE(waiting->GetComponent<SphereCollider>()->isTrigger) << "the waiting ball stays a template";
  EXPECT_TRUE(body->isKinematic);
  engine.Frame(1.0 / 30);  // one physics step of 0.02 s: dv = F dt / m
  glm::vec3 v = clone->GetComponent<Rigidbody>()->velocity();
  EXPECT_NEAR(v.x, 400 * 0.02f / 2, 1e-3f);
  EXPECT_NEAR(v.z, 1000 * 0.02f / 2, 1e-3f);

  GameObject* bare = GameObject::Create("Bare");
  Debug::Clear();
  GameObject* thrown = ThrowClone(*bare, {0, 0, 1}, {0, 0, 0}, {1000, 400}, "Booth");
  EXPECT_NE(thrown, nullptr);
  const auto& lines = Debug::Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "WARNING: Booth: the ball has no rigid body to throw"), lines.end());
}

}  // namespace
