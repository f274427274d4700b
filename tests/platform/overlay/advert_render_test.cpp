/*
 * Draws a rewarded house advert into a screenshot, samples its colours at points taken from the
 * layout, and then taps on it to see who receives the press. Services and storage are global and
 * are set up before the engine, with the advert already shown by then. The modules added
 * afterwards provide input, interface, drawing, a scene that counts presses, the overlay and the
 * pumping of the services.
 */
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdio>

#include "fakes.h"
#include "platform/core/run_options.h"
#include "platform/core/time.h"
#include "platform/overlay/house_overlay.h"
#include "platform/overlay/install.h"
#include "platform/render/install.h"
#include "platform/services/desktop_ads.h"
#include "platform/services/services.h"
#include "platform/storage/prefs.h"
#include "platform/ui/install.h"

namespace jp {
namespace {

struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> px;
  // Pixel at screen coordinates (origin bottom-left).
  glm::ivec3 At(glm::vec2 p) const {
    // Image rows run from the top, so y is flipped: in a picture 100 high, y = 0 reads row 99.
    // Clamping keeps points outside the picture on its edge.
    int x = std::clamp(int(p.x), 0, w - 1), y = std::clamp(h - 1 - int(p.y), 0, h - 1);
    const unsigned char* c = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
    return {c[0], c[1], c[2]};
  }
};

// Needs less blue than red, which keeps pure white from passing as cream.
bool IsCream(glm::ivec3 c) { return c.r > 235 && c.g > 220 && c.b > 180 && c.b < c.r; }
bool IsWhite(glm::ivec3 c) { return std::min({c.r, c.g, c.b}) > 235; }
bool IsCrossRed(glm::ivec3 c) { return c.r > 150 && c.g < 90 && c.b < 90; }

// Hands the services their share of each frame, as the program does.
class ServicesPump : public Module {
public:
  // Uses unscaled time, so a change of the game's time scale does not slow the services down.
  void PollInput() override { Services::Pump(Time::unscaledDeltaTime()); }
};

// A rewarded house advert drawn offscreen through the real GL path: the card and the close button are
// where the layout puts them, a press off the close button reaches nothing, and the close button
// closes it (skipped: it was not watched to its end).
TEST(HouseAdvert, DrawnOverEverythingTakesEveryPressAndClosesFromItsButton) {
  std::string shot = ::testing::TempDir() + "jp_overlay_advert.png";
  // Removes a picture left by an earlier run, which could otherwise be read in place of a new one.
  std::remove(shot.c_str());
  RunOptions o;
  o.headless = true;
  o.root = JP_SOURCE_ROOT;
  o.screenshot = shot;
  o.screenshotAt = 0.5;
  SetOptions(o);
  Storage::OpenInMemory();
  DesktopAdsOptions ao;
  // With no loading time, the advert can be shown straight after Initialize.
  ao.loadSeconds = 0;
  Services::Install(std::make_unique<DesktopAds>(ao), nullptr, nullptr, nullptr, nullptr);
  Services::Ads().Initialize();
  int skipped = 0;
  Services::Ads().Subscribe(AdKind::Rewarded, AdOutcome::Skipped, [&](const AdNotice&) { ++skipped; });
  ASSERT_TRUE(Services::Ads().Show(AdKind::Rewarded));

  Engine engine;
  auto* input = engine.AddModule(std::make_unique<test::FakeInput>());
  InstallUi(engine, o);
  InstallRender(engine, o);
  auto* scene = engine.AddModule(std::make_unique<test::FakeScene>());
  InstallOverlay(engine, o);
  engine.AddModule(std::make_unique<ServicesPump>());
  // The picture is due at 0.5 s, about 30 frames in. The limit of 60 ends the loop if it never
  // comes.
  for (int i = 0; i < 60 && !ScreenshotDone(); ++i) engine.Frame(1.0 / 60);
  ASSERT_TRUE(ScreenshotDone());

  Picture pic;
  int n = 0;
  // The last argument asks for four channels whatever the file has, which is what the factor of 4
  // in Picture::At relies on.
  unsigned char* data = stbi_load(shot.c_str(), &pic.w, &pic.h, &n, 4);
  ASSERT_NE(data, nullptr) << "no screenshot at " << shot;
  pic.px.assign(data, data + size_t(pic.w) * size_t(pic.h) * 4);
  stbi_image_free(data);

  const OverlayLayout l = OverlayLayout::ForScreen();
  // Half the button's width, pointing right: 0.55 of it lands on the face beside the cross, and
  // 1.3 of it lies outside the button.
  const glm::vec2 r(l.closeButton.size.x / 2, 0);
  struct Sample {
    const char* what;
    glm::vec2 at;
    bool expected;
    bool (*test)(glm::ivec3);
  };
  const Sample samples[] = {
      {"card face, under the tagline", {l.card.center().x, (l.tagline.min.y + l.playButton.max().y) / 2}, true, IsCream},
      {"card face, beside the button", {l.card.min.x + 0.12f * l.card.size.x, l.playButton.center().y}, true, IsCream},
      {"backdrop left of the card", {l.card.min.x - 10, l.card.center().y}, false, IsCream},
      {"close button's cross", l.closeButton.center(), true, IsCrossRed},
      {"close button's face", l.closeButton.center() + r * 0.55f, true, IsWhite},
      {"left of the close button", l.closeButton.center() - r * 1.3f, false, IsWhite},
  };
  for (const Sample& s : samples) {
    glm::ivec3 c = pic.At(s.at);
    EXPECT_EQ(s.test(c), s.expected) << s.what << " colour " << c.r << "," << c.g << "," << c.b;
  }

  DesktopAds* ads = Services::HouseAds();
  // A tap on the advert's picture neither closes it nor falls through to the scene.
  test::TapAndSettle(engine, *input, l.art.center());
  EXPECT_TRUE(ads->View().visible);
  EXPECT_EQ(scene->presses, 0);

  test::TapAndSettle(engine, *input, l.closeButton.center());
  EXPECT_FALSE(ads->View().visible);
  EXPECT_EQ(skipped, 1);
  EXPECT_EQ(scene->presses, 0);

  // The same point as before the closing now reaches the scene, so it was the advert that held the
  // press back.
  test::TapAndSettle(engine, *input, l.art.center());
  EXPECT_EQ(scene->presses, 1);

  Services::Shutdown();
  Storage::Close();
}

}  // namespace
}  // namespace jp
