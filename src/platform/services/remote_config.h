#pragma once
// Remote configuration: string values by key with built-in defaults, fetched and then activated.
// Completions are delivered from Pump on the main loop, a fixed number of frames after the request.
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace jp {

enum class TaskStatus { Completed, Cancelled, Faulted };

// "completed", "cancelled", "faulted".
std::string_view TaskStatusName(TaskStatus status);

using ConfigValues = std::vector<std::pair<std::string, std::string>>;

class RemoteConfigService {
public:
  using Done = std::function<void(TaskStatus)>;
  virtual ~RemoteConfigService() = default;

  // Sets the values used for keys never fetched and activated; done (optional) when set.
  void SetDefaults(const ConfigValues& defaults, Done done = {});
  // Fetches the current values; with a fetch less than cacheExpiration old (in Pump seconds) the
  // cached values are kept and no fetch is made. Zero always fetches.
  void Fetch(std::chrono::seconds cacheExpiration, Done done = {});
  // Makes the last fetched values the active ones; done (optional) when done.
  void Activate(Done done = {});
  // The active value of key, else its default, else nullopt.
  std::optional<std::string> GetValue(std::string_view key) const;
  // Once per frame: advances the clock by unscaled seconds and delivers due completions, in the
  // order requested; completions requested from inside one are delivered in a later frame.
  void Pump(double unscaledSeconds);
  // Frames from a request to its completion (default 1: the next Pump), at least 1.
  void SetCompletionFrames(int frames);

protected:
  struct FetchResult {
    TaskStatus status;
    std::map<std::string, std::string> values;  // when completed
  };
  // Fetches from the source (called at the request; the result is delivered later).
  virtual FetchResult DoFetch() = 0;

private:
  void Later(std::function<void()> work);

  struct Pending {
    int framesLeft;
    std::function<void()> work;
  };
  std::deque<Pending> pending_;
  int completionFrames_ = 1;
  double clock_ = 0;
  std::optional<double> lastFetch_;
  std::map<std::string, std::string, std::less<>> defaults_, fetched_, active_;
};

// Desktop: a fetch reads dataDir/remote_config.json (an object of key to value) when it exists and
// faults otherwise.
class DesktopRemoteConfig final : public RemoteConfigService {
public:
  explicit DesktopRemoteConfig(std::filesystem::path dataDir);
  // The file a fetch reads.
  const std::filesystem::path& File() const { return file_; }
  // How a fetch would end now, and the values it would bring when completed.
  std::pair<TaskStatus, std::map<std::string, std::string>> FetchNow() {
    FetchResult r = DoFetch();
    return {r.status, std::move(r.values)};
  }

protected:
  FetchResult DoFetch() override;

private:
  std::filesystem::path file_;
};

// Driven by a test or script: the outcome and values of fetches are set from outside, and every
// call is recorded.
class ScriptedRemoteConfig final : public RemoteConfigService {
public:
  // How fetches end (default completed) and what a completed fetch brings (default nothing).
  void SetFetchOutcome(TaskStatus status) { outcome_ = status; }
  void SetFetchedValues(std::map<std::string, std::string> values) { values_ = std::move(values); }
  // How many fetches reached the source.
  int FetchCount() const { return fetches_; }

protected:
  FetchResult DoFetch() override;

private:
  TaskStatus outcome_ = TaskStatus::Completed;
  std::map<std::string, std::string> values_;
  int fetches_ = 0;
};

}  // namespace jp
