#include "app/session_script.h"

#include <algorithm>
#include <chrono>

#include "platform/core/debug.h"
#include "platform/core/json_text.h"
#include "platform/core/time.h"
#include "platform/input/scripted_input.h"
#include "platform/services/services.h"

namespace jp {
using nlohmann::json;

namespace {

// Session-script commands for the scripted outside services ({"at": 2, "services": {...}}), applied at
// the start of the frame whose real time has reached them.
class ServiceScript : public Module {
public:
  explicit ServiceScript(std::vector<std::pair<double, json>> commands) : commands_(std::move(commands)) {}
  void PollInput() override {
    while (next_ < commands_.size() && commands_[next_].first <= Time::unscaledTimeAsDouble() + 1e-9) {
      std::string error;
      if (!Services::ApplyScriptCommand(commands_[next_].second, error)) Debug::LogError("script: " + error);
      if (auto* rec = Engine::Get().GetModule<SessionRecorder>())
        rec->AddEvent({{"at", commands_[next_].first}, {"services", commands_[next_].second}});
      ++next_;
    }
  }

private:
  std::vector<std::pair<double, json>> commands_;
  size_t next_ = 0;
};

// While a session is recorded the game reads the frame clock (AppInfo::SetFrameClock), which a replay
// reads too. Should the wall clock run away from it by more than a second (the computer slept, a frame
// was cut to 1/3 s), the frame clock is set to it again and the file notes when.
class RecordedClock : public Module {
public:
  explicit RecordedClock(SessionRecorder& recorder) : recorder_(recorder) {}
  void PollInput() override {
    if (!Services::IsSetUp()) return;
    AppInfo& app = Services::App();
    const auto wall = app.WallNow();
    if (std::chrono::abs(wall - app.UtcNow()) <= std::chrono::seconds(1)) return;
    const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wall.time_since_epoch()).count();
    const json command = {{"app", {{"clock", ns}}}};
    std::string error;
    if (Services::ApplyScriptCommand(command, error)) recorder_.AddEvent({{"at", Time::unscaledTimeAsDouble()}, {"services", command}});
  }

private:
  SessionRecorder& recorder_;
};

}  // namespace

bool LoadScript(Engine& engine, const std::string& file, std::string& error) {
  std::string text;
  if (!ReadWholeFile(file, text)) {
    error = "--script: cannot open " + file;
    return false;
  }
  json script;
  if (!ParseJsonText(text, "--script " + file, script, error)) return false;
  return AddScript(engine, script, "--script " + file, true, error);
}

bool AddScript(Engine& engine, const json& script, const std::string& where, bool followScreen, std::string& error) {
  const std::string& file = where;
  if (!script.is_array()) {
    error = file + ": a script is a JSON list of events";
    return false;
  }
  json input = json::array();
  std::vector<std::pair<double, json>> services;
  for (size_t i = 0; i < script.size(); ++i) {
    const json& e = script[i];
    if (e.is_object() && e.contains("services")) {
      if (!e.contains("at") || !e["at"].is_number() || e["at"].get<double>() < 0) {
        error = file + ": event " + std::to_string(i) + ": \"at\" must be seconds (0 or more)";
        return false;
      }
      services.push_back({e["at"].get<double>(), e["services"]});
    } else {
      input.push_back(e);
    }
  }
  std::stable_sort(services.begin(), services.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::vector<ScriptEvent> events;
  if (!ParseScript(input, events, error)) {
    error = file + ": " + error;
    return false;
  }
  engine.AddModule(std::make_unique<ScriptedInput>(std::move(events), followScreen));
  if (!services.empty()) engine.AddModule(std::make_unique<ServiceScript>(std::move(services)));
  return true;
}

void AddRecordedClock(Engine& engine, SessionRecorder& recorder) {
  engine.AddModule(std::make_unique<RecordedClock>(recorder));
}

}  // namespace jp
