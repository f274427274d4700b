#pragma once
// Animator: plays the states of a controller on its object and descendants. Triggers and float parameters
// set by the game move it between states; clips write transforms, colours, active flags and fields, and
// call handlers at their event times. It advances after every Update and routine of the frame (in
// LateUpdate), in scaled time unless unscaledTime is set.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animator_controller.h"
#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace jp {

// A controller field reads a path under assets/ (a shared controller file) or an inline controller object.
template <>
struct Codec<std::shared_ptr<AnimatorController>> {
  static bool Read(const nlohmann::json& j, std::shared_ptr<AnimatorController>& v, LoadContext& ctx, std::string& e);
  static void Copy(const std::shared_ptr<AnimatorController>& s, std::shared_ptr<AnimatorController>& d,
                   const CloneContext&) { d = s; }
};

class Animator : public Component {
public:
  // Bindings to the animated objects are weak: objects destroyed meanwhile are skipped.
  Animator();
  ~Animator() override;

  // Public fields. The controller is shared (an asset); unscaledTime keeps it running at time scale 0.
  std::shared_ptr<AnimatorController> controller;
  bool unscaledTime = false;
  float speed = 1;  // multiplies the time it advances by

  // Sets a trigger; it stays set until a transition uses it or it is reset. Unknown names are logged once.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsTriggerSet(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  // Jumps to a state at once, from its start; an unknown name is logged.
  void Play(std::string_view state);

  // The state playing ("" before the first enable) and its time in seconds since it was entered.
  const std::string& currentState() const;
  bool IsInState(std::string_view name) const { return currentState() == name; }
  float stateTime() const { return time_; }

  // Fields controller, unscaledTime, speed; handlers SetTrigger, ResetTrigger, Play (a string each).
  void Reflect(Reflector& r) override;
  // Enabling starts over: parameters back to their defaults, the default state from its first pose.
  void OnEnable() override;
  // Takes at most one transition, advances the state by the frame's (scaled or real) seconds, writes the
  // pose and calls the events passed.
  void LateUpdate() override;

private:
  struct Binding;
  void Step(float dt);
  void Enter(int state);
  void Bind();
  void Apply();
  void FireEvents(double from, double to);
  bool Holds(const AnimTransition& t) const;
  void WarnOnce(const std::string& what);
  void EnsureParameters();
  // The index of the trigger (or float) name among the controller's, parameters made ready; -1, warned
  // once, when the controller has none of that name.
  int ParameterToWrite(std::string_view name, bool trigger);

  std::shared_ptr<AnimatorController> bound_;  // controller the parameters below belong to
  std::vector<bool> triggers_;
  std::vector<float> floats_;
  int state_ = -1;
  double time_ = 0;
  bool fresh_ = false;  // entered and not yet advanced: events at time 0 are still due
  unsigned entries_ = 0;  // bumped on every state entry, so events stop when one changes the state
  std::vector<Binding> bindings_;
  std::vector<std::string> warned_;
};

// Sets a trigger on an animator; nothing when it is null or has been destroyed.
void SetTrigger(const Ref<Animator>& animator, std::string_view trigger);
// Sets a trigger on the animator of an object; nothing when the object or its animator is missing.
void SetTriggerOn(GameObject* o, std::string_view trigger);

}  // namespace jp
