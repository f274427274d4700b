/*
 * Records analytics events and runs a dependency check whose result is delivered after a set
 * number of Pump calls, or at once if that number is negative. The check runs on worker_, which
 * then waits on released_ until Pump or StopWorker sets release_; checkMutex_ guards release_ and
 * cancelled_. In Emscripten builds there is no thread: the result waits beside held_ and Pump
 * calls the completion itself. Events are stored and written under eventMutex_.
 */
#include "platform/services/analytics.h"

#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/core/debug.h"

namespace jp {
namespace {

// One event as one JSON line: {"event": name, "parameters": {name: value, ...}}; false when not written.
bool AppendJsonLine(const std::filesystem::path& file, const AnalyticsEvent& event) {
  // ordered_json keeps insertion order, so "event" comes first and the parameters follow the order
  // of their container.
  nlohmann::ordered_json params = nlohmann::ordered_json::object();
  for (const auto& [k, v] : event.parameters) params[k] = v;
  const nlohmann::ordered_json line = {{"event", event.name}, {"parameters", params}};
  std::ofstream out(file, std::ios::app);
  // Invalid UTF-8 is replaced, where dump would otherwise throw.
  out << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
  // Flushed before the test, so that a failed write shows in the stream's state.
  out.flush();
  return bool(out);
}

}  // namespace

std::string_view DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdateRequired: return "UnavailableUpdateRequired";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  return "UnavailableOther";
}

AnalyticsService::~AnalyticsService() {
  // The worker calls the virtual RunCheck, so it has to end while the derived object is still
  // whole; here it is too late.
  JP_ASSERT(!worker_.joinable(), "an analytics provider must call StopWorker in its destructor");
}

void AnalyticsService::StopWorker() {
  held_ = nullptr;
  if (!worker_.joinable()) return;
  {
    std::lock_guard lock(checkMutex_);
    // A check that is still waiting is cancelled and its completion does not run. One already
    // released is left to finish, and the join waits for it.
    cancelled_ = !release_;
    release_ = true;
  }
  released_.notify_all();
  worker_.join();
}

void AnalyticsService::CheckDependencies(CheckDone done) {
  JP_ASSERT(done, "the dependency check needs a completion");
#ifdef __EMSCRIPTEN__
  // Threads in a page need cross-origin isolation, which a plain web server does not give.
  JP_ASSERT(!held_, "one dependency check at a time");
  // Runs on the calling thread straight away; only the delivery waits for Pump.
  heldStatus_ = RunCheck();
  held_ = std::move(done);
  framesLeft_ = deliverAfterFrames_;
  return;
#endif
  if (worker_.joinable()) {
    // A thread cannot join itself, which the join below would attempt.
    JP_ASSERT(std::this_thread::get_id() != worker_.get_id(), "a dependency check started from its own completion");
    bool released = false;
    {
      std::lock_guard lock(checkMutex_);
      released = release_;
    }
    JP_ASSERT(released, "one dependency check at a time");
    worker_.join();  // the previous check has delivered, or is delivering, its completion
  }
  {
    std::lock_guard lock(checkMutex_);
    // A negative delay releases the worker from the start, so it delivers as soon as RunCheck
    // returns.
    release_ = deliverAfterFrames_ < 0;
    cancelled_ = false;
  }
  finished_ = false;
  framesLeft_ = deliverAfterFrames_;
  worker_ = std::thread([this, done = std::move(done)] {
    const DependencyStatus status = RunCheck();
    {
      std::unique_lock lock(checkMutex_);
      // The predicate also covers a release that came before the wait began, so that notification
      // is not lost.
      released_.wait(lock, [this] { return release_; });
      if (cancelled_) return;
    }
    // Runs on the worker thread, with checkMutex_ already unlocked.
    done(status);
    finished_ = true;
  });
}

void AnalyticsService::Pump() {
  if (held_ && (deliverAfterFrames_ < 0 || --framesLeft_ <= 0)) {
    // Moved out and cleared before the call, so the completion can start another check.
    CheckDone done = std::move(held_);
    held_ = nullptr;
    done(heldStatus_);
    finished_ = true;
    return;
  }
  if (!worker_.joinable()) return;
  bool release = false;
  {
    std::lock_guard lock(checkMutex_);
    // A delay of 0 or 1 releases on the first Pump, a delay of 2 on the second.
    if (!release_ && --framesLeft_ <= 0) release_ = release = true;
  }
  if (release) {
    released_.notify_all();
    worker_.join();  // the completion has run when this frame goes on
  } else if (finished_) {
    // Reached with a negative delay: the worker has delivered by itself and only needs joining.
    worker_.join();
  }
}

void AnalyticsService::LogEvent(std::string_view name) { LogEvent(name, EventParameters{}); }

void AnalyticsService::LogEvent(std::string_view name, std::string_view parameter, std::string_view value) {
  LogEvent(name, EventParameters{{std::string(parameter), std::string(value)}});
}

void AnalyticsService::LogEvent(std::string_view name, EventParameters parameters) {
  JP_ASSERT(!name.empty(), "an analytics event needs a name");
  // Held during Record as well, so events are written one at a time, in the order of logged_.
  std::lock_guard lock(eventMutex_);
  logged_.push_back(AnalyticsEvent{std::string(name), std::move(parameters)});
  Record(logged_.back());
}

std::vector<AnalyticsEvent> AnalyticsService::LoggedEvents() const {
  std::lock_guard lock(eventMutex_);
  return logged_;
}

// --- desktop ---

DesktopAnalytics::DesktopAnalytics(std::filesystem::path dataDir) : file_(std::move(dataDir) / "analytics.jsonl") {}

DesktopAnalytics::~DesktopAnalytics() { StopWorker(); }

DependencyStatus DesktopAnalytics::RunCheck() {
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  // Append mode creates a missing file and leaves earlier events alone. The folder error in ec is
  // not looked at, because this open fails too if the folder is missing.
  std::ofstream out(file_, std::ios::app);
  if (out) return DependencyStatus::Available;
  Debug::LogWarning("Analytics events cannot be written to " + file_.string());
  return DependencyStatus::UnavailablePermission;
}

void DesktopAnalytics::Record(const AnalyticsEvent& event) {
  if (!AppendJsonLine(file_, event) && !warned_) {
    warned_ = true;
    Debug::LogWarning("Analytics events cannot be written to " + file_.string());
  }
}

// --- scripted ---

ScriptedAnalytics::ScriptedAnalytics() { SetDeliverAfterFrames(1); }

ScriptedAnalytics::~ScriptedAnalytics() { StopWorker(); }

DependencyStatus ScriptedAnalytics::RunCheck() {
  // Covers both members, since CheckThread may read the id from another thread while the check
  // runs.
  std::lock_guard lock(threadMutex_);
  checkThread_ = std::this_thread::get_id();
  return status_;
}

void ScriptedAnalytics::Record(const AnalyticsEvent& event) {
  // Without a file, events are kept only in logged_.
  if (file_.empty()) return;
  if (!AppendJsonLine(file_, event) && !warned_) {
    warned_ = true;
    Debug::LogWarning("Analytics events cannot be written to " + file_.string());
  }
}

std::thread::id ScriptedAnalytics::CheckThread() const {
  std::lock_guard lock(threadMutex_);
  return checkThread_;
}

}  // namespace jp
