/*
 * Keeps configuration values in three layers: defaults, fetched and active. Fetch fills the
 * fetched layer at once, but GetValue does not see it until an Activate has been delivered.
 * Completions go through Later into one queue, which Pump empties in order, so callers must keep
 * pumping to get their answers.
 */
#include "platform/services/remote_config.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/core/debug.h"
#include "platform/core/json_text.h"

namespace jp {

std::string_view TaskStatusName(TaskStatus status) {
  switch (status) {
    case TaskStatus::Completed: return "completed";
    case TaskStatus::Cancelled: return "cancelled";
    case TaskStatus::Faulted: return "faulted";
  }
  return "faulted";
}

void RemoteConfigService::Later(std::function<void()> work) {
  pending_.push_back({completionFrames_, std::move(work)});
}

void RemoteConfigService::SetCompletionFrames(int frames) {
  // Pump counts down before it checks, so 1 means the very next Pump. Requests already queued keep
  // their old count.
  JP_ASSERT(frames >= 1, "remote configuration completes at the earliest in the next frame");
  completionFrames_ = frames;
}

void RemoteConfigService::SetDefaults(const ConfigValues& defaults, Done done) {
  defaults_.clear();
  for (const auto& [k, v] : defaults) defaults_.insert_or_assign(k, v);
  if (done) Later([done] { done(TaskStatus::Completed); });
}

void RemoteConfigService::Fetch(std::chrono::seconds cacheExpiration, Done done) {
  JP_ASSERT(cacheExpiration.count() >= 0, "a cache expiration is never negative");
  TaskStatus status = TaskStatus::Completed;
  // With an expiration of 3600 and a success at clock 100, a call at 500 reuses the values and
  // reports Completed, while one at 3700 fetches again. A failed fetch leaves both the values and
  // lastFetch_ as they were.
  if (!lastFetch_ || cacheExpiration.count() == 0 || clock_ - *lastFetch_ >= double(cacheExpiration.count())) {
    FetchResult result = DoFetch();
    status = result.status;
    if (status == TaskStatus::Completed) {
      fetched_ = {result.values.begin(), result.values.end()};
      lastFetch_ = clock_;
    }
  }
  Later([done, status] {
    if (done) done(status);
  });
}

void RemoteConfigService::Activate(Done done) {
  Later([this, done] {
    // Copied at delivery, so a Fetch made after Activate but before that frame is included.
    active_ = fetched_;
    if (done) done(TaskStatus::Completed);
  });
}

std::optional<std::string> RemoteConfigService::GetValue(std::string_view key) const {
  if (auto it = active_.find(key); it != active_.end()) return it->second;
  if (auto it = defaults_.find(key); it != defaults_.end()) return it->second;
  return std::nullopt;
}

void RemoteConfigService::Pump(double unscaledSeconds) {
  clock_ += unscaledSeconds;
  const size_t due = pending_.size();  // those added while delivering wait for a later frame
  for (size_t i = 0; i < due; ++i) pending_[i].framesLeft--;
  for (size_t i = 0; i < due && !pending_.empty();) {
    // A request due now still waits behind an older one that is not.
    if (pending_.front().framesLeft > 0) break;  // requests keep their order
    // Moved out and removed before it runs, because the work may itself queue requests or pump.
    auto work = std::move(pending_.front().work);
    pending_.pop_front();
    ++i;
    work();
  }
}

// --- desktop ---

DesktopRemoteConfig::DesktopRemoteConfig(std::filesystem::path dataDir)
    : file_(std::move(dataDir) / "remote_config.json") {}

RemoteConfigService::FetchResult DesktopRemoteConfig::DoFetch() {
  std::string text, error;
  if (!ReadWholeFile(file_.string(), text)) return {TaskStatus::Faulted, {}};
  nlohmann::json doc;
  if (!ParseJsonText(text, "Remote configuration " + file_.string(), doc, error)) {
    Debug::LogWarning(error);
    return {TaskStatus::Faulted, {}};
  }
  if (!doc.is_object()) {
    Debug::LogWarning("Remote configuration " + file_.string() + " is not a JSON object");
    return {TaskStatus::Faulted, {}};
  }
  std::map<std::string, std::string> values;
  // Strings lose their quotes, and other values become JSON text: true gives "true".
  for (const auto& [key, value] : doc.items()) values[key] = value.is_string() ? value.get<std::string>() : value.dump();
  return {TaskStatus::Completed, std::move(values)};
}

// --- scripted ---

RemoteConfigService::FetchResult ScriptedRemoteConfig::DoFetch() {
  ++fetches_;
  // Values set for a failing outcome are withheld.
  return {outcome_, outcome_ == TaskStatus::Completed ? values_ : std::map<std::string, std::string>{}};
}

}  // namespace jp
