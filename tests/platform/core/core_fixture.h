/*
 * Gives the core tests components that leave evidence behind. One writes the engine's callbacks to
 * a shared log in the order they arrive; the other has reflected fields of many kinds and handlers
 * to be called by name. The log belongs to the program, not to an engine, so it has to be cleared
 * before a test compares it.
 */
#pragma once
// Small components that record what the engine calls, for the core tests.
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/core/time.h"

namespace jp::test {

// Being inline with a local static, this yields the same list in all files that include the
// header.
inline std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

class Recorder : public Component {
public:
  std::string id = "r";
  void Reflect(Reflector& r) override { r.Field("id", id); }
  void Awake() override { Calls().push_back(id + ".Awake"); }
  void OnEnable() override { Calls().push_back(id + ".OnEnable"); }
  // Calls made by the frame loop carry the frame number, as in "a.Update@2"; the other callbacks
  // are logged by name alone.
  void Start() override { Calls().push_back(id + ".Start@" + std::to_string(Time::frameCount())); }
  void Update() override { Calls().push_back(id + ".Update@" + std::to_string(Time::frameCount())); }
  void LateUpdate() override { Calls().push_back(id + ".LateUpdate@" + std::to_string(Time::frameCount())); }
  void OnDisable() override { Calls().push_back(id + ".OnDisable"); }
  void OnDestroy() override { Calls().push_back(id + ".OnDestroy"); }
};

// Fields of every kind a scene may set, and references to remap.
class Holder : public Component {
public:
  int count = 1;
  float speed = 2.5f;
  bool flag = false;
  std::string label = "x";
  glm::vec3 offset{0};
  Color tint;
  Ref<GameObject> target;
  Ref<Holder> peer;
  std::vector<Ref<GameObject>> list;
  Callback onDone;
  int privateCounter = 0;  // not reflected: clones start from the constructor value
  std::string lastArg;
  void Reflect(Reflector& r) override {
    r.Field("count", count);
    r.Field("speed", speed);
    r.Field("flag", flag);
    r.Field("label", label);
    r.Field("offset", offset);
    r.Field("tint", tint);
    r.Field("target", target);
    r.Field("peer", peer);
    r.Field("list", list);
    r.Field("onDone", onDone);
    // The three handlers cover no argument, a number and a string, so a mismatch between handler
    // and argument can be tried too.
    r.Handler("Ping", [this] { lastArg = "ping"; });
    r.Handler("SetCount", [this](int n) { count = n; });
    r.Handler("Say", [this](std::string s) { lastArg = s; });
  }
};

inline void RegisterTestTypes() {
  Components().Add<Recorder>("Recorder");
  Components().Add<Holder>("Holder");
}

}  // namespace jp::test
