#pragma once
// Desktop adverts: our own full-screen "house adverts" (a card for one of the booths with a
// countdown and a close button) and a banner strip. This is only the state; the interface layer
// draws View() and calls PressClose() when the player presses the close button.
#include <array>

#include "platform/services/ads.h"

namespace jp {

struct DesktopAdsOptions {
  double loadSeconds = 1.5;                 // from initialisation or the end of a show to ready
  double interstitialSeconds = 5.0;         // countdown of each kind
  double rewardedInterstitialSeconds = 8.0;
  double rewardedSeconds = 10.0;
  int boothCount = 1;                       // cards cycle through booths 0 .. boothCount-1 (the game's count)
  bool closeAtEnd = false;                  // close by itself when the countdown ends (unattended runs)
};

// What the interface draws while an advert shows.
struct HouseAdvert {
  bool visible = false;
  AdKind kind = AdKind::Interstitial;
  int booth = 0;             // the booth whose card is shown
  double secondsLeft = 0.0;  // countdown, 0 once watched to the end
  bool watchedToEnd = false; // closing now completes the advert (otherwise it is skipped)
};

class DesktopAds final : public AdService {
public:
  explicit DesktopAds(DesktopAdsOptions options = {});

  void Initialize() override;
  bool IsInitialized() const override { return initialized_; }
  void ShowBanner() override { bannerWanted_ = true; }
  void HideBanner() override { bannerWanted_ = false; }
  bool IsBannerShown() const override { return initialized_ && bannerWanted_; }
  bool IsReady(AdKind kind) const override;
  bool Show(AdKind kind) override;
  bool IsShowing() const override { return view_.visible; }
  void Pump(double unscaledSeconds) override;

  // The advert on screen, if any (valid until the next call on this object).
  const HouseAdvert& View() const { return view_; }
  // The player pressed the close button: the advert closes at the next Pump, completed only when
  // watched to its end.
  void PressClose();

private:
  static int Index(AdKind kind) { return static_cast<int>(kind); }
  double Duration(AdKind kind) const;

  DesktopAdsOptions options_;
  bool initialized_ = false;
  bool bannerWanted_ = false;
  std::array<double, 3> loadLeft_{};  // seconds until ready; <= 0 is ready
  HouseAdvert view_;
  bool closePressed_ = false;
  int nextBooth_ = 0;
};

}  // namespace jp
