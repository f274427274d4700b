#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/core/run_options.h"
#include "platform/anim/register.h"
#include "platform/render/install.h"
#include "platform/render/register.h"
#include "platform/scene_io/scene_loader.h"
#include "platform/ui/install.h"
#include "platform/ui/register.h"
#include "platform/ui/widgets.h"

namespace jp {
namespace {

struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> px;
  // Pixel at screen coordinates (origin bottom-left).
  glm::ivec3 At(glm::vec2 p) const {
    int x = std::clamp(int(p.x), 0, w - 1), y = std::clamp(h - 1 - int(p.y), 0, h - 1);
    const unsigned char* c = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
    return {c[0], c[1], c[2]};
  }
};

void RegisterTypesOnce() {
  static bool registered = false;
  if (registered) return;
  RegisterRenderTypes(Components());
  RegisterUiTypes(Components());
  RegisterAnimTypes(Components());  // the demo's star has an animator
  registered = true;
}

bool IsGreen(glm::ivec3 c) { return c.g > 120 && c.g > c.r + 30 && c.g > c.b + 30; }
bool IsBlue(glm::ivec3 c) { return c.b > 180 && c.g > 120 && c.r < 120; }

// Loads `scene` into `engine`, draws it offscreen through the real GL path and reads back the screenshot
// taken at `at` seconds into `pic`, the 3D scene at renderScale (0: the default). The engine keeps the
// scene for the caller's lookups.
void DrawScene(Engine& engine, const std::string& scene, const std::string& shotName, double at, Picture& pic,
               float renderScale = 0) {
  std::string shot = ::testing::TempDir() + shotName;
  std::remove(shot.c_str());
  RunOptions o;
  o.headless = true;
  o.root = JP_SOURCE_ROOT;
  o.screenshot = shot;
  o.screenshotAt = at;
  o.renderScale = renderScale;
  SetOptions(o);
  RegisterTypesOnce();
  InstallUi(engine, o);
  InstallRender(engine, o);
  SceneLoader loader(o.root);
  std::string error;
  ASSERT_TRUE(loader.BuildScene(scene, error)) << error;
  std::vector<GameObject*> roots;
  for (auto& r : engine.roots()) roots.push_back(r.get());
  for (GameObject* r : roots) engine.WakeTree(r);
  for (int i = 0; i < 30 && !ScreenshotDone(); ++i) engine.Frame(1.0 / 60);
  ASSERT_TRUE(ScreenshotDone());
  int n = 0;
  unsigned char* data = stbi_load(shot.c_str(), &pic.w, &pic.h, &n, 4);
  ASSERT_NE(data, nullptr) << "no screenshot at " << shot;
  pic.px.assign(data, data + size_t(pic.w) * size_t(pic.h) * 4);
  stbi_image_free(data);
}

// The demonstration scene drawn offscreen through the real GL path and read back from the screenshot.
TEST(DemoRender, DrawsTheSceneAndTheInterfaceWhereTheLayoutPutsThem) {
  Engine engine;
  Picture pic;
  ASSERT_NO_FATAL_FAILURE(DrawScene(engine, "demo.scene.json", "jp_demo_render.png", 0.25, pic));
  ASSERT_EQ(pic.w, 540);
  ASSERT_EQ(pic.h, 1170);

  // Neither blank nor one colour: many distinct colours over the picture.
  std::set<int> colours;
  for (size_t i = 0; i < pic.px.size(); i += 4 * 97) colours.insert(pic.px[i] << 16 | pic.px[i + 1] << 8 | pic.px[i + 2]);
  EXPECT_GT(colours.size(), 200u);

  // The button's face (left of its caption) is its red; just outside its rectangle it is not.
  UIRect b = engine.FindPath("Canvas/Button")->GetComponent<RectTransform>()->screenRect();
  glm::ivec3 face = pic.At({b.min.x + b.size.x * 0.15f, b.center().y});
  EXPECT_GT(face.r, 180);
  EXPECT_LT(face.g, 140);
  EXPECT_LT(face.b, 120);
  glm::ivec3 outside = pic.At({b.min.x - 12, b.center().y});
  EXPECT_FALSE(outside.r > 180 && outside.g < 140 && outside.b < 120) << "red outside the button";
  // The caption is white text over the red.
  glm::ivec3 brightest{0};
  for (float x = b.min.x; x < b.max().x; x += 1)
    brightest = glm::max(brightest, pic.At({x, b.center().y}));
  EXPECT_GT(std::min({brightest.r, brightest.g, brightest.b}), 200);

  // Fill amounts: what shows of the horizontal bar and the radial timer.
  UIRect bar = engine.FindPath("Canvas/BarTrack/Fill")->GetComponent<RectTransform>()->screenRect();
  UIRect ring = engine.FindPath("Canvas/Timer")->GetComponent<RectTransform>()->screenRect();
  float ringR = ring.size.x * 0.5f * (108.0f / 128.0f);
  struct Sample {
    const char* what;
    glm::vec2 at;
    bool shown;
    bool (*test)(glm::ivec3);
  };
  const Sample samples[] = {
      {"bar at 30%", {bar.min.x + bar.size.x * 0.30f, bar.center().y}, true, IsGreen},
      {"bar at 60%", {bar.min.x + bar.size.x * 0.60f, bar.center().y}, true, IsGreen},
      {"bar at 75%", {bar.min.x + bar.size.x * 0.75f, bar.center().y}, false, IsGreen},
      // Radial from the top, clockwise, 0.75: right, bottom and left show; the upper-left quarter does not.
      {"ring right", ring.center() + glm::vec2(ringR, 0), true, IsBlue},
      {"ring bottom", ring.center() + glm::vec2(0, -ringR), true, IsBlue},
      {"ring upper left", ring.center() + glm::vec2(-ringR, ringR) * 0.7071f, false, IsBlue},
  };
  for (const Sample& s : samples) {
    glm::ivec3 c = pic.At(s.at);
    EXPECT_EQ(s.test(c), s.shown) << s.what << " colour " << c.r << "," << c.g << "," << c.b;
  }
}

// The 3D scene drawn at half the screen's size is scaled up under an interface that keeps the screen's
// own pixels: inside the button the picture is the same pixel for pixel, while the scene still shows.
TEST(DemoRender, AtARenderScaleTheInterfaceKeepsTheScreensPixels) {
  Picture full, half;
  UIRect b;
  {
    Engine engine;
    ASSERT_NO_FATAL_FAILURE(DrawScene(engine, "demo.scene.json", "jp_demo_full.png", 0.25, full));
    b = engine.FindPath("Canvas/Button")->GetComponent<RectTransform>()->screenRect();
  }
  {
    Engine engine;
    ASSERT_NO_FATAL_FAILURE(DrawScene(engine, "demo.scene.json", "jp_demo_half.png", 0.25, half, 0.5f));
  }
  ASSERT_EQ(half.w, full.w);
  ASSERT_EQ(half.h, full.h);
  int differ = 0, compared = 0;
  for (float y = b.min.y + b.size.y * 0.3f; y < b.max().y - b.size.y * 0.3f; y += 1)
    for (float x = b.min.x + b.size.x * 0.1f; x < b.max().x - b.size.x * 0.1f; x += 1) {
      ++compared;
      differ += full.At({x, y}) != half.At({x, y}) ? 1 : 0;
    }
  EXPECT_GT(compared, 1000);
  EXPECT_EQ(differ, 0) << "of " << compared << " pixels inside the button";
  // Outside the interface the scaled scene is drawn, not left blank.
  std::set<int> colours;
  for (size_t i = 0; i < half.px.size(); i += 4 * 97) colours.insert(half.px[i] << 16 | half.px[i + 1] << 8 | half.px[i + 2]);
  EXPECT_GT(colours.size(), 200u);
}

// A see-through backdrop over the whole screen is folded into the scene's picture and the interface under
// it when the scene is drawn apart (a render scale): what shows is what blending it on top would show.
TEST(DemoRender, AFoldedBackdropDimsWhatIsUnderItAsDrawingItOnTopWould) {
  const std::string fixture = "../tests/platform/render/fixture/dimmed.scene.json";
  Picture whole, folded;
  UIRect square, word, card;
  {
    Engine engine;
    ASSERT_NO_FATAL_FAILURE(DrawScene(engine, fixture, "jp_dimmed_whole.png", 0.1, whole));
    square = engine.FindPath("Canvas/Square")->GetComponent<RectTransform>()->screenRect();
    word = engine.FindPath("Canvas/Word")->GetComponent<RectTransform>()->screenRect();
    card = engine.FindPath("Canvas/Card")->GetComponent<RectTransform>()->screenRect();
  }
  {
    Engine engine;
    ASSERT_NO_FATAL_FAILURE(DrawScene(engine, fixture, "jp_dimmed_folded.png", 0.1, folded, 0.5f));
  }
  auto apart = [](glm::ivec3 a, glm::ivec3 b) { return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}); };
  // The dimmed red square and the card above the backdrop: the same colour, give or take rounding.
  auto near = [&](glm::vec2 p, const char* what) {
    const glm::ivec3 a = whole.At(p), b = folded.At(p);
    EXPECT_LE(apart(a, b), 2) << what << ": " << a.r << "," << a.g << "," << a.b << " against " << b.r << ","
                                                << b.g << "," << b.b;
  };
  near(square.center(), "the square");
  near(card.center(), "the card");
  EXPECT_LT(whole.At(square.center()).r, 120) << "the square is dimmed";
  EXPECT_EQ(folded.At(card.center()), glm::ivec3(255, 255, 255));
  // The word's brightest pixels, dimmed alike.
  glm::ivec3 a{0}, b{0};
  for (float x = word.min.x; x < word.max().x; x += 1) {
    a = glm::max(a, whole.At({x, word.center().y}));
    b = glm::max(b, folded.At({x, word.center().y}));
  }
  EXPECT_LE(apart(a, b), 2);
  EXPECT_GT(a.r, 40);
}

// Under a panel's opaque face the scene drawn at a render scale is neither copied nor shaded, yet every
// pixel around it, where the scene shows (the rounded corners, the stroke's soft edge, the floor outside),
// is what drawing the scene whole gives, and the face itself is the same pixel for pixel.
TEST(DemoRender, APanelsFaceHidesTheSceneOnlyWhereItIsOpaque) {
  const std::string fixture = "../tests/platform/render/fixture/panel.scene.json";
  Picture whole, scaled;
  UIRect panel;
  {
    Engine engine;
    ASSERT_NO_FATAL_FAILURE(DrawScene(engine, fixture, "jp_panel_whole.png", 0.1, whole));
    panel = engine.FindPath("Canvas/Panel")->GetComponent<RectTransform>()->screenRect();
  }
  {
    Engine engine;
    ASSERT_NO_FATAL_FAILURE(DrawScene(engine, fixture, "jp_panel_scaled.png", 0.1, scaled, 0.5f));
  }
  ASSERT_EQ(scaled.w, whole.w);
  ASSERT_EQ(scaled.h, whole.h);
  int worst = 0, around = 0, faceDiffers = 0, face = 0;
  for (int y = 0; y < whole.h; ++y)
    for (int x = 0; x < whole.w; ++x) {
      const glm::vec2 p(float(x) + 0.5f, float(y) + 0.5f);
      const glm::ivec3 a = whole.At(p), b = scaled.At(p);
      // The face: a corner's radius (48 of the picture's 400) in from the panel's edges.
      const glm::vec2 in = glm::min(p - panel.min, panel.max() - p) / panel.size;
      if (in.x > 0.15f && in.y > 0.15f) {
        ++face;
        faceDiffers += a != b ? 1 : 0;
        continue;
      }
      ++around;
      worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
    }
  EXPECT_GT(face, 100000);
  EXPECT_EQ(faceDiffers, 0) << "of " << face << " pixels of the face";
  EXPECT_GT(around, 100000);
  EXPECT_LE(worst, 8) << "around the panel, the scene shows as drawn whole";
}

// A text too long for its label even at its smallest size is cut at the label's edges: nothing of it is
// drawn outside the rectangle, and it still shows inside.
TEST(DemoRender, TextThatCannotFitIsCutAtItsLabelsEdges) {
  Engine engine;
  Picture pic;
  ASSERT_NO_FATAL_FAILURE(
      DrawScene(engine, "../tests/platform/render/fixture/overflow.scene.json", "jp_overflow_render.png", 0.1, pic));

  UIRect r = engine.FindPath("Canvas/Label")->GetComponent<RectTransform>()->screenRect();
  int inside = 0, outside = 0;
  for (int y = 0; y < pic.h; ++y)
    for (int x = 0; x < pic.w; ++x) {
      glm::ivec3 c = pic.At({float(x) + 0.5f, float(y) + 0.5f});
      if (std::max({c.r, c.g, c.b}) < 60) continue;
      bool in = x >= int(r.min.x) - 1 && x <= int(r.max().x) + 1 && y >= int(r.min.y) - 1 && y <= int(r.max().y) + 1;
      (in ? inside : outside) += 1;
    }
  EXPECT_GT(inside, 500);
  EXPECT_EQ(outside, 0);
}

}  // namespace
}  // namespace jp
