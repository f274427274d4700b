/*
 * Checks how anchors, pivot, position and size turn into screen pixels, and how screen points map
 * back to local ones. The tests start from the canvas that the fixture builds, add rectangles
 * through Rect and read them straight away, with no frame run in between. Offsets and sizes are in
 * canvas units, so the expected values multiply them by Canvas::scaleFactor(), while anchors are
 * fractions of the parent and act on kW and kH directly.
 */
#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace jp {
namespace {

using Layout = UiFixture;
// Must equal the headless backend's screen size. The origin is the bottom-left corner and y grows
// upwards.
constexpr float kW = 540, kH = 1170;

TEST_F(Layout, CanvasSpansTheScreenInReferenceUnits) {
  // 540 / 1125 is 0.48 but 1170 / 2436 is about 0.4803, so one common scale cannot give both sides
  // exactly; the slack of 1.5 units allows for that.
  EXPECT_NEAR(Canvas::referenceSize().x, 1125, 1.5f);
  EXPECT_NEAR(Canvas::referenceSize().y, 2436, 1.5f);
  UIRect r = canvas->GetComponent<RectTransform>()->screenRect();
  EXPECT_NEAR(r.min.x, 0, 1e-3f);
  EXPECT_NEAR(r.min.y, 0, 1e-3f);
  EXPECT_NEAR(r.size.x, kW, 1e-2f);
  EXPECT_NEAR(r.size.y, kH, 1e-2f);
}

TEST_F(Layout, AnchorsPivotPositionAndSizePlaceRectangles) {
  const float s = Canvas::scaleFactor();
  struct Case {
    const char* name;
    glm::vec2 amin, amax, pivot, pos, size;
    UIRect expected;  // screen pixels
  };
  // The size is added to the span between the anchors: in "stretch inset" -100 x -200 around a
  // centred pivot takes 50 units off the left and right and 100 off the top and bottom. In "top
  // right corner" the pivot is that corner, so the minimum lies 10 + 100 and 20 + 100 units in
  // from it.
  const Case cases[] = {
      {"stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {{0, 0}, {kW, kH}}},
      {"stretch inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, -200}, {{50 * s, 100 * s}, {kW - 100 * s, kH - 200 * s}}},
      {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {{kW / 2 - 100 * s, kH / 2 - 50 * s}, {200 * s, 100 * s}}},
      {"top right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 100}, {{kW - 110 * s, kH - 120 * s}, {100 * s, 100 * s}}},
      {"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 30}, {0, 80}, {{0, 30 * s}, {kW, 80 * s}}},
  };
  for (const Case& c : cases) {
    GameObject* o = Rect(c.name, c.amin, c.amax, c.pivot, c.pos, c.size);
    UIRect r = o->GetComponent<RectTransform>()->screenRect();
    EXPECT_NEAR(r.min.x, c.expected.min.x, 0.01f) << c.name;
    EXPECT_NEAR(r.min.y, c.expected.min.y, 0.01f) << c.name;
    EXPECT_NEAR(r.size.x, c.expected.size.x, 0.01f) << c.name;
    EXPECT_NEAR(r.size.y, c.expected.size.y, 0.01f) << c.name;
  }
}

TEST_F(Layout, ScreenPointToLocalPointIsRelativeToThePivot) {
  const float s = Canvas::scaleFactor();
  GameObject* hud = Rect("Hud", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  GameObject* box = Rect("Box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {300, 200}, hud);
  auto* hudRt = hud->GetComponent<RectTransform>();
  auto* boxRt = box->GetComponent<RectTransform>();
  glm::vec2 local;
  // The hud fills the canvas with a centred pivot, so its local origin is the middle of the screen
  // and 100 * s pixels to the right read as 100 units.
  ASSERT_TRUE(ScreenPointToLocalPointInRectangle(hudRt, {kW / 2 + 100 * s, kH / 2 - 40 * s}, nullptr, local));
  EXPECT_NEAR(local.x, 100, 1e-3f);
  EXPECT_NEAR(local.y, -40, 1e-3f);
  ASSERT_TRUE(ScreenPointToLocalPointInRectangle(boxRt, {kW / 2 + 100 * s, kH / 2 + 50 * s}, nullptr, local));
  EXPECT_NEAR(local.x, 0, 1e-3f);  // the pivot is the box's bottom-left corner
  EXPECT_NEAR(local.y, 0, 1e-3f);

  // A child placed at a local point of its parent shows at that screen point (the score pop-up's way).
  GameObject* pop = Rect("Pop", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {80, 40}, hud);
  ASSERT_TRUE(ScreenPointToLocalPointInRectangle(hudRt, {123, 456}, nullptr, local));
  pop->transform().SetLocalPosition({local.x, local.y, 0});
  glm::vec2 centre = pop->GetComponent<RectTransform>()->screenRect().center();
  EXPECT_NEAR(centre.x, 123, 1e-3f);
  EXPECT_NEAR(centre.y, 456, 1e-3f);

  EXPECT_FALSE(ScreenPointToLocalPointInRectangle(nullptr, {0, 0}, nullptr, local));
  // A zero scale flattens the box to a line, so a screen point has no single local point to
  // return.
  box->transform().SetLocalScale({0, 1, 1});
  EXPECT_FALSE(ScreenPointToLocalPointInRectangle(boxRt, {0, 0}, nullptr, local));
}

TEST_F(Layout, ScreenPointOfAnInterfaceObjectIsItsRectangleCentre) {
  const float s = Canvas::scaleFactor();
  GameObject* b = Rect("B", {0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 300}, {400, 100});
  GameObject* plain = GameObject::Create("NotUi");
  std::optional<glm::vec2> p;
  for (auto& m : engine.modules())
    if (auto q = m->ScreenPointOf(b)) p = q;
  ASSERT_TRUE(p.has_value());
  EXPECT_NEAR(p->x, kW / 2, 1e-3f);
  // The anchor is on the bottom edge and the pivot is centred, so the centre lies 300 units up
  // whatever the height of 100.
  EXPECT_NEAR(p->y, 300 * s, 1e-3f);
  EXPECT_FALSE(InterfaceScreenPointOf(plain).has_value());
}

}  // namespace
}  // namespace jp
