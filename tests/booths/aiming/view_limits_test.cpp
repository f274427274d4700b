// The aiming booths whose camera turns with a drag keep their view on the booth at every limit: drawn
// offscreen through the real GL path with the camera at each corner of its limits, the picture shows no
// sky (drawn in a colour no booth uses, so any of it stands out) and no band of dark below the interface's
// top row. Each case runs in its own process (ctest), so each draws with a fresh offscreen context.
#include <gtest/gtest.h>
#include <stb_image.h>

#include "../../common/headless_game.h"

#include <cstdio>
#include <functional>
#include <ostream>

#include "booths/aiming/shooting_gallery.h"
#include "booths/aiming/tin_can_alley.h"
#include "platform/core/random.h"
#include "platform/core/run_options.h"
#include "platform/render/camera.h"
#include "platform/render/install.h"
#include "platform/render/renderers.h"

using namespace jp;

namespace {

struct Aim {
  Camera* camera;
  float maxTilt, maxTurn;  // degrees either side
};

struct Case {
  const char* name;   // of the test
  const char* scene;
  const char* booth;  // tutorial key
  float tilt, turn;   // -1 or 1: the corner of the limits (tilt -1 looks up, turn -1 left)
  std::function<Aim()> aim;
};

Aim Gallery() {
  auto* b = Ctrl_JuegoDisparos::Instance.get();
  return {b->camara.get(), b->rotXMax, b->rotYMax};
}

Aim TinCans() {
  auto* b = Ctrl_JuegoTarros::Instance.get();
  return {b->camara.get(), b->rotXMax, b->rotYMax};
}

const Case kCases[] = {
    {"GalleryUpLeft", "Disparos", "disparo", -1, -1, Gallery},
    {"GalleryUpRight", "Disparos", "disparo", -1, 1, Gallery},
    {"GalleryDownLeft", "Disparos", "disparo", 1, -1, Gallery},
    {"GalleryDownRight", "Disparos", "disparo", 1, 1, Gallery},
    {"TinCansUpLeft", "Tarros", "tarros", -1, -1, TinCans},
    {"TinCansUpRight", "Tarros", "tarros", -1, 1, TinCans},
    {"TinCansDownLeft", "Tarros", "tarros", 1, -1, TinCans},
    {"TinCansDownRight", "Tarros", "tarros", 1, 1, TinCans},
};

// The case's name, so ctest names the case rather than its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ViewLimits : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(ViewLimits, TheViewAtEachCornerOfTheLimitsStaysOnTheBooth) {
  const Case& c = GetParam();
  const std::string shot = ::testing::TempDir() + "jp_view_" + c.name + ".png";
  std::remove(shot.c_str());
  test::StartHeadlessServices();
  Random::InitState(3);
  RunOptions o;
  o.headless = true;
  o.root = JP_SOURCE_ROOT;
  o.screenshot = shot;
  o.screenshotAt = 1.0;
  SetOptions(o);
  Engine engine;
  SceneLoader loader{JP_SOURCE_ROOT};
  std::string err;
  ASSERT_TRUE(loader.LoadBuildTable(err)) << err;
  loader.Install(engine);
  InstallModules(engine, o);
  SecurePrefs::SetInt(std::string("tuto_") + c.booth, 1);
  ASSERT_TRUE(engine.LoadSceneNow(SceneManager::BuildIndexOf(c.scene), err)) << err;
  for (int i = 0; i < 30; ++i) engine.Frame(1.0 / 60);

  // Whatever shows past the booth's own pieces is drawn pure magenta.
  const Color magenta{1, 0, 1, 1};
  if (RenderSettings* rs = RenderSettings::current()) {
    rs->skyTopColor = rs->skyHorizonColor = magenta;
    rs->fog = false;
  }
  Aim aim = c.aim();
  ASSERT_NE(aim.camera, nullptr);
  aim.camera->backgroundColor = magenta;
  aim.camera->transform().SetLocalEulerAngles({c.tilt * aim.maxTilt, c.turn * aim.maxTurn, 0});
  for (int i = 0; i < 120 && !ScreenshotDone(); ++i) engine.Frame(1.0 / 60);
  ASSERT_TRUE(ScreenshotDone());

  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(shot.c_str(), &w, &h, &n, 4);
  ASSERT_NE(px, nullptr) << shot;
  int past = 0, dark = 0, band = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = px + (size_t(y) * size_t(w) + size_t(x)) * 4;
      if (p[0] > 220 && p[1] < 50 && p[2] > 220) ++past;
      // The band from 15 % to 35 % of the height from the top: under the counters, where a roof or the
      // top of a wall shows.
      if (y >= h * 15 / 100 && y < h * 35 / 100) {
        ++band;
        if (0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2] < 51) ++dark;
      }
    }
  stbi_image_free(px);
  std::printf("%s: %d pixels past the booth, %.0f %% of the band dark\n", c.name, past, 100.0 * dark / band);
  EXPECT_EQ(past, 0) << "the view reaches past the booth";
  EXPECT_LT(dark, band * 6 / 10) << "the top of the view is mostly dark";
  test::StopHeadlessServices();
}

INSTANTIATE_TEST_SUITE_P(Booths, ViewLimits, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });
