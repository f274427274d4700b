#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../common/headless_game.h"
#include "app/component_table.h"
#include "platform/scene_io/scene_loader.h"
#include "platform/render/overlay_pass.h"

namespace jp {
namespace {

OverlayItem Item(OverlayItem::Kind kind, glm::vec2 at, glm::vec2 size) {
  OverlayItem it;
  it.kind = kind;
  it.toScreen = glm::mat3(glm::vec3(size.x, 0, 0), glm::vec3(0, size.y, 0), glm::vec3(at, 1));
  it.sizePixels = size;
  it.color = Color{0.8f, 0.4f, 0.2f, 1};
  return it;
}

// What a shown interface may become before the change is worth a frame: less than a pixel, less than a
// level of colour, the same whole font size.
TEST(Rest, ChangesUnderAPixelAreNotWorthAFrame) {
  std::vector<OverlayItem> shown = {Item(OverlayItem::Kind::Picture, {40, 60}, {300, 120}),
                                    Item(OverlayItem::Kind::Text, {50, 70}, {280, 100})};
  shown[0].fill = FillMethod::Horizontal;
  shown[0].fillAmount = 0.5f;
  shown[1].text = "Play";
  shown[1].fontPixels = 40.2f;
  struct Case {
    const char* what;
    void (*change)(std::vector<OverlayItem>&);
    bool little;
  };
  const Case cases[] = {
      {"nothing", [](std::vector<OverlayItem>&) {}, true},
      {"moved 0.6 px", [](std::vector<OverlayItem>& v) { v[0].toScreen[2].x += 0.6f; }, true},
      {"moved 1 px", [](std::vector<OverlayItem>& v) { v[0].toScreen[2].x += 1.0f; }, false},
      {"grown 0.5 % (1.5 px wide)", [](std::vector<OverlayItem>& v) { v[0].toScreen[0].x *= 1.005f; }, false},
      {"alpha by a third of a level", [](std::vector<OverlayItem>& v) { v[1].color.a -= 0.3f / 255; }, true},
      {"red by a level", [](std::vector<OverlayItem>& v) { v[0].color.r += 1.0f / 255; }, false},
      {"font within its whole size", [](std::vector<OverlayItem>& v) { v[1].fontPixels = 40.4f; }, true},
      {"font to the next whole size", [](std::vector<OverlayItem>& v) { v[1].fontPixels = 40.6f; }, false},
      {"other text", [](std::vector<OverlayItem>& v) { v[1].text = "Plays"; }, false},
      {"an item more", [](std::vector<OverlayItem>& v) { v.push_back(v[0]); }, false},
      {"fill edge 0.3 px", [](std::vector<OverlayItem>& v) { v[0].fillAmount += 0.001f; }, true},
      {"fill edge 3 px", [](std::vector<OverlayItem>& v) { v[0].fillAmount += 0.01f; }, false},
  };
  for (const Case& c : cases) {
    std::vector<OverlayItem> now = shown;
    c.change(now);
    EXPECT_EQ(ChangesLittle(shown, now), c.little) << c.what;
  }
}

// The home screen's interface changes every frame (its sign and Play button pulse), yet a frame is worth
// showing only once the pulse has moved a pixel: a fraction of the frames, and the pulse still shows.
TEST(Rest, AStillHomeScreenIsShownAgainOnlyAsItsPulseMovesAPixel) {
  {
    Engine engine;
    test::StartHeadlessServices();
    SceneLoader loader(JP_SOURCE_ROOT);
    test::InstallHeadlessProgram(engine, loader);
    std::string err;
    ASSERT_TRUE(engine.LoadSceneEntry({"Jollyport", "jollyport.scene.json"}, -1, err)) << err;
    for (int i = 0; i < 60; ++i) engine.Frame(1.0 / 60);  // past the first second's entrances
    std::vector<OverlayItem> last = CollectOverlayItems(), shown = last;
    int changed = 0, worthShowing = 0;
    for (int i = 0; i < 300; ++i) {
      engine.Frame(1.0 / 60);
      std::vector<OverlayItem> now = CollectOverlayItems();
      if (OverlaySignature(now) != OverlaySignature(last)) ++changed;
      if (!ChangesLittle(shown, now)) {
        ++worthShowing;
        shown = now;
      }
      last = std::move(now);
    }
    EXPECT_GT(changed, 290) << "the home screen's pulse changes its interface every frame";
    EXPECT_GT(worthShowing, 10) << "the pulse still shows";
    EXPECT_LT(worthShowing, 100) << "of 300 frames";
    test::StopHeadlessServices();
  }
}

}  // namespace
}  // namespace jp
