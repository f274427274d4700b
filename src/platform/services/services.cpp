/*
 * Keeps the current run's five service providers in one file-level set and gives the rest of the
 * program access to them. UseDesktop and UseScripted clear the set and fill it again through
 * Install, after which the accessors hand out references and Pump drives the providers frame by
 * frame. ApplyScriptCommand steers scripted providers by JSON. DesktopAsScript goes the other way:
 * it asks desktop providers for their present answers and writes them as commands of that same
 * form.
 */
#include "platform/services/services.h"

#include "platform/core/debug.h"
#include "platform/services/desktop_ads.h"
#include "platform/services/scripted_ads.h"

namespace jp {
namespace {

// Assigning a fresh set over this one destroys the old providers in the order declared here,
// adverts first and app last. At program exit the order is reversed.
struct Providers {
  std::unique_ptr<AdService> ads;
  std::unique_ptr<RatingService> rating;
  std::unique_ptr<AnalyticsService> analytics;
  std::unique_ptr<RemoteConfigService> remoteConfig;
  std::unique_ptr<AppInfo> app;
};
// There is no lock around this, so access must stay on the main thread.
Providers g;

// The reference points into the slot's provider, so it dangles once that slot is replaced or
// cleared. Fetch it anew instead of storing it.
template <class T>
T& Get(const std::unique_ptr<T>& p) {
  JP_ASSERT(p, "outside services used before Services::UseDesktop, UseScripted or Install");
  return *p;
}

// Compares with AdKindName itself, so scripts use exactly the spelling it returns. A new kind must
// be added to this list to be found.
std::optional<AdKind> KindNamed(const std::string& name) {
  for (AdKind k : {AdKind::Interstitial, AdKind::RewardedInterstitial, AdKind::Rewarded})
    if (AdKindName(k) == name) return k;
  return std::nullopt;
}

// Counts from 0 up to UnavailableOther, which relies on the statuses being numbered without gaps
// and on that one being last.
std::optional<DependencyStatus> StatusNamed(const std::string& name) {
  for (int i = 0; i <= int(DependencyStatus::UnavailableOther); ++i)
    if (DependencyStatusName(DependencyStatus(i)) == name) return DependencyStatus(i);
  return std::nullopt;
}

std::optional<TaskStatus> TaskNamed(const std::string& name) {
  for (TaskStatus t : {TaskStatus::Completed, TaskStatus::Cancelled, TaskStatus::Faulted})
    if (TaskStatusName(t) == name) return t;
  return std::nullopt;
}

// Settings take effect as they are read. When a later one is rejected, the earlier ones stay in
// force although the result is false.
bool ApplyAds(const nlohmann::json& cmd, std::string& error) {
  auto* ads = dynamic_cast<ScriptedAds*>(g.ads.get());
  // The comma form sets error first and then returns false; the same idiom serves the other
  // failures here.
  if (!ads) return error = "the advert provider is not scripted", false;
  for (const auto& [field, value] : cmd.items()) {
    // A showFrames that is not a whole number of at least 1 falls through to the next check and is
    // refused there.
    if (field == "showFrames" && value.is_number_integer() && value.get<int>() >= 1) {
      ads->SetShowFrames(value.get<int>());
      continue;
    }
    if ((field != "ready" && field != "outcome") || !value.is_object())
      return error = "unknown advert setting '" + field + "'", false;
    for (const auto& [kindName, v] : value.items()) {
      const auto kind = KindNamed(kindName);
      if (!kind) return error = "unknown advert kind '" + kindName + "'", false;
      if (field == "ready" && v.is_boolean()) {
        ads->SetReady(*kind, v.get<bool>());
      } else if (field == "outcome" && v.is_string() && (v == "completed" || v == "skipped")) {
        ads->SetOutcome(*kind, v == "completed" ? AdOutcome::Completed : AdOutcome::Skipped);
      } else {
        return error = "bad value for advert " + field + " of '" + kindName + "'", false;
      }
    }
  }
  return true;
}

}  // namespace

// A replaced provider is destroyed right at its assignment, while the slots passed as null keep
// theirs.
void Services::Install(std::unique_ptr<AdService> ads, std::unique_ptr<RatingService> rating,
                       std::unique_ptr<AnalyticsService> analytics, std::unique_ptr<RemoteConfigService> remoteConfig,
                       std::unique_ptr<AppInfo> app) {
  if (ads) g.ads = std::move(ads);
  if (rating) g.rating = std::move(rating);
  if (analytics) g.analytics = std::move(analytics);
  if (remoteConfig) g.remoteConfig = std::move(remoteConfig);
  if (app) g.app = std::move(app);
}

// The old providers go first, so they are never alive beside their successors. Analytics and app
// are built as their concrete types because their setters are called before Install takes them as
// base pointers.
void Services::UseDesktop(const DesktopServicesOptions& options) {
  Shutdown();
  DesktopAdsOptions adOptions;
  adOptions.closeAtEnd = options.headless;
  adOptions.boothCount = options.advertCards;
  auto analytics = std::make_unique<DesktopAnalytics>(options.dataDir);
  if (options.headless) analytics->SetDeliverAfterFrames(2);
  DesktopAppOptions appOptions;
  appOptions.assetsDir = options.assetsDir;
  appOptions.language = options.language;
  appOptions.country = options.country;
  auto app = std::make_unique<DesktopAppInfo>(appOptions);
  app->SetAllowedAddresses(options.webAddresses);
  app->SetWallClockOffset(options.wallClockOffset);
  Install(std::make_unique<DesktopAds>(adOptions), std::make_unique<DesktopRating>(), std::move(analytics),
          std::make_unique<DesktopRemoteConfig>(options.dataDir), std::move(app));
}

void Services::UseScripted() {
  Shutdown();
  Install(std::make_unique<ScriptedAds>(), std::make_unique<ScriptedRating>(), std::make_unique<ScriptedAnalytics>(),
          std::make_unique<ScriptedRemoteConfig>(), std::make_unique<ScriptedAppInfo>());
}

void Services::Shutdown() { g = Providers{}; }

// True only with all five present. ServicesPump relies on this before it asks for Ads().
bool Services::IsSetUp() { return g.ads && g.rating && g.analytics && g.remoteConfig && g.app; }

AdService& Services::Ads() { return Get(g.ads); }
RatingService& Services::Rating() { return Get(g.rating); }
AnalyticsService& Services::Analytics() { return Get(g.analytics); }
RemoteConfigService& Services::RemoteConfig() { return Get(g.remoteConfig); }
AppInfo& Services::App() { return Get(g.app); }

// Also null when no advert provider is installed, since the cast of a null pointer gives null.
DesktopAds* Services::HouseAds() { return dynamic_cast<DesktopAds*>(g.ads.get()); }

// The app's frame clock moves first, so it already stands at this frame when the other providers
// deliver. Each slot is tested by itself, which lets a partly installed set be pumped.
void Services::Pump(double unscaledSeconds) {
  if (g.app) {
    g.app->AdvanceFrameClock(unscaledSeconds);
    g.app->Pump(unscaledSeconds);
  }
  if (g.ads) g.ads->Pump(unscaledSeconds);
  if (g.analytics) g.analytics->Pump();
  if (g.remoteConfig) g.remoteConfig->Pump(unscaledSeconds);
}

nlohmann::json Services::DesktopAsScript() {
  nlohmann::json out = nlohmann::json::array();
  auto* analytics = dynamic_cast<DesktopAnalytics*>(g.analytics.get());
  auto* config = dynamic_cast<DesktopRemoteConfig*>(g.remoteConfig.get());
  if (!analytics || !config || !g.rating) return out;
  out.push_back({{"analytics", {{"status", std::string(DependencyStatusName(analytics->CheckNow()))}}}});
  // FetchNow goes straight to DoFetch, so the result is here at once instead of arriving through a
  // later Pump.
  auto [status, values] = config->FetchNow();
  nlohmann::json fetch = {{"fetch", std::string(TaskStatusName(status))}};
  // Without a completed fetch the command carries no values, and replaying it leaves the scripted
  // ones as they were.
  if (status == TaskStatus::Completed) fetch["values"] = values;
  out.push_back({{"remoteConfig", fetch}});
  out.push_back({{"rating", {{"switchedOff", g.rating->IsPromptSwitchedOff()}}}});
  return out;
}

// Exactly one key is required, so begin() is the whole command. On success error is left
// untouched.
bool Services::ApplyScriptCommand(const nlohmann::json& command, std::string& error) {
  if (!command.is_object() || command.size() != 1) return error = "a service command is an object of one service", false;
  const std::string service = command.begin().key();
  const nlohmann::json& cmd = command.begin().value();
  if (service == "ads") return ApplyAds(cmd, error);
  if (service == "rating") {
    auto* rating = dynamic_cast<ScriptedRating*>(g.rating.get());
    if (!rating) return error = "the rating provider is not scripted", false;
    if (!cmd.is_object() || !cmd.contains("switchedOff") || !cmd["switchedOff"].is_boolean())
      return error = "rating takes {\"switchedOff\": true|false}", false;
    rating->SetSwitchedOff(cmd["switchedOff"].get<bool>());
    return true;
  }
  if (service == "analytics") {
    auto* analytics = dynamic_cast<ScriptedAnalytics*>(g.analytics.get());
    if (!analytics) return error = "the analytics provider is not scripted", false;
    // A missing field, a non-string and an unknown name all end as nullopt and share one message.
    const auto status = cmd.is_object() && cmd.contains("status") && cmd["status"].is_string()
                            ? StatusNamed(cmd["status"].get<std::string>())
                            : std::nullopt;
    if (!status) return error = "analytics takes {\"status\": \"Available\"|\"Unavailable...\"}", false;
    analytics->SetDependencyStatus(*status);
    return true;
  }
  if (service == "remoteConfig") {
    auto* config = dynamic_cast<ScriptedRemoteConfig*>(g.remoteConfig.get());
    if (!config) return error = "the remote configuration provider is not scripted", false;
    if (!cmd.is_object()) return error = "remoteConfig takes an object", false;
    for (const auto& [field, value] : cmd.items()) {
      if (field == "fetch" && value.is_string() && TaskNamed(value.get<std::string>())) {
        config->SetFetchOutcome(*TaskNamed(value.get<std::string>()));
      } else if (field == "values" && value.is_object()) {
        std::map<std::string, std::string> values;
        // Configuration values are strings, so other JSON is stored as its text: 3 becomes "3" and
        // true becomes "true".
        for (const auto& [k, v] : value.items()) values[k] = v.is_string() ? v.get<std::string>() : v.dump();
        config->SetFetchedValues(std::move(values));
      } else {
        return error = "unknown remote configuration setting '" + field + "'", false;
      }
    }
    return true;
  }
  if (service == "app") {
    // Any provider: a recorded session re-sets its frame clock when the wall clock ran away from it.
    if (!g.app) return error = "no app provider is installed", false;
    // Times are added to the clock: one past 2100 would overflow them.
    constexpr long long kLatestClock = 4102444800LL * 1000000000LL;
    // The type is checked before the number is read. An unsigned value too big for long long turns
    // negative in the conversion and fails the lower bound.
    if (!cmd.is_object() || cmd.size() != 1 || !cmd.contains("clock") || !cmd["clock"].is_number_integer() ||
        cmd["clock"].get<long long>() < 0 || cmd["clock"].get<long long>() > kLatestClock)
      return error = "app takes {\"clock\": nanoseconds since 1970 (UTC), before 2100}", false;
    // The clock's own tick may be coarser than a nanosecond, hence the explicit cast, which drops
    // the remainder.
    g.app->SetFrameClock(std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::nanoseconds(cmd["clock"].get<long long>()))));
    return true;
  }
  error = "unknown service '" + service + "'";
  return false;
}

}  // namespace jp
