/*
 * Checks which objects DrawnScreenPoint gives a screen point, and where that point lies. One scene
 * holds meshes and canvas rectangles, some visible and the others kept out of sight each in its
 * own way; after one frame the test asks for their points.
 */
#include "app/drawn_point.h"

#include <gtest/gtest.h>

#include "../platform/ui/ui_fixture.h"
#include "platform/render/camera.h"
#include "platform/render/renderers.h"

namespace jp {
namespace {

class DrawnPoint : public UiFixture {
protected:
  void SetUp() override {
    UiFixture::SetUp();
    // The camera keeps its default place, from which z 5 is ahead and z -5 is behind.
    GameObject* c = GameObject::Create("Camera");
    c->SetTag("MainCamera");
    c->AddComponent<Camera>();
  }
  GameObject* Mesh(const char* name, glm::vec3 at, GameObject* parent = nullptr) {
    GameObject* o = GameObject::Create(name, parent);
    o->transform().SetPosition(at);
    o->AddComponent<MeshRenderer>();
    return o;
  }
};

// Only what a person could see gets a point: drawn, in front of the camera, inside the screen, not faded out.
TEST_F(DrawnPoint, OnlyWhatIsDrawnInViewHasAPoint) {
  GameObject* ahead = Mesh("Ahead", {0, 0, 5});
  GameObject* behind = Mesh("Behind", {0, 0, -5});
  GameObject* aside = Mesh("Aside", {40, 0, 5});
  GameObject* off = Mesh("Off", {0, 1, 5});
  off->GetComponent<MeshRenderer>()->SetEnabled(false);
  GameObject* group = GameObject::Create("Group");
  group->transform().SetPosition({0, -1, 5});
  // The group has no renderer of its own; this child does the drawing.
  Mesh("Child", {0, -1, 5}, group);
  GameObject* hidden = Mesh("Hidden", {0, 0, 6});
  // It stands inside the view, so being inactive is what denies it a point.
  hidden->SetActive(false);
  GameObject* image = Rect("Image", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 300}, {100, 100});
  image->AddComponent<Image>();
  GameObject* bare = Rect("Bare", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -300}, {100, 100});
  GameObject* faded = Rect("Faded", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 0}, {100, 100});
  faded->AddComponent<Image>();
  faded->AddComponent<CanvasGroup>()->alpha = 0;
  Frame();

  auto ahead_at = DrawnScreenPoint(ahead);
  ASSERT_TRUE(ahead_at);
  // Straight ahead is the middle of the 540 x 1170 screen.
  EXPECT_NEAR(ahead_at->x, 270, 0.5f);
  EXPECT_NEAR(ahead_at->y, 585, 0.5f);
  EXPECT_FALSE(DrawnScreenPoint(behind));
  EXPECT_FALSE(DrawnScreenPoint(aside));
  EXPECT_FALSE(DrawnScreenPoint(off)) << "a renderer switched off draws nothing";
  auto group_at = DrawnScreenPoint(group);
  ASSERT_TRUE(group_at) << "an object drawn by its children shows where it stands";
  // Screen heights count upward, so the group, one unit lower, has the smaller y.
  EXPECT_LT(group_at->y, ahead_at->y);
  EXPECT_FALSE(DrawnScreenPoint(hidden));
  auto image_at = DrawnScreenPoint(image);
  ASSERT_TRUE(image_at);
  EXPECT_NEAR(image_at->x, 270, 0.5f);
  // 300 reference units of 2436 become 300 * 1170 / 2436, about 144 pixels above the middle, so y
  // is near 729.
  EXPECT_NEAR(image_at->y, 585 + 300 * 1170.0f / 2436, 1.0f);
  EXPECT_FALSE(DrawnScreenPoint(bare)) << "a rectangle that paints nothing";
  EXPECT_FALSE(DrawnScreenPoint(faded));
}

}  // namespace
}  // namespace jp
