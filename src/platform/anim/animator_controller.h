#pragma once
// An animator controller: states with keyframed clips, clip events and transitions on triggers, float
// parameters and clip end. Loaded from a JSON file under assets/ (shared by every animator naming it) or
// given inline in a scene file. File format:
//
// {
//   "default": "Idle",                      // state entered on enable (the first state when absent)
//   "floats": {"velocidad": 0},             // defaults (optional: a parameter only named in a condition starts at 0)
//   "triggers": ["golpe"],                  // triggers no transition uses yet (optional; used ones are known)
//   "states": [
//     {"name": "Idle", "loop": true, "length": 1.0, "speed": 1,  // length: the last key or event if absent
//      "decorative": true,                   // optional: held at its first pose while motion is reduced
//      "tracks": [{"path": "Child/Sub", "property": "position.y", "curve": "smooth",
//                  "keys": [[0, 0.0], [0.5, 0.2], [1.0, 0.0]]}],
//      "events": [{"time": 0.5, "handler": "PlaySound", "arg": 1, "path": "", "component": "Type"}],
//      "transitions": [{"to": "Out", "trigger": "out"},
//                      {"to": "Walk", "float": "velocidad", "greater": 0.1},
//                      {"to": "Next", "exitTime": 1}]}
//   ],
//   "anyState": [{"to": "Hit", "trigger": "golpe"}]   // checked before the current state's transitions
// }
//
// Track properties (paths are relative to the animator's object, "" or absent: the object itself):
//   position, rotation (local Euler degrees), scale: [x, y, z] keys; "position.x" etc.: one number;
//   color: "#rrggbb(aa)" or [r, g, b(, a)]; alpha: a number (both through a Tintable component, else a
//   reflected Color field "color"; "component": "Type" picks one); active: true/false (switches the
//   object); "Type.field": a reflected float, int, bool, Color or vec2/3/4 field of that component type;
//   "Type.enabled": the component's enabled flag. Curves: "linear" (default), "smooth" (eased), "step".
// Transition conditions (all given must hold): "trigger" (consumed when the transition fires), "float"
// with "greater" and/or "less", "exitTime" (state time / length >= value). An any-state transition may
// re-enter the current state only when "self" is true (default: true when it has a trigger).
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/asset.h"
#include "platform/core/reflect.h"

namespace jp {

enum class AnimProperty { Position, Rotation, Scale, Color, Alpha, Active, Field, Enabled };
enum class AnimCurve { Linear, Smooth, Step };

struct AnimKey {
  float time = 0;   // seconds into the clip
  glm::vec4 value{0};  // the first `dims` components are used
};

struct AnimTrack {
  std::string path;        // object relative to the animator's object
  AnimProperty property = AnimProperty::Position;
  int axis = -1;           // transform tracks: 0..2 for one axis, -1 for all three
  std::string typeName;    // component type for Field / Enabled, optional for Color / Alpha
  std::string field;       // reflected field name for Field
  int dims = 1;            // values per key
  AnimCurve curve = AnimCurve::Linear;
  std::vector<AnimKey> keys;  // by time, never empty
  // Value at a time in seconds (held before the first key and after the last).
  glm::vec4 Sample(float t) const;
};

struct AnimEvent {
  float time = 0;
  std::string path, typeName, handler;
  HandlerArg arg;
};

struct AnimTransition {
  int to = -1;        // state index
  int trigger = -1;   // trigger index, -1: none
  int floatParam = -1;
  std::optional<float> greater, less;
  std::optional<float> exitTime;  // normalised state time
  bool self = false;  // any-state only: may re-enter the current state
};

struct AnimState {
  std::string name;
  float length = 0;  // seconds
  float speed = 1;
  bool loop = false;
  bool decorative = false;  // pure ornament (a pulse, a sway): held at its first pose while motion is reduced
  std::vector<AnimTrack> tracks;
  std::vector<AnimEvent> events;  // by time
  std::vector<AnimTransition> transitions;
};

class AnimatorController : public Asset {
public:
  // Reads a controller file (JSON with comments); null with a message naming the file, state and entry.
  static std::shared_ptr<AnimatorController> Load(const std::string& fullPath, std::string& error);
  // The same from parsed JSON or text; name is used in messages.
  static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& j, const std::string& name,
                                                      std::string& error);
  static std::shared_ptr<AnimatorController> FromText(const std::string& text, const std::string& name,
                                                      std::string& error);

  // Index of a state, trigger or float parameter by name, or -1.
  int FindState(std::string_view name) const;
  int FindTrigger(std::string_view name) const;
  int FindFloat(std::string_view name) const;

  std::vector<AnimState> states;
  std::vector<AnimTransition> anyState;
  int defaultState = 0;
  std::vector<std::string> triggers;
  std::vector<std::string> floatNames;
  std::vector<float> floatDefaults;
};

}  // namespace jp
