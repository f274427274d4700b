#pragma once
// Analytics: the runtime's dependency check, whose result arrives on a worker thread, and named
// events with string parameters. Events may be logged from the main thread and from inside the
// check's completion (on the worker), so logging is thread-safe.
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace jp {

enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdateRequired,
  UnavailableUpdating,
  UnavailableOther,
};

// The status as written in logs: "Available", "UnavailableMissing", ...
std::string_view DependencyStatusName(DependencyStatus status);

using EventParameters = std::vector<std::pair<std::string, std::string>>;

struct AnalyticsEvent {
  std::string name;
  EventParameters parameters;
  bool operator==(const AnalyticsEvent&) const = default;
};

class AnalyticsService {
public:
  using CheckDone = std::function<void(DependencyStatus)>;
  virtual ~AnalyticsService();

  // Starts the dependency check; done runs once, on a worker thread. With deliverAfterFrames set
  // (see SetDeliverAfterFrames) it runs during that frame's Pump, which waits for it, so headless
  // runs repeat exactly; otherwise as soon as the check is over. One check at a time.
  void CheckDependencies(CheckDone done);
  // Frames (counted in Pump) after which the check's completion is delivered; -1: free-running.
  void SetDeliverAfterFrames(int frames) { deliverAfterFrames_ = frames; }
  // Once per frame on the main thread: releases a completion whose frame has come, joins the worker.
  void Pump();

  // An event with no parameters.
  void LogEvent(std::string_view name);
  // An event with one string parameter.
  void LogEvent(std::string_view name, std::string_view parameter, std::string_view value);
  // An event with a list of string parameters, in order.
  void LogEvent(std::string_view name, EventParameters parameters);
  // The predefined name of the select-content event.
  static constexpr std::string_view SelectContentEventName() { return "select_content"; }
  // Every event logged through this service so far, in order (a copy: the worker may be adding to it).
  std::vector<AnalyticsEvent> LoggedEvents() const;

protected:
  // Runs on the worker thread: the status the check reports.
  virtual DependencyStatus RunCheck() = 0;
  // Called under the service's lock, from whichever thread logged the event.
  virtual void Record(const AnalyticsEvent& event) = 0;
  // Derived destructors call this first, so the worker never runs into a half-destroyed object;
  // a completion still waiting for its frame is dropped.
  void StopWorker();
  // The lock Record runs under, for derived readers of what Record keeps.
  std::mutex& EventMutex() { return eventMutex_; }

private:
  mutable std::mutex eventMutex_;
  std::vector<AnalyticsEvent> logged_;
  std::mutex checkMutex_;
  std::condition_variable released_;
  bool release_ = false;
  bool cancelled_ = false;  // the service is going away: a waiting completion is dropped
  std::atomic<bool> finished_{false};
  std::thread worker_;
  int deliverAfterFrames_ = -1;
  int framesLeft_ = 0;
  // A build without threads (the browser's) runs the check at once and holds its completion here until
  // the frame that would have released it.
  CheckDone held_;
  DependencyStatus heldStatus_ = DependencyStatus::Available;
};

// Desktop analytics: the check succeeds when the events file can be written; events are appended
// to it as JSON lines: {"event": name, "parameters": {name: value, ...}}.
class DesktopAnalytics final : public AnalyticsService {
public:
  // Events go to dataDir/analytics.jsonl.
  explicit DesktopAnalytics(std::filesystem::path dataDir);
  ~DesktopAnalytics() override;
  // The events file.
  const std::filesystem::path& File() const { return file_; }
  // The status a dependency check would give now, found on this thread.
  DependencyStatus CheckNow() { return RunCheck(); }

protected:
  DependencyStatus RunCheck() override;
  void Record(const AnalyticsEvent& event) override;

private:
  std::filesystem::path file_;
  bool warned_ = false;
};

// Analytics driven by a test or script: the check reports the status set from outside, delivered
// after a number of frames (default 1), and events are kept in memory (and, when a file is given,
// appended to it as the desktop does).
class ScriptedAnalytics final : public AnalyticsService {
public:
  ScriptedAnalytics();
  ~ScriptedAnalytics() override;
  // The status the next check reports (default Available).
  void SetDependencyStatus(DependencyStatus status) { status_ = status; }
  // Every event logged so far, in order (a copy: the worker may be adding to it).
  std::vector<AnalyticsEvent> Events() const { return LoggedEvents(); }
  // Also appends every later event to file as a JSON line (empty: memory only). Set before any event.
  void SetEventsFile(std::filesystem::path file) { file_ = std::move(file); }
  // The thread that ran the last check and its completion (to tell the worker from the main thread).
  std::thread::id CheckThread() const;

protected:
  DependencyStatus RunCheck() override;
  void Record(const AnalyticsEvent& event) override;

private:
  std::atomic<DependencyStatus> status_{DependencyStatus::Available};
  std::filesystem::path file_;
  bool warned_ = false;
  mutable std::mutex threadMutex_;
  std::thread::id checkThread_;
};

}  // namespace jp
