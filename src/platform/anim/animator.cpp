/*
 * Plays a controller's states on an object and its children. Entering a state binds its tracks to
 * objects, components and fields; each LateUpdate then takes at most one transition, advances the
 * clock, writes the sampled values and fires the events passed. Triggers and floats are kept per
 * animator, in vectors indexed by the controller's parameter order, so EnsureParameters must run
 * before they are indexed after a controller change. The entries_ counter lets running code notice
 * that a state was entered underneath it.
 */
#include "platform/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/tintable.h"
#include "platform/core/debug.h"
#include "platform/core/game_object.h"
#include "platform/core/motion.h"
#include "platform/core/time.h"

namespace jp {

// Accepts null for no controller, an object for an inline one, or a string naming a file. A false
// return leaves the reason in e for the last two forms when loading fails.
bool Codec<std::shared_ptr<AnimatorController>>::Read(const nlohmann::json& j, std::shared_ptr<AnimatorController>& v,
                                                      LoadContext& ctx, std::string& e) {
  if (j.is_null()) {
    v = nullptr;
    return true;
  }
  if (j.is_object()) {
    v = AnimatorController::FromJson(j, "inline controller", e);
    return v != nullptr;
  }
  if (!j.is_string()) {
    e = "expected a controller file under assets/ or an inline controller object";
    return false;
  }
  auto a = LoadAssetCached(
      ctx.AssetPath(j.get<std::string>()), typeid(AnimatorController),
      [](const std::string& path, std::string& err) -> std::shared_ptr<Asset> { return AnimatorController::Load(path, err); },
      e);
  v = std::static_pointer_cast<AnimatorController>(a);
  return v != nullptr;
}

// Where one track of the current state writes; resolved when the state is entered.
struct Animator::Binding {
  Ref<GameObject> object;
  Ref<Component> component;
  Tintable* tint = nullptr;  // valid while component is
  void* field = nullptr;     // a reflected field of component
  const FieldOps* ops = nullptr;
  bool ok = false;
};

namespace {

const std::string kNoState;

// An empty type name matches any component, so such a track or event takes the first suitable one
// on the object.
bool TypeIs(const Component& c, const std::string& typeName) {
  if (typeName.empty()) return true;
  const std::string* n = Components().NameOf(c);
  return n && *n == typeName;
}

// Returns 0 for types that WriteField cannot write; Bind compares the result with the track's
// value count.
int DimsOf(const FieldOps* ops) {
  if (ops == OpsFor<float>() || ops == OpsFor<int>() || ops == OpsFor<bool>() || ops == OpsFor<double>()) return 1;
  if (ops == OpsFor<glm::vec2>()) return 2;
  if (ops == OpsFor<glm::vec3>()) return 3;
  if (ops == OpsFor<glm::vec4>() || ops == OpsFor<Color>()) return 4;
  return 0;
}

// The field has no static type, so ops identifies it and makes the cast valid. An int rounds to
// nearest (2.6 gives 3), and a bool is true above 0.5.
void WriteField(void* f, const FieldOps* ops, const glm::vec4& v) {
  if (ops == OpsFor<float>()) *static_cast<float*>(f) = v.x;
  else if (ops == OpsFor<double>()) *static_cast<double*>(f) = v.x;
  else if (ops == OpsFor<int>()) *static_cast<int*>(f) = int(std::lround(v.x));
  else if (ops == OpsFor<bool>()) *static_cast<bool*>(f) = v.x > 0.5f;
  else if (ops == OpsFor<glm::vec2>()) *static_cast<glm::vec2*>(f) = glm::vec2(v);
  else if (ops == OpsFor<glm::vec3>()) *static_cast<glm::vec3*>(f) = glm::vec3(v);
  else if (ops == OpsFor<glm::vec4>()) *static_cast<glm::vec4*>(f) = v;
  else if (ops == OpsFor<Color>()) *static_cast<Color*>(f) = Color{v.r, v.g, v.b, v.a};
}

// A negative axis replaces the whole vector. Otherwise the single sampled value sits in v.x: (1,
// 2, 3) with axis 1 and v.x 9 gives (1, 9, 3).
glm::vec3 WithAxis(glm::vec3 current, int axis, const glm::vec4& v) {
  if (axis < 0) return glm::vec3(v);
  current[axis] = v.x;
  return current;
}

}  // namespace

Animator::Animator() = default;
Animator::~Animator() = default;

// Remembers the full message, so a problem met again on later frames is logged once per animator.
void Animator::WarnOnce(const std::string& what) {
  if (std::find(warned_.begin(), warned_.end(), what) != warned_.end()) return;
  warned_.push_back(what);
  Debug::LogWarning("Animator on \"" + (gameObject() ? gameObject()->Path() : std::string("?")) + "\": " + what);
}

// Compares controller pointers, so a new controller starts with clear triggers, default floats and
// no state. The old bindings go too, because they follow the previous controller's track order.
void Animator::EnsureParameters() {
  if (bound_ == controller) return;
  bound_ = controller;
  state_ = -1;
  triggers_.assign(controller ? controller->triggers.size() : 0, false);
  floats_ = controller ? controller->floatDefaults : std::vector<float>{};
  bindings_.clear();
}

int Animator::ParameterToWrite(std::string_view name, bool trigger) {
  EnsureParameters();
  int i = !controller ? -1 : trigger ? controller->FindTrigger(name) : controller->FindFloat(name);
  if (i < 0)
    WarnOnce(std::string(trigger ? "no trigger \"" : "no float parameter \"") + std::string(name) + "\" in its controller");
  return i;
}

void Animator::SetTrigger(std::string_view name) {
  if (int i = ParameterToWrite(name, true); i >= 0) triggers_[size_t(i)] = true;
}

void Animator::ResetTrigger(std::string_view name) {
  if (int i = ParameterToWrite(name, true); i >= 0) triggers_[size_t(i)] = false;
}

// The const readers look at bound_, so a controller assigned a moment ago shows here only after a
// write, Play or Step has adopted it.
bool Animator::IsTriggerSet(std::string_view name) const {
  int i = bound_ ? bound_->FindTrigger(name) : -1;
  return i >= 0 && triggers_[size_t(i)];
}

void Animator::SetFloat(std::string_view name, float value) {
  if (int i = ParameterToWrite(name, false); i >= 0) floats_[size_t(i)] = value;
}

float Animator::GetFloat(std::string_view name) const {
  int i = bound_ ? bound_->FindFloat(name) : -1;
  return i >= 0 ? floats_[size_t(i)] : 0.0f;
}

void Animator::Play(std::string_view name) {
  EnsureParameters();
  int s = controller ? controller->FindState(name) : -1;
  if (s < 0) return WarnOnce("no state \"" + std::string(name) + "\" in its controller");
  Enter(s);
  // Writes the first pose at once instead of leaving the old one until the next LateUpdate.
  Apply();
}

const std::string& Animator::currentState() const {
  return state_ >= 0 && bound_ ? bound_->states[size_t(state_)].name : kNoState;
}

void Animator::Reflect(Reflector& r) {
  r.Field("controller", controller);
  r.Field("unscaledTime", unscaledTime);
  r.Field("speed", speed);
  r.Handler("SetTrigger", [this](const std::string& t) { SetTrigger(t); });
  r.Handler("ResetTrigger", [this](const std::string& t) { ResetTrigger(t); });
  r.Handler("Play", [this](const std::string& s) { Play(s); });
}

void Animator::OnEnable() {
  // Clearing it makes EnsureParameters reset even when the controller is the same as before.
  bound_ = nullptr;  // parameters start over, as the state does
  EnsureParameters();
  if (!controller) return;
  Enter(controller->defaultState);
  Apply();
}

void Animator::LateUpdate() { Step((unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()) * speed); }

void Animator::Enter(int state) {
  state_ = state;
  time_ = 0;
  fresh_ = true;
  ++entries_;
  Bind();
}

// All conditions present must hold, and absent ones are skipped, so a transition with none holds
// at once. Float limits are strict: a value equal to the limit fails.
bool Animator::Holds(const AnimTransition& t) const {
  if (t.trigger >= 0 && !triggers_[size_t(t.trigger)]) return false;
  if (t.floatParam >= 0) {
    float v = floats_[size_t(t.floatParam)];
    if (t.greater && !(v > *t.greater)) return false;
    if (t.less && !(v < *t.less)) return false;
  }
  if (t.exitTime) {
    const AnimState& st = bound_->states[size_t(state_)];
    // time_ is not wrapped for loops, so an exit time can count passes: 1.0 s in a 0.5 s state is
    // 2.0. A state without length counts as finished.
    double normalised = st.length > 0 ? time_ / st.length : 1.0;
    if (normalised + 1e-6 < *t.exitTime) return false;
  }
  return true;
}

void Animator::Step(float dt) {
  EnsureParameters();
  if (!controller) return;
  if (state_ < 0) Enter(controller->defaultState);

  // One transition a frame, any-state ones first; the trigger it used is spent.
  const AnimTransition* fire = nullptr;
  // Unless self is set, a transition into the current state is skipped; otherwise a lasting float
  // condition would restart it every frame.
  for (const auto& t : controller->anyState)
    if ((t.to != state_ || t.self) && Holds(t)) {
      fire = &t;
      break;
    }
  if (!fire)
    for (const auto& t : controller->states[size_t(state_)].transitions)
      if (Holds(t)) {
        fire = &t;
        break;
      }
  if (fire) {
    // Spent only by the transition that fires; a trigger with no match stays set for a later
    // state.
    if (fire->trigger >= 0) triggers_[size_t(fire->trigger)] = false;
    Enter(fire->to);
  }

  // Events fire when their time lies after from, so -1 on the first step lets an event at time 0
  // through.
  double from = fresh_ ? -1.0 : time_;
  fresh_ = false;
  const AnimState& now = controller->states[size_t(state_)];
  // A decorative loop holds its first pose while the player has motion reduced.
  if (now.decorative && Motion::Reduced()) time_ = 0;
  else time_ += double(dt) * now.speed;
  unsigned entry = entries_;
  Apply();
  // Writing the pose can switch objects on or off, this one included, so events are dropped if the
  // state was entered again or the animator was disabled.
  if (entry == entries_ && isActiveAndEnabled()) FireEvents(from, time_);
}

// Resolves paths and fields once per entry to spare the search each frame. A track that cannot be
// resolved keeps ok false and is skipped by Apply while the others play.
void Animator::Bind() {
  const AnimState& st = controller->states[size_t(state_)];
  bindings_.assign(st.tracks.size(), Binding{});
  for (size_t i = 0; i < st.tracks.size(); ++i) {
    const AnimTrack& t = st.tracks[i];
    Binding& b = bindings_[i];
    GameObject* o = t.path.empty() ? gameObject() : gameObject()->Find(t.path);
    if (!o) {
      WarnOnce("state \"" + st.name + "\": no object \"" + t.path + "\" below it");
      continue;
    }
    b.object = o;
    switch (t.property) {
      case AnimProperty::Position:
      case AnimProperty::Rotation:
      case AnimProperty::Scale:
      case AnimProperty::Active: b.ok = true; break;
      case AnimProperty::Color:
      case AnimProperty::Alpha:
        for (auto& c : o->components()) {
          if (!TypeIs(*c, t.typeName)) continue;
          // Prefers the Tintable interface; other components qualify through a reflected Color
          // field named "color".
          if (auto* tint = dynamic_cast<Tintable*>(c.get())) {
            b.component = c.get();
            b.tint = tint;
            b.ok = true;
            break;
          }
          Reflector r;
          c->Reflect(r);
          const auto* f = r.FindField("color");
          if (f && f->ops == OpsFor<Color>()) {
            b.component = c.get();
            // The address points into the component, so it outlives the local Reflector but not
            // the component, hence the Ref stored beside it.
            b.field = f->address;
            b.ops = f->ops;
            b.ok = true;
            break;
          }
        }
        if (!b.ok) WarnOnce("state \"" + st.name + "\": \"" + o->Path() + "\" has no component with a colour");
        break;
      case AnimProperty::Field:
      case AnimProperty::Enabled:
        for (auto& c : o->components()) {
          if (!TypeIs(*c, t.typeName)) continue;
          b.component = c.get();
          if (t.property == AnimProperty::Enabled) {
            b.ok = true;
            break;
          }
          Reflector r;
          c->Reflect(r);
          const auto* f = r.FindField(t.field);
          // A count mismatch is refused, so a three-value track cannot be bound to a float.
          if (f && DimsOf(f->ops) == t.dims) {
            b.field = f->address;
            b.ops = f->ops;
            b.ok = true;
          }
          // The search ends at the first component of the type, even when its field does not fit.
          break;
        }
        if (!b.ok)
          WarnOnce("state \"" + st.name + "\": \"" + o->Path() + "\" has no " + t.typeName + " with a field \"" +
                   t.field + "\" of " + std::to_string(t.dims) + " value(s)");
        break;
    }
  }
}

void Animator::Apply() {
  if (state_ < 0 || !bound_) return;
  const AnimState& st = bound_->states[size_t(state_)];
  // Loops wrap and others hold their last pose: at 1.3 s with length 0.5 a loop samples 0.3, a
  // single play 0.5.
  float t = float(st.loop && st.length > 0 ? std::fmod(time_, double(st.length)) : std::min(time_, double(st.length)));
  for (size_t i = 0; i < bindings_.size() && i < st.tracks.size(); ++i) {
    const Binding& b = bindings_[i];
    GameObject* o = b.object.get();
    // The object may have been destroyed since the state was entered.
    if (!b.ok || !o) continue;
    const AnimTrack& track = st.tracks[i];
    glm::vec4 v = track.Sample(t);
    Transform& tr = o->transform();
    switch (track.property) {
      case AnimProperty::Position: tr.SetLocalPosition(WithAxis(tr.localPosition(), track.axis, v)); break;
      case AnimProperty::Scale: tr.SetLocalScale(WithAxis(tr.localScale(), track.axis, v)); break;
      case AnimProperty::Rotation:
        tr.SetLocalEulerAngles(track.axis < 0 ? glm::vec3(v) : WithAxis(tr.localEulerAngles(), track.axis, v));
        break;
      case AnimProperty::Active: o->SetActive(v.x > 0.5f); break;
      case AnimProperty::Color:
      case AnimProperty::Alpha: {
        if (!b.component) break;
        // Starts from the current colour, so an alpha track leaves red, green and blue as other
        // code set them.
        Color c = b.tint ? b.tint->GetColor() : *static_cast<Color*>(b.field);
        if (track.property == AnimProperty::Color) c = {v.r, v.g, v.b, v.a};
        else c.a = v.x;
        if (b.tint) b.tint->SetColor(c);
        else *static_cast<Color*>(b.field) = c;
        break;
      }
      case AnimProperty::Field:
        if (b.component) WriteField(b.field, b.ops, v);
        break;
      case AnimProperty::Enabled:
        if (Component* c = b.component.get()) c->SetEnabled(v.x > 0.5f);
        break;
    }
  }
}

// Fires events in the span after from, up to and including to, so adjoining steps neither miss nor
// repeat one. A clock that stands still or runs backwards fires none.
void Animator::FireEvents(double from, double to) {
  const AnimState& st = bound_->states[size_t(state_)];
  if (st.events.empty() || to <= from) return;
  const double len = st.length;
  const bool loop = st.loop && len > 0;
  // Covers each pass the step touches. With length 0.5, from 0.4 and to 1.1, k runs 0 to 2 and an
  // event at 0.2 is tried at 0.2, 0.7 and 1.2; only 0.7 fires. The clamp handles the -1 of a first
  // step.
  long long k0 = loop ? std::max(0LL, (long long)std::floor(from / len)) : 0;
  long long k1 = loop ? (long long)std::floor(to / len) : 0;
  const unsigned entry = entries_;
  for (long long k = k0; k <= k1; ++k) {
    for (const AnimEvent& ev : st.events) {
      double at = ev.time + double(k) * len;
      if (!(at > from && at <= to)) continue;
      // Looked up when the event fires, so objects added or replaced since entry are found.
      GameObject* o = ev.path.empty() ? gameObject() : gameObject()->Find(ev.path);
      Component* receiver = nullptr;
      if (o)
        for (auto& c : o->components()) {
          if (!TypeIs(*c, ev.typeName)) continue;
          Reflector r;
          c->Reflect(r);
          if (r.FindHandler(ev.handler)) {
            receiver = c.get();
            break;
          }
        }
      if (!receiver) {
        WarnOnce("state \"" + st.name + "\": event \"" + ev.handler + "\" has no receiver on \"" +
                 (o ? o->Path() : ev.path) + "\"");
        continue;
      }
      std::string err;
      if (!InvokeHandler(*receiver, ev.handler, ev.arg, err)) Debug::LogError(err);
      // A handler may change the state or switch this animator off: the rest of this clip is then moot.
      if (entry != entries_ || !isActiveAndEnabled()) return;
    }
  }
}

void SetTrigger(const Ref<Animator>& animator, std::string_view trigger) {
  if (Animator* a = animator.get()) a->SetTrigger(trigger);
}

// Does nothing for a null object or one without an animator, so panels can call it without
// checking.
void SetTriggerOn(GameObject* o, std::string_view trigger) {
  if (Animator* a = o ? o->GetComponent<Animator>() : nullptr) a->SetTrigger(trigger);
}

}  // namespace jp
