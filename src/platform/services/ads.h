#pragma once
// Advertising: a banner at the bottom, and full-screen adverts of three kinds with readiness,
// show requests and completed/skipped notices. Everything here runs on the main thread; notices
// are sent from Pump, once per frame.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace jp {

enum class AdKind { Interstitial, RewardedInterstitial, Rewarded };
enum class AdOutcome { Completed, Skipped };

// "interstitial", "rewarded_interstitial", "rewarded".
std::string_view AdKindName(AdKind kind);

// What a notice tells its receivers: which advert, how it ended, and where it came from.
struct AdNotice {
  AdKind kind;
  AdOutcome outcome;
  std::string network;
  std::string placement;
};

class AdService {
public:
  using Handler = std::function<void(const AdNotice&)>;
  virtual ~AdService() = default;

  // Starts the service; adverts begin loading.
  virtual void Initialize() = 0;
  virtual bool IsInitialized() const = 0;
  // The banner strip at the bottom of the screen.
  virtual void ShowBanner() = 0;
  virtual void HideBanner() = 0;
  virtual bool IsBannerShown() const = 0;
  // Whether an advert of this kind could be shown now.
  virtual bool IsReady(AdKind kind) const = 0;
  // Shows an advert of this kind; false (and nothing happens) when none is ready or one is showing.
  virtual bool Show(AdKind kind) = 0;
  // Whether a full-screen advert covers the game.
  virtual bool IsShowing() const = 0;
  // Advances loading and showing by one frame of unscaled (real) seconds and sends due notices.
  virtual void Pump(double unscaledSeconds) = 0;

  // Calls handler for every notice of this kind and outcome until Unsubscribe(id); returns id.
  int Subscribe(AdKind kind, AdOutcome outcome, Handler handler);
  // Stops a subscription; safe to call from inside a handler, and for ids already gone.
  void Unsubscribe(int id);

protected:
  // Sends a notice to its subscribers now, in the order they subscribed.
  void Notify(const AdNotice& notice);

private:
  struct Subscription {
    int id;
    AdKind kind;
    AdOutcome outcome;
    Handler handler;
  };
  std::vector<Subscription> subscriptions_;
  int nextId_ = 1;
};

}  // namespace jp
