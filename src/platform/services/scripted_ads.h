#pragma once
// Adverts driven by a test or a session script: readiness and outcome are set from outside, and
// a shown advert lasts a whole number of frames, so runs are repeatable.
#include <array>
#include <vector>

#include "platform/services/ads.h"

namespace jp {

class ScriptedAds final : public AdService {
public:
  void Initialize() override { initialized_ = true; }
  bool IsInitialized() const override { return initialized_; }
  void ShowBanner() override { banner_ = true; }
  void HideBanner() override { banner_ = false; }
  bool IsBannerShown() const override { return initialized_ && banner_; }
  bool IsReady(AdKind kind) const override;
  bool Show(AdKind kind) override;
  bool IsShowing() const override { return showing_; }
  void Pump(double unscaledSeconds) override;

  // Whether adverts of this kind are ready (default: all ready); stays so after a show.
  void SetReady(AdKind kind, bool ready) { ready_[Index(kind)] = ready; }
  // How adverts of this kind end (default: completed).
  void SetOutcome(AdKind kind, AdOutcome outcome) { outcome_[Index(kind)] = outcome; }
  // Frames an advert stays on screen before its notice (default 1: the next frame), at least 1.
  void SetShowFrames(int frames);
  // Every advert shown so far, in order.
  const std::vector<AdKind>& Shown() const { return shown_; }

private:
  static int Index(AdKind kind) { return static_cast<int>(kind); }
  bool initialized_ = false;
  bool banner_ = false;
  std::array<bool, 3> ready_{true, true, true};
  std::array<AdOutcome, 3> outcome_{AdOutcome::Completed, AdOutcome::Completed, AdOutcome::Completed};
  int showFrames_ = 1;
  bool showing_ = false;
  AdKind current_ = AdKind::Interstitial;
  int framesLeft_ = 0;
  std::vector<AdKind> shown_;
};

}  // namespace jp
