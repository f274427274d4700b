#pragma once
// The outside services of the current run, set up by the program at start and reached from
// anywhere on the main thread.
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/services/ads.h"
#include "platform/services/analytics.h"
#include "platform/services/app_info.h"
#include "platform/services/rating.h"
#include "platform/services/remote_config.h"

namespace jp {

class DesktopAds;

struct DesktopServicesOptions {
  std::filesystem::path dataDir;             // analytics events file, remote configuration file
  std::filesystem::path assetsDir;           // text resources
  std::optional<std::string> language;       // --lang
  std::optional<std::string> country;        // --country
  std::chrono::seconds wallClockOffset{0};   // --wall-clock-offset
  std::vector<std::string> webAddresses;     // the only addresses that may be opened
  int advertCards = 1;                       // booth cards the house adverts cycle through (the game's)
  bool headless = false;                     // timing in frames: adverts close at their end,
                                             // the dependency check completes at frame 2
};

class Services {
public:
  // The providers for a player at the desktop.
  static void UseDesktop(const DesktopServicesOptions& options);
  // Scripted providers (tests, scripted runs), with their defaults: everything ready and working.
  static void UseScripted();
  // Installs providers one by one (null keeps the current one).
  static void Install(std::unique_ptr<AdService> ads, std::unique_ptr<RatingService> rating,
                      std::unique_ptr<AnalyticsService> analytics, std::unique_ptr<RemoteConfigService> remoteConfig,
                      std::unique_ptr<AppInfo> app);
  // Destroys the providers (joining any worker thread). Safe when none are installed.
  static void Shutdown();
  // Whether providers are installed.
  static bool IsSetUp();

  // The current providers (owned here, valid until Shutdown or the next Use/Install); assert when
  // none are installed.
  static AdService& Ads();
  static RatingService& Rating();
  static AnalyticsService& Analytics();
  static RemoteConfigService& RemoteConfig();
  static AppInfo& App();

  // The desktop advert provider when it is the current one (for drawing house adverts), else null.
  static DesktopAds* HouseAds();

  // Once per frame on the main thread, with the frame's unscaled seconds (1/60 headless): advances
  // every provider and delivers their due notices and completions.
  static void Pump(double unscaledSeconds);

  // Applies one command of a session script to the scripted providers, e.g.
  //   {"ads": {"ready": {"rewarded": false}, "outcome": {"rewarded_interstitial": "skipped"}}}
  //   {"analytics": {"status": "UnavailableMissing"}}  {"remoteConfig": {"fetch": "faulted"}}
  //   {"rating": {"switchedOff": true}}
  //   {"app": {"clock": <nanoseconds since 1970, UTC>}}   the frame clock from that moment (any provider)
  // Returns false with error filled for an unknown command or when the providers are not scripted.
  static bool ApplyScriptCommand(const nlohmann::json& command, std::string& error);
  // Commands for ApplyScriptCommand that make scripted providers answer as the desktop ones would now:
  // the analytics check's status, how a remote configuration fetch ends and what it brings, the rating
  // prompt switched off. Empty when the desktop providers are not the current ones.
  static nlohmann::json DesktopAsScript();
};

}  // namespace jp
