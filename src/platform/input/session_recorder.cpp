/*
 * Builds a session script from the state jp::Input shows at the end of each frame. PollInput notes
 * the frame's start time, and EndFrame stamps it on screen and pause changes and pointer samples,
 * finding changes by comparing with the last state it noted. A key is written when it comes up but
 * carries the time it went down, so events_ is not in time order until Recording merges and sorts
 * it.
 */
#include "platform/input/session_recorder.h"

#include <algorithm>

#include "platform/core/application.h"
#include "platform/input/scripted_input.h"

namespace jp {
namespace {
using json = nlohmann::json;

// Indexed by the value of Key, so the order must follow that enum; a key added there without a
// name here would leave a null pointer.
const char* const kKeyNames[size_t(Key::Count)] = {"W",    "A",    "S",  "D",    "Space",  "LeftControl",
                                                   "Left", "Right", "Up", "Down", "Escape", "Return"};

std::optional<SessionRecording>& LastFinished() {
  static std::optional<SessionRecording> last;
  return last;
}

json Point(glm::vec2 pixels) {
  glm::dvec2 r = ScreenToScript(pixels);
  return json::array({r.x, r.y});
}
}  // namespace

SessionRecorder::SessionRecorder()
    : startWidth_(Screen::fullWidth()), startHeight_(Screen::fullHeight()), width_(startWidth_), height_(startHeight_) {}

// Replaces whatever an earlier recorder left there.
SessionRecorder::~SessionRecorder() { LastFinished() = Recording(); }

std::optional<SessionRecording> SessionRecorder::TakeLastFinished() { return std::exchange(LastFinished(), std::nullopt); }

void SessionRecorder::PollInput() {
  frameStart_ = Engine::Get().unscaledTime;
  // steps_ gets its first entry in EndFrame, so startNow_ runs in the first frame only.
  if (steps_.empty() && startNow_) start_ = startNow_();
}

void SessionRecorder::EndFrame() {
  const double at = frameStart_;
  if (steps_.empty()) {
    const SceneInfo& scene = Engine::Get().activeScene();
    scene_ = scene.IsValid() ? scene.name : scene.name + ".scene.json";
  }
  steps_.push_back(Engine::Get().realFrameSeconds);
  if (Screen::fullWidth() != width_ || Screen::fullHeight() != height_) {
    width_ = Screen::fullWidth();
    height_ = Screen::fullHeight();
    Push({{"at", at}, {"screen", {width_, height_}}});
  }
  if (Application::isPaused() != paused_) {
    paused_ = Application::isPaused();
    Push({{"at", at}, {"paused", paused_}});
  }

  // Every pointer event of the frame in its order, each with the age the game read it at, so a replay
  // hands the game the very same samples (a throw reads their times).
  const double maxAge = Engine::Get().realFrameSeconds;
  for (const PointerSample& s : Input::pointerSamples()) {
    json ev = {{"at", at}};
    // No event is written as older than its frame: in a frame of 0.05 s, an age of 0.08 becomes
    // 0.05.
    const double age = std::min(s.age, maxAge);
    if (age > 0) ev["age"] = age;
    if (s.kind == PointerSample::Kind::Down) {
      ev["press"] = Point(s.pixels);
    } else if (s.kind == PointerSample::Kind::Up) {
      // A scripted release has no point of its own, so a move with the same time and age goes
      // first when the pointer was elsewhere.
      if (s.pixels != pointer_) {
        json move = ev;
        move["move"] = Point(s.pixels);
        Push(move);
      }
      ev["release"] = true;
    } else {
      // A sample that stays in place is still kept when it has an age, because its time is part of
      // the motion.
      if (s.pixels == pointer_ && age <= 0) continue;
      ev["move"] = Point(s.pixels);
    }
    pointer_ = s.pixels;
    Push(std::move(ev));
  }

  bool escapeWentDown = false;
  for (size_t k = 0; k < size_t(Key::Count); ++k) {
    const bool now = Input::GetKey(Key(k));
    if (now && !heldSince_[k]) {
      heldSince_[k] = at;
      if (Key(k) == Key::Escape) escapeWentDown = true;
    } else if (!now && heldSince_[k]) {
      // A key down at 2.0 and found up at 2.5 is written at 2.0 with a hold of 0.5.
      Push({{"at", *heldSince_[k]}, {"key", kKeyNames[k]}, {"hold", at - *heldSince_[k]}});
      heldSince_[k].reset();
    }
  }
  // Escape going down presses back by itself when replayed.
  if (Input::GetBackDown() && !escapeWentDown) Push({{"at", at}, {"back", true}});
}

SessionRecording SessionRecorder::Recording() const {
  SessionRecording r;
  r.screenWidth = startWidth_;
  r.screenHeight = startHeight_;
  r.steps = steps_;
  r.scene = scene_;
  r.start = start_;
  std::vector<json> all(events_.begin(), events_.end());
  all.insert(all.end(), extra_.begin(), extra_.end());
  double end = 0;
  for (double s : steps_) end += s;
  // Works on the copy, so recording can go on afterwards. With frames adding up to 10 s, a key
  // held since 8 gets a hold of 2; the minimum keeps the hold above zero.
  for (size_t k = 0; k < size_t(Key::Count); ++k)
    if (heldSince_[k]) all.push_back({{"at", *heldSince_[k]}, {"key", kKeyNames[k]}, {"hold", std::max(end - *heldSince_[k], 1e-3)}});
  // Must be stable, so that a move stays ahead of the release it belongs to. Events from AddEvent
  // need a numeric "at" as well.
  std::stable_sort(all.begin(), all.end(), [](const json& a, const json& b) { return a["at"].get<double>() < b["at"].get<double>(); });
  r.events = json(all);
  return r;
}

}  // namespace jp
