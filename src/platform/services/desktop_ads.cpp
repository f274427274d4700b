/*
 * Keeps the state of the house adverts, moved on by Pump. While nothing shows, the load timers of
 * all kinds run down; Show then fills the view, whose countdown runs until a close restarts that
 * kind's timer and reports the outcome.
 */
#include "platform/services/desktop_ads.h"

#include <algorithm>

#include "platform/core/debug.h"

namespace jp {

DesktopAds::DesktopAds(DesktopAdsOptions options) : options_(options) {
  JP_ASSERT(options_.boothCount > 0, "house adverts need at least one booth card");
  loadLeft_.fill(options_.loadSeconds);
}

void DesktopAds::Initialize() { initialized_ = true; }

bool DesktopAds::IsReady(AdKind kind) const { return initialized_ && !view_.visible && loadLeft_[Index(kind)] <= 0; }

double DesktopAds::Duration(AdKind kind) const {
  switch (kind) {
    case AdKind::Interstitial: return options_.interstitialSeconds;
    case AdKind::RewardedInterstitial: return options_.rewardedInterstitialSeconds;
    case AdKind::Rewarded: return options_.rewardedSeconds;
  }
  return 0;
}

bool DesktopAds::Show(AdKind kind) {
  if (!IsReady(kind)) return false;
  view_ = HouseAdvert{true, kind, nextBooth_, Duration(kind), Duration(kind) <= 0};
  // With three booths the cards go 0, 1, 2, 0; only a successful Show moves on.
  nextBooth_ = (nextBooth_ + 1) % options_.boothCount;
  closePressed_ = false;
  return true;
}

void DesktopAds::PressClose() {
  if (view_.visible) closePressed_ = true;
}

void DesktopAds::Pump(double unscaledSeconds) {
  if (!initialized_) return;
  if (view_.visible) {
    // Tested before the countdown moves, so an advert that reaches its end in this Pump closes in
    // a later one at the earliest.
    if (closePressed_ || (options_.closeAtEnd && view_.watchedToEnd)) {
      const AdKind kind = view_.kind;
      const AdOutcome outcome = view_.watchedToEnd ? AdOutcome::Completed : AdOutcome::Skipped;
      // Cleared before Notify, so whatever that call runs already finds no advert showing.
      view_ = HouseAdvert{};
      closePressed_ = false;
      loadLeft_[Index(kind)] = options_.loadSeconds;
      Notify({kind, outcome, "house", std::string(AdKindName(kind))});
      return;
    }
    view_.secondsLeft = std::max(0.0, view_.secondsLeft - unscaledSeconds);
    view_.watchedToEnd = view_.secondsLeft <= 0;
    return;
  }
  for (double& left : loadLeft_) left -= unscaledSeconds;
}

}  // namespace jp
