#pragma once
// Writes down what the player did, frame by frame, as a session script (scripted_input.h) with the real
// length of every frame, so that a replay (ScriptedInput fed the same steps) sees the very same input.
//
// It reads jp::Input at the end of each frame, after every backend and component has had it, so it records
// a window's mouse and keys, a session script or a test's fingers alike.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/input.h"

namespace jp {

// What was recorded: script events in time order (reference units) and every frame's real seconds.
struct SessionRecording {
  nlohmann::json events = nlohmann::json::array();
  std::vector<double> steps;
  int screenWidth = 0, screenHeight = 0;  // the screen when recording began
  std::string scene;       // the scene of the first frame recorded: a build-table name, else a file name
  nlohmann::json start;    // what the installer said the session started from (see SetStart)
};

class SessionRecorder : public Module {
public:
  SessionRecorder();
  // On destruction the recording so far is kept as LastFinished() (a test that failed writes it out).
  ~SessionRecorder() override;
  void PollInput() override;
  void EndFrame() override;
  // What the session started from (seed, services, saved settings), kept with the recording as given.
  void SetStart(nlohmann::json start) { start_ = std::move(start); }
  // Takes the start from startNow at the first frame instead (a play test sets its scene and saved
  // values up after the recorder is in place).
  void SetStartAtFirstFrame(std::function<nlohmann::json()> startNow) { startNow_ = std::move(startNow); }
  // Adds an event of the session that is not input (a session script's "services" command); its "at"
  // must be the real time it was applied at.
  void AddEvent(nlohmann::json event) { extra_.push_back(std::move(event)); }
  // The recording so far; keys still held count as held until now.
  SessionRecording Recording() const;
  // The recording of the last recorder destroyed in this process (empty when none), and forgets it.
  static std::optional<SessionRecording> TakeLastFinished();

private:
  void Push(nlohmann::json event) { events_.push_back(std::move(event)); }

  nlohmann::json events_ = nlohmann::json::array();
  nlohmann::json extra_ = nlohmann::json::array();
  std::vector<double> steps_;
  nlohmann::json start_ = nlohmann::json::object();
  std::function<nlohmann::json()> startNow_;
  std::string scene_;
  int startWidth_ = 0, startHeight_ = 0;
  int width_ = 0, height_ = 0;
  double frameStart_ = 0;
  glm::vec2 pointer_{0.0f};  // where a run starts it (Input::Reset)
  bool paused_ = false;  // a replay starts in the foreground, so a window that opens unfocused is noted
  std::array<std::optional<double>, size_t(Key::Count)> heldSince_{};
};

}  // namespace jp
