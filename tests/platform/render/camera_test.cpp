/*
 * Checks how a camera turns world points into screen points and back, which camera counts as the
 * main one, and how a screen point is cast onto a plane. Expected values come from the geometry
 * itself: a point is projected, then unprojected or picked with a ray, and must land where it
 * began. Screen size is set through static calls outside the engine, so the tests set the size
 * they measure against. The engine is built before the game objects, and cameras are reached
 * through raw pointers returned by AddComponent.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/render/camera.h"

namespace jp {
namespace {

struct CameraCase {
  const char* name;
  glm::vec3 position, euler;
  bool orthographic;
  float fov;
};

// The engine is a member, so it already exists when the constructor body creates the camera's
// object. Screen size is fixed at 540 by 1170 so the tests can state pixel positions outright.
class CameraProjectionTest : public ::testing::TestWithParam<CameraCase> {
protected:
  CameraProjectionTest() {
    Debug::SetEcho(false);
    Screen::SetSize(540, 1170);
    GameObject* o = GameObject::Create("Camera");
    o->SetTag("MainCamera");
    o->transform().SetPosition(GetParam().position);
    o->transform().SetLocalEulerAngles(GetParam().euler);
    cam = o->AddComponent<Camera>();
    cam->orthographic = GetParam().orthographic;
    cam->fieldOfView = GetParam().fov;
  }
  Engine engine;
  Camera* cam;
};

TEST_P(CameraProjectionTest, WorldToScreenAndBackLandsWhereItStarted) {
  // These are in the camera's own space, with z from 0.5 to 40, so each lies in front of the
  // camera whatever its position and turn.
  const glm::vec3 points[] = {{0.3f, -0.2f, 4}, {-2, 1.5f, 9}, {0.1f, 0.1f, 0.5f}, {5, -3, 40}};
  for (glm::vec3 local : points) {
    glm::vec3 world = cam->transform().TransformPoint(local);
    glm::vec3 s = cam->WorldToScreenPoint(world);
    EXPECT_NEAR(s.z, local.z, 1e-4) << "z is the distance along forward";
    glm::vec3 back = cam->ScreenToWorldPoint(s);
    // The allowed error grows with depth, as float error does: 0.0001 at depth 0.5 but 0.008 at
    // depth 40.
    EXPECT_NEAR(glm::distance(back, world), 0, 2e-4 * local.z);
    Ray r = cam->ScreenPointToRay(glm::vec2(s));
    glm::vec3 toPoint = world - r.origin;
    // For a unit direction the length of this cross product is the distance from the point to the
    // ray's line.
    EXPECT_NEAR(glm::length(glm::cross(toPoint, r.direction)), 0, 2e-4 * local.z) << "the ray passes through it";
    // The cross product is also zero for a point behind the origin, so the sign of the dot product
    // settles the direction.
    EXPECT_GT(glm::dot(toPoint, r.direction), 0);
  }
}

TEST_P(CameraProjectionTest, RightIsRightAndUpIsUp) {
  glm::vec3 ahead = cam->transform().position() + cam->forward() * 5.0f;
  glm::vec3 c = cam->WorldToScreenPoint(ahead);
  // A point straight ahead projects to the middle of the screen: 540 / 2 = 270 and 1170 / 2 = 585.
  EXPECT_NEAR(c.x, 270, 1e-2);
  EXPECT_NEAR(c.y, 585, 1e-2);
  // One unit must move the point by more than a pixel. With a 60 degree field at depth 5 the half
  // height is about 2.89 units over 585 pixels, so a unit is roughly 203 pixels.
  EXPECT_GT(cam->WorldToScreenPoint(ahead + cam->transform().right()).x, c.x + 1);
  EXPECT_GT(cam->WorldToScreenPoint(ahead + cam->transform().up()).y, c.y + 1);
  EXPECT_LT(cam->WorldToScreenPoint(cam->transform().position() - cam->forward()).z, 0) << "behind";
}

INSTANTIATE_TEST_SUITE_P(Cameras, CameraProjectionTest,
                         ::testing::Values(CameraCase{"Default", {0, 0, 0}, {0, 0, 0}, false, 60},
                                           CameraCase{"TurnedAndTilted", {1, 2, -3}, {20, 35, 0}, false, 45},
                                           CameraCase{"Orthographic", {0, 1, -1}, {10, -30, 5}, true, 60}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CameraMain, IsTheFirstEnabledCameraTaggedMainCamera) {
  Debug::SetEcho(false);
  Engine engine;
  EXPECT_EQ(Camera::main(), nullptr);
  // The untagged camera is created first, so creation order without the tag would give the wrong
  // answer.
  GameObject* other = GameObject::Create("Other");
  other->AddComponent<Camera>();
  GameObject* a = GameObject::Create("A");
  a->SetTag("MainCamera");
  Camera* ca = a->AddComponent<Camera>();
  GameObject* b = GameObject::Create("B");
  b->SetTag("MainCamera");
  Camera* cb = b->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), ca);
  // Deactivating the object is enough to pass the role on; further down, disabling only the
  // component does the same.
  a->SetActive(false);
  EXPECT_EQ(Camera::main(), cb);
  a->SetActive(true);
  cb->SetEnabled(false);
  EXPECT_EQ(Camera::main(), ca);
}

TEST(CameraPlane, ScreenPointOntoARectanglePlane) {
  Debug::SetEcho(false);
  Screen::SetSize(540, 1170);
  Engine engine;
  GameObject* o = GameObject::Create("Camera");
  Camera* cam = o->AddComponent<Camera>();
  // The target lies on the plane z = 8 used below, so casting its screen point onto that plane
  // must give the target back.
  glm::vec3 target(0.5f, -1, 8);
  glm::vec2 s(cam->WorldToScreenPoint(target));
  glm::vec3 world;
  ASSERT_TRUE(ScreenPointToWorldPointInPlane(cam, s, {0, 0, 8}, {0, 0, -1}, world));
  EXPECT_NEAR(glm::distance(world, target), 0, 1e-3);
  EXPECT_FALSE(ScreenPointToWorldPointInPlane(cam, s, {0, 0, -8}, {0, 0, -1}, world)) << "plane behind";
  // The plane x = 0 contains the eye, and the ray heads towards x = 0.5, so they meet only at the
  // eye itself. That must not be reported as a hit.
  EXPECT_FALSE(ScreenPointToWorldPointInPlane(cam, s, {0, 0, 8}, {1, 0, 0}, world) &&
               std::fabs(world.x) < 1e-3) << "parallel plane through the eye";
  ASSERT_TRUE(ScreenPointToWorldPointInPlane(nullptr, {10, 20}, {0, 0, 0}, {0, 0, -1}, world));
  EXPECT_EQ(world, glm::vec3(10, 20, 0)) << "an overlay has no camera";
}

// Above a banner's strip the interface keeps the screen's shape, narrower than the screen; the view spans
// the whole width at the same vertical field, and a press on the part past the interface's sides picks
// through that same view.
TEST(CameraAboveTheBanner, TheViewSpansTheWholeWidthAndPicksThroughIt) {
  Debug::SetEcho(false);
  Screen::SetSize(540, 1170);
  Engine engine;
  Screen::ReserveBottomStrip(170.0f / 2436.0f);
  GameObject* o = GameObject::Create("Camera");
  Camera* cam = o->AddComponent<Camera>();
  const glm::ivec2 origin = Screen::areaOrigin();
  ASSERT_GT(origin.x, 0) << "the interface is narrowed";
  EXPECT_EQ(cam->pixelWidth(), 540);
  EXPECT_EQ(cam->pixelHeight(), Screen::height());
  // Screen coordinates start at the interface's corner, not the window's, so the wider view begins
  // at a negative x.
  EXPECT_FLOAT_EQ(cam->pixelLeft(), -float(origin.x));
  const float tanHalf = std::tan(glm::radians(cam->fieldOfView) * 0.5f);
  const float depth = 6;
  // The view's top edge keeps the field; its left and right edges lie past the interface's.
  EXPECT_NEAR(cam->WorldToScreenPoint({0, depth * tanHalf, depth}).y, float(Screen::height()), 1e-2);
  // The vertical field fixes the half height; the half width follows from the full 540 pixels over
  // the reduced height, not from the interface's width.
  const float halfWide = depth * tanHalf * 540.0f / float(Screen::height());
  EXPECT_NEAR(cam->WorldToScreenPoint({-halfWide, 0, depth}).x, -float(origin.x), 1e-2);
  EXPECT_NEAR(cam->WorldToScreenPoint({halfWide, 0, depth}).x, float(Screen::width() + origin.x), 1e-2);
  EXPECT_NEAR(cam->WorldToScreenPoint({0, 0, depth}).x, float(Screen::width()) / 2, 1e-2) << "centred";
  // A press in the part left of the interface picks the point drawn under it.
  const glm::vec3 side(-halfWide * 0.98f, 0.4f, depth);
  // At 0.98 of the half width the point is 2% of 270, about 5.4 pixels, inside the view's left
  // edge.
  const glm::vec2 press(cam->WorldToScreenPoint(side));
  EXPECT_LT(press.x, 0);
  const Ray r = cam->ScreenPointToRay(press);
  EXPECT_NEAR(glm::length(glm::cross(side - r.origin, r.direction)), 0, 1e-3);
  // The strip belongs to the static screen state, so it is given back rather than left to the next
  // test.
  Screen::ReserveBottomStrip(0);
}

}  // namespace
}  // namespace jp
