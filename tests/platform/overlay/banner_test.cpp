// The advert banner's strip: while the banner shows, the game's area is the screen above it (the whole
// screen's shape, centred), the strip takes its presses while the 3D view beside the area takes its own,
// and the area comes back whole when the banner goes.
#include <gtest/gtest.h>

#include <cmath>

#include "fakes.h"
#include "platform/core/run_options.h"
#include "platform/overlay/house_overlay.h"
#include "platform/services/scripted_ads.h"
#include "platform/services/services.h"

namespace jp {
namespace {

TEST(Banner, TheGameIsLaidOutAndPressedAboveItsStripWhileItShows) {
  RunOptions o;
  o.root = JP_SOURCE_ROOT;
  SetOptions(o);
  Services::UseScripted();
  Services::Ads().Initialize();
  {
    Engine engine;
    Screen::SetSize(540, 1170);
    auto* input = engine.AddModule(std::make_unique<test::FakeInput>());
    engine.AddModule(std::make_unique<HouseOverlay>(std::string(JP_SOURCE_ROOT) + "/assets/sprites/ads"));
    auto* scene = engine.AddModule(std::make_unique<test::FakeScene>());
    engine.Frame(1.0 / 60);
    EXPECT_EQ(Screen::height(), 1170) << "no banner, the whole screen";

    Services::Ads().ShowBanner();
    engine.Frame(1.0 / 60);
    const int strip = int(std::lround(1170 * BannerShare()));
    EXPECT_EQ(Screen::areaOrigin().y, strip);
    EXPECT_EQ(Screen::height(), 1170 - strip);
    EXPECT_NEAR(float(Screen::width()) / float(Screen::height()), 540.0f / 1170.0f, 0.002f) << "the screen's shape";
    EXPECT_EQ(Screen::areaOrigin().x, (540 - Screen::width()) / 2);
    EXPECT_EQ(Screen::fullHeight(), 1170);

    // Points of the game area, as presses arrive: inside it, on the strip below it, beside it where the
    // 3D view reaches across the whole width, and past the whole screen.
    const float side = float(Screen::areaOrigin().x);
    struct Case {
      glm::vec2 at;
      bool reachesGame;
    } cases[] = {{{250, 10}, true},  {{250, float(Screen::height()) - 5}, true}, {{250, -20}, false},
                 {{-5, 500}, true},  {{float(Screen::width()) + 3, 500}, true},  {{-side - 2, 500}, false},
                 {{float(Screen::width()) + side + 1, 500}, false}};
    for (const Case& c : cases) {
      const int before = scene->presses;
      test::TapAndSettle(engine, *input, c.at);
      EXPECT_EQ(scene->presses - before, c.reachesGame ? 1 : 0) << c.at.x << ", " << c.at.y;
    }

    Services::Ads().HideBanner();
    engine.Frame(1.0 / 60);
    EXPECT_EQ(Screen::height(), 1170);
    EXPECT_EQ(Screen::areaOrigin(), glm::ivec2(0));
  }
  Screen::ReserveBottomStrip(0);
  Services::Shutdown();
}

}  // namespace
}  // namespace jp
