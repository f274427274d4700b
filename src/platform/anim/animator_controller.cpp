/*
 * Turns the JSON description of an animator controller into states, tracks, events and transitions
 * whose names are already resolved to indices, and samples tracks at a given time. Load reads a
 * file and hands its text to FromText, which parses it and hands the JSON to FromJson, where the
 * small readers below check one piece each. A reader returns false with a message in e, and each
 * level puts its own place in front while the failure travels up. State names are gathered before
 * any transition is read, and transitions may add triggers and floats to the controller as they
 * go. A failure at any point gives a null result, so a half-built controller does not reach the
 * caller.
 */
#include "platform/anim/animator_controller.h"

#include "platform/core/json_text.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace jp {
namespace {

using json = nlohmann::json;

// Refuses keys a file may not hold, so a misspelt key is reported instead of ignored.
bool OnlyKeys(const json& j, std::initializer_list<const char*> allowed, std::string& e) {
  for (auto& [k, _] : j.items()) {
    bool ok = false;
    for (const char* a : allowed) ok = ok || k == a;
    if (!ok) {
      e = "unknown key \"" + k + "\"";
      return false;
    }
  }
  return true;
}

bool Number(const json& j, const char* key, float& out, std::string& e) {
  // An absent key succeeds and leaves out untouched, so the caller must set the default
  // beforehand. String below works the same way.
  if (!j.contains(key)) return true;
  if (!j[key].is_number()) {
    e = std::string("\"") + key + "\" must be a number";
    return false;
  }
  out = j[key].get<float>();
  return true;
}

bool String(const json& j, const char* key, std::string& out, std::string& e) {
  if (!j.contains(key)) return true;
  if (!j[key].is_string()) {
    e = std::string("\"") + key + "\" must be a string";
    return false;
  }
  out = j[key].get<std::string>();
  return true;
}

// A key value as 1..4 floats.
bool ReadValue(const json& v, AnimProperty p, int& dims, glm::vec4& out, std::string& e) {
  // A string on a Type.field track is taken as a colour, so such a key has four values and every
  // other key of that track must have four too.
  if (p == AnimProperty::Color || (p == AnimProperty::Field && v.is_string())) {
    Color c;
    if (!ReadColor(v, c, e)) return false;
    out = c.vec();
    dims = 4;
    return true;
  }
  if (v.is_boolean()) {
    // The number is spread over all four components, although dims says that one is used.
    out = glm::vec4(v.get<bool>() ? 1.0f : 0.0f);
    dims = 1;
    return true;
  }
  if (v.is_number()) {
    out = glm::vec4(v.get<float>());
    dims = 1;
    return true;
  }
  if (v.is_array() && !v.empty() && v.size() <= 4) {
    for (size_t i = 0; i < v.size(); ++i) {
      if (!v[i].is_number()) {
        e = "key values are numbers, booleans, arrays of 2 to 4 numbers or colours";
        return false;
      }
      // Components past the array's size are not written and keep what the caller had there, which
      // is zero for a new AnimKey.
      out[int(i)] = v[i].get<float>();
    }
    dims = int(v.size());
    return true;
  }
  e = "key values are numbers, booleans, arrays of 2 to 4 numbers or colours";
  return false;
}

bool ReadProperty(const std::string& s, AnimTrack& t, std::string& e) {
  // Matches the bare name for all three axes, or the name with one axis letter. For "position.y"
  // the length is 8 + 2, the first nine characters are "position." and 'y' - 'x' gives axis 1.
  auto transform = [&](const char* base, AnimProperty p) {
    std::string b = base;
    if (s == b) {
      t.property = p;
      t.axis = -1;
      return true;
    }
    if (s.size() == b.size() + 2 && s.compare(0, b.size() + 1, b + ".") == 0 && s.back() >= 'x' && s.back() <= 'z') {
      t.property = p;
      t.axis = s.back() - 'x';
      return true;
    }
    return false;
  };
  if (transform("position", AnimProperty::Position) || transform("rotation", AnimProperty::Rotation) ||
      transform("scale", AnimProperty::Scale))
    return true;
  if (s == "color") t.property = AnimProperty::Color;
  else if (s == "alpha") t.property = AnimProperty::Alpha;
  else if (s == "active") t.property = AnimProperty::Active;
  else {
    size_t dot = s.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == s.size()) {
      e = "unknown property \"" + s + "\" (position, rotation, scale (.x .y .z), color, alpha, active, Type.field)";
      return false;
    }
    // Splits at the first dot, so any later dots stay in the field name. The check above has made
    // sure that neither half is empty.
    t.typeName = s.substr(0, dot);
    t.field = s.substr(dot + 1);
    t.property = t.field == "enabled" ? AnimProperty::Enabled : AnimProperty::Field;
  }
  return true;
}

// Number of values each key of the track must have. 0 leaves the choice to the track's first key,
// because the type of a reflected field is not known while the file is read.
int ExpectedDims(const AnimTrack& t) {
  switch (t.property) {
    case AnimProperty::Position:
    case AnimProperty::Rotation:
    case AnimProperty::Scale: return t.axis < 0 ? 3 : 1;
    case AnimProperty::Color: return 4;
    case AnimProperty::Field: return 0;  // any, but the same for every key
    default: return 1;
  }
}

bool ReadTrack(const json& j, AnimTrack& t, std::string& e) {
  if (!j.is_object()) {
    e = "a track is an object";
    return false;
  }
  if (!OnlyKeys(j, {"path", "property", "component", "curve", "keys"}, e)) return false;
  if (!String(j, "path", t.path, e)) return false;
  std::string prop, curve = "linear", comp;
  if (!j.contains("property") || !String(j, "property", prop, e)) {
    // String has filled e if the property has the wrong type; an empty e means the key is absent.
    // This relies on e being empty on entry, which holds because reading stops at the first
    // failure.
    if (e.empty()) e = "a track needs a \"property\"";
    return false;
  }
  // The property has to be known before the component and the keys are read: it decides whether
  // "component" is allowed, how a key value is parsed and how many numbers it needs.
  if (!ReadProperty(prop, t, e)) return false;
  if (!String(j, "component", comp, e)) return false;
  if (!comp.empty()) {
    if (t.property != AnimProperty::Color && t.property != AnimProperty::Alpha) {
      e = "\"component\" is only for color and alpha tracks (write \"Type.field\" otherwise)";
      return false;
    }
    t.typeName = comp;
  }
  if (!String(j, "curve", curve, e)) return false;
  if (curve == "linear") t.curve = AnimCurve::Linear;
  else if (curve == "smooth") t.curve = AnimCurve::Smooth;
  else if (curve == "step") t.curve = AnimCurve::Step;
  else {
    e = "unknown curve \"" + curve + "\" (linear, smooth, step)";
    return false;
  }
  // On/off tracks are stepped whatever curve the file names, since a blend such as 0.5 between off
  // and on has no meaning for a flag.
  if (t.property == AnimProperty::Active || t.property == AnimProperty::Enabled) t.curve = AnimCurve::Step;
  if (!j.contains("keys") || !j["keys"].is_array() || j["keys"].empty()) {
    e = "a track needs \"keys\": [[time, value], ...]";
    return false;
  }
  int want = ExpectedDims(t);
  for (size_t i = 0; i < j["keys"].size(); ++i) {
    const json& k = j["keys"][i];
    if (!k.is_array() || k.size() != 2 || !k[0].is_number()) {
      e = "key " + std::to_string(i) + ": a key is [time, value]";
      return false;
    }
    AnimKey key;
    key.time = k[0].get<float>();
    int dims = 0;
    if (!ReadValue(k[1], t.property, dims, key.value, e)) {
      e = "key " + std::to_string(i) + ": " + e;
      return false;
    }
    // For a Type.field track the first key sets the size. If key 0 is [1, 2], want becomes 2, and
    // a plain 5 as key 1 is refused with "expected 2 value(s)".
    if (want == 0) want = dims;
    if (dims != want) {
      e = "key " + std::to_string(i) + ": expected " + std::to_string(want) + " value(s) for \"" + prop + "\"";
      return false;
    }
    // Sample searches the keys by time and so needs them in order. They are refused rather than
    // sorted. Equal times are allowed and make the value jump at that moment.
    if (key.time < 0 || (!t.keys.empty() && key.time < t.keys.back().time)) {
      e = "key " + std::to_string(i) + ": key times must be >= 0 and in order";
      return false;
    }
    t.keys.push_back(key);
  }
  t.dims = want;
  return true;
}

bool ReadEvent(const json& j, AnimEvent& ev, std::string& e) {
  if (!j.is_object()) {
    e = "an event is an object";
    return false;
  }
  if (!OnlyKeys(j, {"time", "handler", "arg", "path", "component"}, e)) return false;
  if (!j.contains("time") || !j.contains("handler")) {
    e = "an event needs \"time\" and \"handler\"";
    return false;
  }
  if (!Number(j, "time", ev.time, e) || !String(j, "handler", ev.handler, e) || !String(j, "path", ev.path, e) ||
      !String(j, "component", ev.typeName, e))
    return false;
  if (ev.time < 0) {
    e = "event time must be >= 0";
    return false;
  }
  // ReadHandlerArg runs only when "arg" is given; otherwise the event keeps a default HandlerArg.
  if (j.contains("arg") && !ReadHandlerArg(j["arg"], ev.arg, e)) return false;
  return true;
}

// What a transition needs to turn names into indices. The controller is held by reference because
// ReadTransition may append parameters to it; states lists all state names, including those of
// states not yet built.
struct Names {
  AnimatorController& c;
  const std::vector<std::string>& states;
};

// Reads every entry of the optional array s[key] with read, appending to out; a failure names the entry
// ("track 2: ...").
template <class T>
bool ReadEach(const json& s, const char* key, const char* entry, std::vector<T>& out,
              bool (*read)(const json&, T&, std::string&), std::string& e) {
  // The caller must have checked that s[key] is an array if it is present, since the loop indexes
  // it without looking.
  if (!s.contains(key)) return true;
  for (size_t i = 0; i < s[key].size(); ++i) {
    T item;
    if (!read(s[key][i], item, e)) {
      e = std::string(entry) + " " + std::to_string(i) + ": " + e;
      return false;
    }
    out.push_back(std::move(item));
  }
  return true;
}

bool ReadTransition(const json& j, AnimTransition& t, Names& n, bool any, std::string& e) {
  if (!j.is_object()) {
    e = "a transition is an object";
    return false;
  }
  if (!OnlyKeys(j, {"to", "trigger", "float", "greater", "less", "exitTime", "self"}, e)) return false;
  std::string to, trig, fl;
  if (!String(j, "to", to, e) || !String(j, "trigger", trig, e) || !String(j, "float", fl, e)) return false;
  auto st = std::find(n.states.begin(), n.states.end(), to);
  if (st == n.states.end()) {
    e = "transition to unknown state \"" + to + "\"";
    return false;
  }
  // The position in the name list serves as the state's index, so FromJson must push states in the
  // same order as their names.
  t.to = int(st - n.states.begin());
  if (!trig.empty()) {
    t.trigger = n.c.FindTrigger(trig);
    if (t.trigger < 0) {
      // A trigger that was not declared is added on first use. Parameters are only ever appended,
      // so indices stored in earlier transitions stay right.
      t.trigger = int(n.c.triggers.size());
      n.c.triggers.push_back(trig);
    }
  }
  // The limits are copied into optionals only when their key is present, so "greater": 0 is a real
  // condition and differs from no limit at all.
  float v = 0;
  if (j.contains("greater")) {
    if (!Number(j, "greater", v, e)) return false;
    t.greater = v;
  }
  if (j.contains("less")) {
    if (!Number(j, "less", v, e)) return false;
    t.less = v;
  }
  if (!fl.empty()) {
    t.floatParam = n.c.FindFloat(fl);
    if (t.floatParam < 0) {  // used without a declared default: starts at 0
      t.floatParam = int(n.c.floatNames.size());
      n.c.floatNames.push_back(fl);
      n.c.floatDefaults.push_back(0);
    }
    if (!t.greater && !t.less) {
      e = "a float condition needs \"greater\" or \"less\"";
      return false;
    }
  } else if (t.greater || t.less) {
    e = "\"greater\" and \"less\" need a \"float\"";
    return false;
  }
  if (j.contains("exitTime")) {
    if (!Number(j, "exitTime", v, e)) return false;
    t.exitTime = v;
  }
  // An exit time of 0 counts as a condition, because the test is whether one was given and not its
  // value.
  if (t.trigger < 0 && t.floatParam < 0 && !t.exitTime) {
    e = "a transition needs a trigger, a float condition or an exit time";
    return false;
  }
  // The default must be set before "self" is read, so that an explicit false can override it for a
  // transition with a trigger.
  t.self = t.trigger >= 0;
  if (j.contains("self")) {
    if (!j["self"].is_boolean()) {
      e = "\"self\" must be true or false";
      return false;
    }
    if (!any) {
      e = "\"self\" is only for any-state transitions";
      return false;
    }
    t.self = j["self"].get<bool>();
  }
  return true;
}

}  // namespace

// Needs at least one key, in time order. Components are blended separately, so rotation keys at
// 350 and 10 degrees pass through 180 halfway instead of taking the short way round.
glm::vec4 AnimTrack::Sample(float t) const {
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // Finds the first key later than t. The two returns above leave t strictly between the first and
  // last times, so both next and the key before it exist. With several keys at exactly t, the last
  // of them becomes a.
  auto next = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const AnimKey& k) { return x < k.time; });
  const AnimKey& b = *next;
  const AnimKey& a = *(next - 1);
  if (curve == AnimCurve::Step || b.time <= a.time) return curve == AnimCurve::Step ? a.value : b.value;
  float u = (t - a.time) / (b.time - a.time);
  // Eases in and out: a quarter of the way, u = 0.25 becomes 0.0625 * 2.5 = 0.15625, while 0, 0.5
  // and 1 stay as they are.
  if (curve == AnimCurve::Smooth) u = u * u * (3 - 2 * u);
  return a.value + (b.value - a.value) * u;
}

int AnimatorController::FindState(std::string_view name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return int(i);
  return -1;
}
int AnimatorController::FindTrigger(std::string_view name) const {
  for (size_t i = 0; i < triggers.size(); ++i)
    if (triggers[i] == name) return int(i);
  return -1;
}
int AnimatorController::FindFloat(std::string_view name) const {
  for (size_t i = 0; i < floatNames.size(); ++i)
    if (floatNames[i] == name) return int(i);
  return -1;
}

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const json& j, const std::string& name,
                                                                 std::string& error) {
  std::string e;
  std::string where;
  // Builds the full message from the outside in, for example: name: state "Idle": track 0: key 2:
  // the reason. where is empty outside the states, and its part is then left out.
  auto fail = [&]() -> std::shared_ptr<AnimatorController> {
    error = name + ": " + (where.empty() ? "" : where + ": ") + e;
    return nullptr;
  };
  if (!j.is_object()) {
    e = "a controller is a JSON object";
    return fail();
  }
  if (!OnlyKeys(j, {"default", "floats", "triggers", "states", "anyState"}, e)) return fail();
  auto c = std::make_shared<AnimatorController>();

  if (j.contains("floats")) {
    if (!j["floats"].is_object()) {
      e = "\"floats\" is an object of names and default values";
      return fail();
    }
    for (auto& [k, v] : j["floats"].items()) {
      if (!v.is_number()) {
        e = "float parameter \"" + k + "\" needs a number";
        return fail();
      }
      // Names and defaults are parallel vectors and must grow together, as ReadTransition also
      // does for floats it adds.
      c->floatNames.push_back(k);
      c->floatDefaults.push_back(v.get<float>());
    }
  }
  if (j.contains("triggers")) {
    if (!j["triggers"].is_array()) {
      e = "\"triggers\" is an array of names";
      return fail();
    }
    for (auto& t : j["triggers"]) {
      if (!t.is_string()) {
        e = "\"triggers\" is an array of names";
        return fail();
      }
      // A trigger listed twice is kept once, so each name has one index.
      if (c->FindTrigger(t.get<std::string>()) < 0) c->triggers.push_back(t.get<std::string>());
    }
  }
  if (!j.contains("states") || !j["states"].is_array() || j["states"].empty()) {
    e = "a controller needs \"states\": [ ... ] with at least one state";
    return fail();
  }
  // First pass over the states, for names alone: a transition may lead to a state further down the
  // file. Duplicates are refused because a name must pick one state.
  std::vector<std::string> stateNames;
  for (auto& s : j["states"]) {
    if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) {
      e = "every state needs a \"name\"";
      return fail();
    }
    std::string n = s["name"].get<std::string>();
    if (std::find(stateNames.begin(), stateNames.end(), n) != stateNames.end()) {
      e = "two states named \"" + n + "\"";
      return fail();
    }
    stateNames.push_back(n);
  }
  Names names{*c, stateNames};

  for (size_t si = 0; si < j["states"].size(); ++si) {
    const json& s = j["states"][si];
    AnimState st;
    st.name = stateNames[si];
    where = "state \"" + st.name + "\"";
    if (!OnlyKeys(s, {"name", "length", "speed", "loop", "decorative", "tracks", "events", "transitions"}, e))
      return fail();
    if (!Number(s, "speed", st.speed, e)) return fail();
    if (s.contains("loop")) {
      if (!s["loop"].is_boolean()) {
        e = "\"loop\" must be true or false";
        return fail();
      }
      st.loop = s["loop"].get<bool>();
    }
    if (s.contains("decorative")) {
      if (!s["decorative"].is_boolean()) {
        e = "\"decorative\" must be true or false";
        return fail();
      }
      st.decorative = s["decorative"].get<bool>();
    }
    // -1 stands for no length given; a negative length in the file is treated the same way and
    // replaced by the derived one below.
    float length = -1;
    if (!Number(s, "length", length, e)) return fail();
    // Checked here for all three lists, since ReadEach and the transitions loop take an array for
    // granted.
    for (const char* list : {"tracks", "events", "transitions"})
      if (s.contains(list) && !s[list].is_array()) {
        e = std::string("\"") + list + "\" must be an array";
        return fail();
      }
    if (!ReadEach(s, "tracks", "track", st.tracks, ReadTrack, e)) return fail();
    if (!ReadEach(s, "events", "event", st.events, ReadEvent, e)) return fail();
    // Events may be written in any order, unlike keys. The stable sort keeps events with the same
    // time in file order.
    std::stable_sort(st.events.begin(), st.events.end(), [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
    if (s.contains("transitions"))
      for (size_t i = 0; i < s["transitions"].size(); ++i) {
        AnimTransition t;
        if (!ReadTransition(s["transitions"][i], t, names, false, e)) {
          e = "transition " + std::to_string(i) + ": " + e;
          return fail();
        }
        st.transitions.push_back(t);
      }
    if (length < 0) {
      length = 0;
      // The length becomes the latest key or event: a last key at 1.0 and an event at 0.5 give
      // 1.0. keys.back() is valid because ReadTrack refuses a track without keys. A state with
      // neither tracks nor events gets 0.
      for (auto& t : st.tracks) length = std::max(length, t.keys.back().time);
      for (auto& ev : st.events) length = std::max(length, ev.time);
    }
    st.length = length;
    c->states.push_back(std::move(st));
  }
  where.clear();
  if (j.contains("anyState")) {
    if (!j["anyState"].is_array()) {
      e = "\"anyState\" must be an array of transitions";
      return fail();
    }
    for (size_t i = 0; i < j["anyState"].size(); ++i) {
      AnimTransition t;
      if (!ReadTransition(j["anyState"][i], t, names, true, e)) {
        e = "anyState transition " + std::to_string(i) + ": " + e;
        return fail();
      }
      c->anyState.push_back(t);
    }
  }
  if (j.contains("default")) {
    // Has to come after the states are built, as FindState searches them. Without "default" the
    // index stays 0, the first state.
    if (!j["default"].is_string() || (c->defaultState = c->FindState(j["default"].get<std::string>())) < 0) {
      e = "\"default\" must name one of the states";
      return fail();
    }
  }
  // Removes any message the caller's string held before, so an empty error goes with success.
  error.clear();
  return c;
}

std::shared_ptr<AnimatorController> AnimatorController::FromText(const std::string& text, const std::string& name,
                                                                 std::string& error) {
  json j;
  if (!ParseJsonText(text, name, j, error)) return nullptr;
  return FromJson(j, name, error);
}

std::shared_ptr<AnimatorController> AnimatorController::Load(const std::string& fullPath, std::string& error) {
  std::string text;
  if (!ReadWholeFile(fullPath, text)) {
    error = fullPath + ": cannot open the animator controller";
    return nullptr;
  }
  auto c = FromText(text, fullPath, error);
  // The path is set only for controllers loaded from a file; those made through FromJson or
  // FromText directly do not get one here.
  if (c) c->path = fullPath;
  return c;
}

}  // namespace jp
