// Adverts: subscriptions, the desktop house-advert state machine, the scripted provider.
#include <gtest/gtest.h>

#include "platform/services/desktop_ads.h"
#include "platform/services/scripted_ads.h"

namespace jp {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// Records every notice it is subscribed to.
struct Recorder {
  std::vector<AdNotice> notices;
  // Subscribes to all six pairs of kind and outcome, so a notice with the wrong kind or outcome is
  // recorded as well and fails the test. The handlers capture this, so a Recorder must not be
  // moved or destroyed while the service can still deliver notices.
  void SubscribeAll(AdService& ads) {
    for (AdKind k : {AdKind::Interstitial, AdKind::RewardedInterstitial, AdKind::Rewarded})
      for (AdOutcome o : {AdOutcome::Completed, AdOutcome::Skipped})
        ads.Subscribe(k, o, [this](const AdNotice& n) { notices.push_back(n); });
  }
};

// Turns seconds into whole frames by rounding to the nearest: 0.6 s is 36 frames and 10.1 s is
// 606. Without the added 0.5, a product just under a whole number would lose a frame.
void PumpSeconds(AdService& ads, double seconds) {
  for (int i = 0; i < int(seconds * 60 + 0.5); ++i) ads.Pump(kFrame);
}

TEST(DesktopAds, ReadyAfterAShortLoadOnlyOnceInitialised) {
  DesktopAds ads;
  PumpSeconds(ads, 5);
  EXPECT_FALSE(ads.IsReady(AdKind::Rewarded));  // not initialised: nothing loads
  ads.ShowBanner();
  EXPECT_FALSE(ads.IsBannerShown());
  ads.Initialize();
  // The banner asked for before initialisation is remembered and appears as soon as Initialize
  // runs, with no second request.
  EXPECT_TRUE(ads.IsBannerShown());
  PumpSeconds(ads, 1.0);
  EXPECT_FALSE(ads.IsReady(AdKind::Rewarded));
  EXPECT_FALSE(ads.Show(AdKind::Rewarded));
  // This brings the time since Initialize to 1.6 s, so the default load takes more than 1.0 s and
  // at most 1.6 s. The five seconds pumped before Initialize do not count.
  PumpSeconds(ads, 0.6);
  for (AdKind k : {AdKind::Interstitial, AdKind::RewardedInterstitial, AdKind::Rewarded}) EXPECT_TRUE(ads.IsReady(k));
  ads.HideBanner();
  EXPECT_FALSE(ads.IsBannerShown());
}

struct Watch {
  AdKind kind;
  double watchSeconds;  // before close is pressed
  AdOutcome expected;
};

class DesktopAdsWatch : public ::testing::TestWithParam<Watch> {};

// Follows one advert through load, show, close and reload. Time alone decides watchedToEnd, but
// the outcome is reported only after close is pressed and one more frame is pumped.
TEST_P(DesktopAdsWatch, CompletesOnlyWhenWatchedToItsEnd) {
  const Watch w = GetParam();
  DesktopAdsOptions options;  // countdowns 5, 8 and 10 seconds
  DesktopAds ads(options);
  Recorder rec;
  rec.SubscribeAll(ads);
  ads.Initialize();
  PumpSeconds(ads, 2);
  ASSERT_TRUE(ads.Show(w.kind));
  EXPECT_TRUE(ads.IsShowing());
  EXPECT_FALSE(ads.IsReady(w.kind));
  EXPECT_EQ(ads.View().kind, w.kind);
  PumpSeconds(ads, w.watchSeconds);
  EXPECT_EQ(ads.View().watchedToEnd, w.expected == AdOutcome::Completed);
  EXPECT_TRUE(rec.notices.empty());  // nothing ends until the player closes it
  ads.PressClose();
  EXPECT_TRUE(rec.notices.empty());  // the notice comes from the frame, on the main loop
  ads.Pump(kFrame);
  ASSERT_EQ(rec.notices.size(), 1u);
  EXPECT_EQ(rec.notices[0].kind, w.kind);
  EXPECT_EQ(rec.notices[0].outcome, w.expected);
  EXPECT_FALSE(ads.IsShowing());
  EXPECT_FALSE(ads.View().visible);
  // Loading again after the show.
  EXPECT_FALSE(ads.IsReady(w.kind));
  PumpSeconds(ads, 1.6);
  EXPECT_TRUE(ads.IsReady(w.kind));
}

// The rows lie on both sides of each countdown, for example 10.1 s and 9.5 s around the 10 s of
// Rewarded. The extra 0.1 s is six frames, so rounding in the summed frame times cannot decide a
// result. With 0 seconds PumpSeconds runs no frame, and close is pressed straight after Show.
INSTANTIATE_TEST_SUITE_P(Kinds, DesktopAdsWatch,
                         ::testing::Values(Watch{AdKind::Rewarded, 10.1, AdOutcome::Completed},
                                           Watch{AdKind::Rewarded, 9.5, AdOutcome::Skipped},
                                           Watch{AdKind::Rewarded, 0, AdOutcome::Skipped},
                                           Watch{AdKind::RewardedInterstitial, 8.1, AdOutcome::Completed},
                                           Watch{AdKind::RewardedInterstitial, 4, AdOutcome::Skipped},
                                           Watch{AdKind::Interstitial, 5.1, AdOutcome::Completed},
                                           Watch{AdKind::Interstitial, 1, AdOutcome::Skipped}));

TEST(DesktopAds, CountdownAndBoothCardsForTheInterface) {
  DesktopAdsOptions options;
  // With no load time the first Show works right after Initialize, without a frame in between.
  options.loadSeconds = 0;
  options.boothCount = 3;
  DesktopAds ads(options);
  ads.Initialize();
  std::vector<int> booths;
  // Four rounds over three booths show the wrap back to 0. The refused Show in each round must not
  // use up a booth, or the sequence would skip numbers.
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(ads.Show(AdKind::Interstitial));
    EXPECT_FALSE(ads.Show(AdKind::Rewarded));  // one at a time
    booths.push_back(ads.View().booth);
    EXPECT_DOUBLE_EQ(ads.View().secondsLeft, 5.0);
    PumpSeconds(ads, 2);
    // 120 frames of 1/60 s take the countdown from 5 to 3; the tolerance covers rounding in the
    // repeated additions.
    EXPECT_NEAR(ads.View().secondsLeft, 3.0, 1e-9);
    ads.PressClose();
    // The first frame ends the show, and the second leaves room for the next advert to load before
    // the following round asks for it.
    ads.Pump(kFrame);
    ads.Pump(kFrame);
  }
  EXPECT_EQ(booths, (std::vector<int>{0, 1, 2, 0}));
}

TEST(DesktopAds, UnattendedRunsCloseAtTheEnd) {
  DesktopAdsOptions options;
  options.closeAtEnd = true;
  DesktopAds ads(options);
  Recorder rec;
  rec.SubscribeAll(ads);
  ads.Initialize();
  PumpSeconds(ads, 2);
  ASSERT_TRUE(ads.Show(AdKind::Rewarded));
  // PressClose is not called here. The countdown is 10 s, so the service has 12 further frames to
  // close the advert itself and send the notice.
  PumpSeconds(ads, 10.2);
  ASSERT_EQ(rec.notices.size(), 1u);
  EXPECT_EQ(rec.notices[0].outcome, AdOutcome::Completed);
}

TEST(ScriptedAds, ReadinessOutcomeAndFramesComeFromTheScript) {
  ScriptedAds ads;
  Recorder rec;
  rec.SubscribeAll(ads);
  EXPECT_FALSE(ads.IsReady(AdKind::Rewarded));
  ads.Initialize();
  // Scripted adverts are ready from Initialize on, with no load time, so readiness has to be
  // withdrawn to get a refusal.
  ads.SetReady(AdKind::Interstitial, false);
  EXPECT_FALSE(ads.Show(AdKind::Interstitial));
  ads.SetOutcome(AdKind::Rewarded, AdOutcome::Skipped);
  ads.SetShowFrames(3);
  ASSERT_TRUE(ads.Show(AdKind::Rewarded));
  ads.Pump(kFrame);
  ads.Pump(kFrame);
  EXPECT_TRUE(rec.notices.empty());
  // With three show frames the notice arrives on the third pump, and the advert is ready again at
  // once.
  ads.Pump(kFrame);
  ASSERT_EQ(rec.notices.size(), 1u);
  EXPECT_EQ(rec.notices[0].outcome, AdOutcome::Skipped);
  EXPECT_TRUE(ads.IsReady(AdKind::Rewarded));
  ASSERT_TRUE(ads.Show(AdKind::RewardedInterstitial));
  for (int i = 0; i < 3; ++i) ads.Pump(kFrame);
  // The Skipped outcome was set for Rewarded only; another kind still ends as Completed.
  EXPECT_EQ(rec.notices.back().outcome, AdOutcome::Completed);
  // The refused interstitial is missing here, because only shows that started are listed.
  EXPECT_EQ(ads.Shown(), (std::vector<AdKind>{AdKind::Rewarded, AdKind::RewardedInterstitial}));
}

TEST(AdSubscriptions, MatchKindAndOutcomeAndMayEndInsideAHandler) {
  ScriptedAds ads;
  ads.Initialize();
  int completed = 0, skipped = 0, other = 0, second = 0;
  int first = 0;
  // The handler captures first by reference and reads it when it runs, after Subscribe has
  // returned the id. Capturing by value would keep the initial 0 and unsubscribe the wrong number.
  first = ads.Subscribe(AdKind::Rewarded, AdOutcome::Completed, [&](const AdNotice&) {
    ++completed;
    ads.Unsubscribe(first);
  });
  // Registered after the handler that removes itself, so a delivery loop that skips a neighbour on
  // removal would leave this count below 2.
  ads.Subscribe(AdKind::Rewarded, AdOutcome::Completed, [&](const AdNotice&) { ++second; });
  ads.Subscribe(AdKind::Rewarded, AdOutcome::Skipped, [&](const AdNotice&) { ++skipped; });
  ads.Subscribe(AdKind::Interstitial, AdOutcome::Completed, [&](const AdNotice&) { ++other; });
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(ads.Show(AdKind::Rewarded));
    ads.Pump(kFrame);
  }
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(second, 2);
  EXPECT_EQ(skipped, 0);
  EXPECT_EQ(other, 0);
}

}  // namespace
}  // namespace jp
