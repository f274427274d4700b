#pragma once
// The scripted backend of jp::Input: timed pointer and key events of a session script, applied at the start
// of the frame whose real (unscaled) time has reached them.
//
// Script JSON, a list of events (times in seconds of real time since start; points in reference units,
// 1125 x 2436 with the origin at the bottom left, scaled to jp::Screen; "#Path" names an object whose
// centre on screen is asked of the modules, the interface first):
//   {"at": 1.5, "tap": [x, y] | "#Path"}        press, and release one frame later
//   {"at": 2, "press": [x, y] | "#Path"}        press and hold
//   {"at": 2.1, "release": true}                release where the pointer is
//   {"at": 2.2, "move": [x, y]}                 move the pointer (held or not)
//   press, release and move may carry "age": s, the real seconds before the frame read its input at
//   which the event arrived (recordings keep each event of a slow frame at its own moment)
//   {"at": 3, "drag": {"from": [x, y] | "#Path", "to": [x, y] | "#Path", "seconds": 0.25}}
//                                               press at from, move linearly, release at to (an object
//                                               path ends where that object shows as the drag begins;
//                                               a path that is not on screen cancels the drag; a slow
//                                               frame gets the motion it covered, 1/60 s apart)
//   {"at": 4, "key": "Space", "hold": 1.0}      hold a key (W, A, S, D, Space, LeftControl, ...)
//   {"at": 5, "back": true}                     the back button (as Escape or a phone's back key)
//   {"at": 6, "paused": true}                   the program goes to the background (false: comes back)
//   {"at": 7, "screen": [w, h]}                 the screen became w x h pixels (recorded windows; a
//                                               window ignores it, its own size rules)
// Points are read in double precision, so a recorded pointer lands on the very pixel it was recorded at.
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/input.h"

namespace jp {

// Reference size of script points.
inline constexpr glm::vec2 kScriptReference{1125, 2436};

struct ScriptEvent {
  enum class Kind { Tap, Press, Release, Drag, Key, Back, Paused, Move, ScreenSize };
  Kind kind = Kind::Tap;
  double at = 0;           // real seconds since start
  glm::dvec2 point{0.0};   // reference units, when path is empty
  std::string path;        // "#Path" of an object, or empty
  glm::dvec2 to{0.0};      // drag end, reference units, when toPath is empty
  std::string toPath;      // drag end: "#Path" of an object, or empty
  glm::ivec2 screen{0};    // ScreenSize: pixels
  double seconds = 0;      // drag duration or key hold
  double age = 0;          // press, release, move: real seconds before the frame's input it arrived
  Key key = Key::Count;
  bool paused = false;     // Paused: to the background (true) or back (false)
};

// Reads a script; false with a message naming the event index and the problem. Events come out in time
// order (stable for equal times).
bool ParseScript(const nlohmann::json& script, std::vector<ScriptEvent>& events, std::string& error);

class ScriptedInput : public Module {
public:
  // followScreen: ScreenSize events set the screen (headless); a window keeps its own size.
  explicit ScriptedInput(std::vector<ScriptEvent> events, bool followScreen = true);
  // Applies the events that are due by the real time at the start of this frame.
  void PollInput() override;
  // Events not yet begun.
  size_t pending() const { return events_.size() - next_; }

private:
  struct Drag {
    glm::vec2 from, to;
    double start, seconds;
    double sampled;  // real time of the last motion handed to the game
  };
  struct Hold {
    Key key;
    double until;
  };
  // A point given as reference units or as "#Path" (empty: the point), on screen now; none (warned) when
  // the object is missing, hidden or off screen.
  std::optional<glm::vec2> Resolve(const std::string& path, glm::dvec2 point, size_t index) const;

  std::vector<ScriptEvent> events_;
  bool followScreen_ = true;
  size_t next_ = 0;
  long long releaseFrame_ = -1;  // tap: the frame that releases
  std::optional<Drag> drag_;
  std::vector<Hold> holds_;
};

// Script point (reference units) to screen pixels.
glm::vec2 ScriptToScreen(glm::dvec2 reference);
// Screen pixels to a script point (reference units), the inverse of ScriptToScreen.
glm::dvec2 ScreenToScript(glm::vec2 pixels);

// The centre on screen (pixels, origin bottom-left) of an active object, as the modules place it (the
// interface first); none when no module shows it.
std::optional<glm::vec2> ObjectScreenPoint(Engine& engine, GameObject* object);

}  // namespace jp
