/*
 * Checks who hears the back button while a rewarded house advert covers the game and after it has
 * closed. Pump raises the press inside a frame and then gives the services their time. BackCounter
 * stands for the game and must stay at zero until the advert is gone.
 */
#include <gtest/gtest.h>

#include "fakes.h"
#include "platform/core/component.h"
#include "platform/core/run_options.h"
#include "platform/core/time.h"
#include "platform/overlay/house_overlay.h"
#include "platform/services/desktop_ads.h"
#include "platform/services/services.h"
#include "platform/storage/prefs.h"

namespace jp {
namespace {

// Counts the back presses that reach the scene.
class BackCounter : public Component {
public:
  int backs = 0;
  bool OnBackButton() override {
    ++backs;
    return true;
  }
};

class Pump : public Module {
public:
  // Good for one press: PollInput clears it, so it has to be set again for the next one.
  bool back = false;
  void PollInput() override {
    if (back) Input::PressBack();
    back = false;
    Services::Pump(Time::unscaledDeltaTime());
  }
};

// Back over a full-screen house advert is its close button; the game under it hears nothing.
TEST(HouseAdvertBack, ClosesTheAdvertAndNothingReachesTheGameUnderIt) {
  RunOptions o;
  o.root = JP_SOURCE_ROOT;
  SetOptions(o);
  Screen::SetSize(540, 1170);
  Storage::OpenInMemory();
  DesktopAdsOptions ao;
  ao.loadSeconds = 0;
  Services::Install(std::make_unique<DesktopAds>(ao), nullptr, nullptr, nullptr, nullptr);
  Services::Ads().Initialize();
  int skipped = 0;
  Services::Ads().Subscribe(AdKind::Rewarded, AdOutcome::Skipped, [&](const AdNotice&) { ++skipped; });
  {
    // The engine lives in a block of its own, so it is gone before the services and the storage
    // are shut down.
    Engine engine;
    auto* pump = engine.AddModule(std::make_unique<Pump>());
    engine.AddModule(std::make_unique<HouseOverlay>(std::string(JP_SOURCE_ROOT) + "/assets/sprites/ads"));
    auto* game = GameObject::Create("Game")->AddComponent<BackCounter>();
    engine.Frame(1.0 / 60);
    ASSERT_TRUE(Services::Ads().Show(AdKind::Rewarded));
    engine.Frame(1.0 / 60);
    ASSERT_TRUE(Services::HouseAds()->View().visible);

    pump->back = true;
    engine.Frame(1.0 / 60);
    // The press is given in the first frame only. The second leaves time for the advert to close
    // and for the outcome to be reported.
    engine.Frame(1.0 / 60);
    EXPECT_FALSE(Services::HouseAds()->View().visible);
    EXPECT_EQ(skipped, 1);
    EXPECT_EQ(game->backs, 0);

    pump->back = true;
    engine.Frame(1.0 / 60);
    // With the advert closed, one frame is enough for the press to reach the game.
    EXPECT_EQ(game->backs, 1);
  }
  Services::Shutdown();
  Storage::Close();
}

}  // namespace
}  // namespace jp
