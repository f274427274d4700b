/*
 * Turns a JSON list of timed events into checked, time-ordered ScriptEvents and plays them into
 * Input, Screen and Application. ParseScript refuses the whole script at the first bad event.
 * PollInput, meant to run once a frame, first carries on what earlier events began (a tap's
 * release, a drag, held keys) and then starts the events that have come due. Places are given in
 * reference coordinates or as object paths, and paths are looked up only when their event fires.
 */
#include "platform/input/scripted_input.h"

#include <algorithm>

#include "platform/core/application.h"
#include "platform/core/debug.h"
#include "platform/input/install.h"

namespace jp {
namespace {
// Tolerance in seconds (and in a drag's 0 to 1 progress), so that rounding in the clock does not
// push an event into the next frame.
constexpr double kSlack = 1e-6;
constexpr double kDragSampleStep = 1.0 / 60;

using json = nlohmann::json;

// Fills either p or path, never both: a non-empty path afterwards means the place must be looked
// up. A lone "#" is refused.
bool ReadPoint(const json& j, glm::dvec2& p, std::string& path, std::string& e) {
  if (j.is_string()) {
    path = j.get<std::string>();
    if (path.size() < 2 || path[0] != '#') {
      e = "an object path starts with '#' (\"#Root/Child\"), got \"" + path + "\"";
      return false;
    }
    return true;
  }
  if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
    p = {j[0].get<double>(), j[1].get<double>()};
    return true;
  }
  e = "expected a point [x, y] or an object path \"#Path\"";
  return false;
}

// Checks one event strictly, so that a misspelt member is an error and not silently dropped. On
// failure ev may be half filled; ParseScript discards it.
bool ParseOne(const json& j, ScriptEvent& ev, std::string& e) {
  if (!j.is_object()) {
    e = "expected an object {\"at\": seconds, ...}";
    return false;
  }
  if (!j.contains("at") || !j["at"].is_number() || j["at"].get<double>() < 0) {
    e = "\"at\" must be a number of seconds, 0 or more";
    return false;
  }
  ev.at = j["at"].get<double>();
  static const char* kinds[] = {"tap", "press", "release", "drag", "key", "back", "paused", "move", "screen"};
  std::string kind;
  for (const char* k : kinds)
    if (j.contains(k)) {
      if (!kind.empty()) {
        e = "one action per event, got both \"" + kind + "\" and \"" + k + "\"";
        return false;
      }
      kind = k;
    }
  if (kind.empty()) {
    e = "no action: expected one of \"tap\", \"press\", \"release\", \"move\", \"drag\", \"key\", \"back\", \"paused\", "
        "\"screen\"";
    return false;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    const bool pointer = kind == "press" || kind == "release" || kind == "move";
    // Besides "at" and the action itself, only "hold" on a key and "age" on press, release or move
    // get through. A tap or drag with an "age" is therefore refused here, before its value is
    // looked at.
    if (k != "at" && k != kind && !(kind == "key" && k == "hold") && !(pointer && k == "age")) {
      e = "unknown member \"" + k + "\" in a \"" + kind + "\" event";
      return false;
    }
  }
  if (j.contains("age")) {
    if (!j["age"].is_number() || j["age"].get<double>() < 0 || j["age"].get<double>() > 1) {
      e = "\"age\" must be a number of seconds from 0 to 1";
      return false;
    }
    ev.age = j["age"].get<double>();
  }
  const json& v = j[kind];
  if (kind == "tap" || kind == "press") {
    ev.kind = kind == "tap" ? ScriptEvent::Kind::Tap : ScriptEvent::Kind::Press;
    if (!ReadPoint(v, ev.point, ev.path, e)) {
      e = "\"" + kind + "\": " + e;
      return false;
    }
  } else if (kind == "move") {
    ev.kind = ScriptEvent::Kind::Move;
    std::string path;
    // ReadPoint also accepts an object path, which a move does not support, so a filled path
    // counts as an error too.
    if (!ReadPoint(v, ev.point, path, e) || !path.empty()) {
      e = "\"move\": expected a point [x, y]";
      return false;
    }
  } else if (kind == "screen") {
    ev.kind = ScriptEvent::Kind::ScreenSize;
    // The range is tested as long long before the values are narrowed to int below.
    if (!v.is_array() || v.size() != 2 || !v[0].is_number_integer() || !v[1].is_number_integer() ||
        v[0].get<long long>() < 1 || v[1].get<long long>() < 1 || v[0].get<long long>() > 16384 ||
        v[1].get<long long>() > 16384) {
      e = "\"screen\" must be a size [width, height] in whole pixels from 1 to 16384";
      return false;
    }
    ev.screen = {v[0].get<int>(), v[1].get<int>()};
  } else if (kind == "release") {
    ev.kind = ScriptEvent::Kind::Release;
    if (v != json(true)) {
      e = "\"release\" must be true";
      return false;
    }
  } else if (kind == "back") {
    ev.kind = ScriptEvent::Kind::Back;
    if (v != json(true)) {
      e = "\"back\" must be true";
      return false;
    }
  } else if (kind == "paused") {
    ev.kind = ScriptEvent::Kind::Paused;
    if (!v.is_boolean()) {
      e = "\"paused\" must be true (the program goes to the background) or false (it comes back)";
      return false;
    }
    ev.paused = v.get<bool>();
  } else if (kind == "drag") {
    ev.kind = ScriptEvent::Kind::Drag;
    if (!v.is_object() || !v.contains("from") || !v.contains("to")) {
      e = "\"drag\" needs {\"from\": point or \"#Path\", \"to\": point or \"#Path\", \"seconds\": s}";
      return false;
    }
    for (auto it = v.begin(); it != v.end(); ++it)
      if (it.key() != "from" && it.key() != "to" && it.key() != "seconds") {
        e = "unknown member \"" + it.key() + "\" in \"drag\"";
        return false;
      }
    if (!ReadPoint(v["from"], ev.point, ev.path, e)) {
      e = "\"drag\".\"from\": " + e;
      return false;
    }
    if (!ReadPoint(v["to"], ev.to, ev.toPath, e)) {
      e = "\"drag\".\"to\": " + e;
      return false;
    }
    // Used when "seconds" is absent. An explicit 0 is allowed and ends the drag at the next poll.
    ev.seconds = 0.25;
    if (v.contains("seconds")) {
      if (!v["seconds"].is_number() || v["seconds"].get<double>() < 0) {
        e = "\"drag\".\"seconds\" must be a number, 0 or more";
        return false;
      }
      ev.seconds = v["seconds"].get<double>();
    }
  } else {
    ev.kind = ScriptEvent::Kind::Key;
    // KeyFromName's result Key::Count stands for an unknown name. The type test comes first, since
    // get would throw on a value that is not a string.
    if (!v.is_string() || (ev.key = KeyFromName(v.get<std::string>())) == Key::Count) {
      e = "\"key\": unknown key " + v.dump() + " (W, A, S, D, Space, LeftControl, Left, Right, Up, Down, Escape, Return)";
      return false;
    }
    if (!j.contains("hold") || !j["hold"].is_number() || j["hold"].get<double>() <= 0) {
      e = "\"hold\" must be a number of seconds above 0";
      return false;
    }
    ev.seconds = j["hold"].get<double>();
  }
  return true;
}
}  // namespace

// On failure events is left empty and error names the event by its place in the list, counted from
// 0.
bool ParseScript(const json& script, std::vector<ScriptEvent>& events, std::string& error) {
  events.clear();
  if (!script.is_array()) {
    error = "a script is a list of events [{\"at\": seconds, ...}, ...]";
    return false;
  }
  for (size_t i = 0; i < script.size(); ++i) {
    ScriptEvent ev;
    std::string e;
    if (!ParseOne(script[i], ev, e)) {
      error = "script event " + std::to_string(i) + ": " + e;
      events.clear();
      return false;
    }
    events.push_back(std::move(ev));
  }
  // Stable, so events with the same time keep the order they were written in: a press and a
  // release both at 2.0 stay press, then release.
  std::stable_sort(events.begin(), events.end(), [](const ScriptEvent& a, const ScriptEvent& b) { return a.at < b.at; });
  return true;
}

// Each axis is scaled by itself, so on a screen half the reference width and equal in height,
// (100, 100) becomes (50, 100). ScreenToScript is the inverse.
glm::vec2 ScriptToScreen(glm::dvec2 r) {
  return {float(r.x * double(Screen::width()) / double(kScriptReference.x)),
          float(r.y * double(Screen::height()) / double(kScriptReference.y))};
}

glm::dvec2 ScreenToScript(glm::vec2 p) {
  return {double(p.x) * double(kScriptReference.x) / double(Screen::width()),
          double(p.y) * double(kScriptReference.y) / double(Screen::height())};
}

// Sorted here as well because the events need not come from ParseScript, and PollInput stops at
// the first one that is not yet due.
ScriptedInput::ScriptedInput(std::vector<ScriptEvent> events, bool followScreen)
    : events_(std::move(events)), followScreen_(followScreen) {
  std::stable_sort(events_.begin(), events_.end(), [](const ScriptEvent& a, const ScriptEvent& b) { return a.at < b.at; });
}

std::optional<glm::vec2> ObjectScreenPoint(Engine& engine, GameObject* o) { return engine.ScreenPointOf(o); }

// An empty path means the point is used. For a path, each failure is logged and gives no value,
// and the caller then skips the action. The index is the position in the time-sorted list.
std::optional<glm::vec2> ScriptedInput::Resolve(const std::string& path, glm::dvec2 point, size_t index) const {
  if (path.empty()) return ScriptToScreen(point);
  Engine& engine = Engine::Get();
  GameObject* o = engine.FindPath(path);
  if (!o) {
    Debug::LogWarning("script event " + std::to_string(index) + ": no object at " + path);
    return std::nullopt;
  }
  if (!o->activeInHierarchy()) {
    // Its last place on screen may now show something else: pressing there would press that instead.
    Debug::LogWarning("script event " + std::to_string(index) + ": " + path + " is hidden; nothing pressed");
    return std::nullopt;
  }
  if (auto p = ObjectScreenPoint(engine, o)) return p;
  Debug::LogWarning("script event " + std::to_string(index) + ": " + path + " is not on screen");
  return std::nullopt;
}

void ScriptedInput::PollInput() {
  Engine& engine = Engine::Get();
  // The real time this frame starts at (the engine advances time after input).
  double now = engine.unscaledTime;
  long long frame = engine.frameCount();

  // A tap pressed in frame 10 set this to 11, so the game sees the pointer down for a frame before
  // it goes up. -1 means no release is pending.
  if (releaseFrame_ >= 0 && frame >= releaseFrame_) {
    Input::PointerUp(Input::mousePosition());
    releaseFrame_ = -1;
  }
  if (drag_) {
    // A slow frame still sees the drag's motion since the last one, a sample each 1/60 s at its own age.
    const double end = drag_->start + drag_->seconds;
    auto at = [&](double when) {
      double t = drag_->seconds > 0 ? (when - drag_->start) / drag_->seconds : 1.0;
      return glm::mix(drag_->from, drag_->to, float(std::min(t, 1.0)));
    };
    // Adds the samples a slow frame missed. With a drag started at 0 and now at 0.05, it sends
    // 1/60 (age about 0.033) and 2/60 (age about 0.017); the current position follows below. The
    // half step keeps a sample from falling almost on now, so at a steady 60 frames a second
    // nothing is added.
    for (double s = drag_->sampled + kDragSampleStep; s < std::min(now, end) - kDragSampleStep / 2;
         s += kDragSampleStep) {
      Input::SetPointer(at(s), now - s);
      drag_->sampled = s;
    }
    drag_->sampled = std::max(drag_->sampled, std::min(now, end));
    double t = drag_->seconds > 0 ? (now - drag_->start) / drag_->seconds : 1.0;
    if (t + kSlack >= 1) {
      // The release carries the age of the true end: a drag due to end at 0.25 but polled at 0.26
      // is released with age 0.01.
      Input::PointerUp(drag_->to, std::max(0.0, now - end));
      drag_.reset();
    } else {
      Input::SetPointer(glm::mix(drag_->from, drag_->to, float(t)));
    }
  }
  // Runs before new events are started, so when a hold ends in the frame that presses the same key
  // again, the key finishes down.
  for (auto it = holds_.begin(); it != holds_.end();) {
    if (now + kSlack >= it->until) {
      Input::SetKey(it->key, false);
      it = holds_.erase(it);
    } else {
      ++it;
    }
  }

  // Fires everything due, so a slow frame may start several events at once. next_ moves on before
  // the event acts, so one whose object cannot be found is skipped, not retried.
  while (next_ < events_.size() && events_[next_].at <= now + kSlack) {
    size_t index = next_++;
    const ScriptEvent& e = events_[index];
    switch (e.kind) {
      case ScriptEvent::Kind::Tap:
      case ScriptEvent::Kind::Press: {
        auto p = Resolve(e.path, e.point, index);
        if (!p) break;
        Input::PointerDown(*p, e.age);
        if (e.kind == ScriptEvent::Kind::Tap) releaseFrame_ = frame + 1;
        break;
      }
      case ScriptEvent::Kind::Release:
        Input::PointerUp(Input::mousePosition(), e.age);
        break;
      case ScriptEvent::Kind::Move:
        Input::SetPointer(ScriptToScreen(e.point), e.age);
        break;
      case ScriptEvent::Kind::ScreenSize:
        if (followScreen_) Screen::SetSize(e.screen.x, e.screen.y);
        break;
      case ScriptEvent::Kind::Drag: {
        auto p = Resolve(e.path, e.point, index);
        // The end is where its object shows as the drag begins (a drag cannot follow a moving object).
        auto to = p ? Resolve(e.toPath, e.to, index) : std::nullopt;
        if (!p || !to) break;
        Input::PointerDown(*p);
        drag_ = Drag{*p, *to, now, e.seconds, now};  // a late start still lasts its seconds
        break;
      }
      case ScriptEvent::Kind::Back:
        Input::PressBack();
        break;
      case ScriptEvent::Kind::Paused:
        Application::SetPaused(e.paused);
        break;
      case ScriptEvent::Kind::Key:
        Input::SetKey(e.key, true);
        // Counted from now and not from e.at, so a key pressed late is still held for its full
        // time.
        holds_.push_back({e.key, now + e.seconds});
        break;
    }
  }
}

void InstallInput(Engine&, const RunOptions& options) {
  if (options.headless) Screen::SetSize(options.windowWidth, options.windowHeight);
}

}  // namespace jp
