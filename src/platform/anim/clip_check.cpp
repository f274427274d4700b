#include "platform/anim/clip_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/anim/animator.h"

namespace jp {
namespace {

std::string Seconds(float t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g s", double(t));
  return buf;
}

std::string Vec(const glm::vec3& v) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%g, %g, %g)", double(v.x), double(v.y), double(v.z));
  return buf;
}

// The axes a transform track writes, with the keyed value spread over a vector.
glm::vec3 Keyed(const AnimTrack& t, const glm::vec4& v, const glm::vec3& rest) {
  if (t.axis < 0) return glm::vec3(v);
  glm::vec3 out = rest;
  out[t.axis] = v.x;
  return out;
}

// Where the object stands while the animator rests: the default state's pose at its start for what that
// state animates (the animator has already written it), otherwise the scene's own value.
glm::vec3 RestValue(const Transform& tr, AnimProperty p) {
  return p == AnimProperty::Scale ? tr.localScale() : tr.localPosition();
}

// The state goes on (at its end or on a trigger) to a state that has no track for the same property of
// the same object, so the object keeps the value this clip ended with. An object the clip switches off at its end may be left anywhere.
bool LeavesAsIs(const AnimatorController& c, const AnimState& st, const AnimTrack& t) {
  for (const AnimTrack& u : st.tracks)
    if (u.path == t.path && u.property == AnimProperty::Active && u.keys.back().value.x <= 0.5f) return false;
  for (const AnimTransition& tr : st.transitions) {
    if (tr.to < 0 || size_t(tr.to) >= c.states.size()) continue;
    bool animated = false;
    for (const AnimTrack& u : c.states[size_t(tr.to)].tracks)
      if (u.path == t.path && u.property == t.property && (u.axis < 0 || u.axis == t.axis)) animated = true;
    if (!animated) return true;
  }
  return false;
}

bool Far(AnimProperty p, const glm::vec3& v, const glm::vec3& rest) {
  if (p == AnimProperty::Scale) {
    for (int i = 0; i < 3; ++i)
      if (std::fabs(rest[i]) > 1e-6f && !(v[i] / rest[i] >= 0.5f && v[i] / rest[i] <= 2)) return true;
    return false;
  }
  float size = std::max({1.0f, std::fabs(rest.x), std::fabs(rest.y), std::fabs(rest.z)});
  return glm::length(v - rest) > 0.5f * size;
}

}  // namespace

void CheckAnimatorClips(GameObject* root, const std::string& where, std::vector<std::string>& errors,
                        std::vector<std::string>& warnings) {
  if (!root) return;
  for (Animator* a : root->GetComponentsInChildren<Animator>(true)) {
    const AnimatorController* c = a->controller.get();
    if (!c) continue;
    GameObject* self = a->gameObject();
    for (const AnimState& st : c->states) {
      for (const AnimTrack& t : st.tracks) {
        GameObject* o = t.path.empty() ? self : self->Find(t.path);
        if (!o || t.keys.empty()) continue;
        std::string head = where + ": \"" + o->Path() + "\", animator on \"" + self->Path() + "\", state \"" +
                           st.name + "\": ";
        if (t.property == AnimProperty::Active) {
          const AnimKey& first = t.keys.front();
          if (first.value.x <= 0.5f && first.time > 0)
            errors.push_back(head + "the active track switches its object off from the start of the clip (its first key, at " +
                             Seconds(first.time) + ", is held from 0); key the value it starts with at 0");
          continue;
        }
        if (t.property != AnimProperty::Scale && t.property != AnimProperty::Position) continue;
        glm::vec3 rest = RestValue(o->transform(), t.property);
        // Scale keys are absolute: one that swells the object past three times its own size was most
        // likely written for an object of scale 1.
        if (t.property == AnimProperty::Scale)
          for (const AnimKey& k : t.keys) {
            glm::vec3 v = Keyed(t, k.value, rest);
            bool far = false;
            for (int i = 0; i < 3; ++i)
              if (std::fabs(rest[i]) > 1e-6f && !(v[i] / rest[i] <= 3)) far = true;
            if (far) {
              warnings.push_back(head + "a scale key " + Vec(v) + " at " + Seconds(k.time) +
                                 " is far from the object's scale at rest " + Vec(rest) +
                                 " (scale keys are absolute: key the object's own scale)");
              break;
            }
          }
        // Where the clip leaves the object when the animator moves on to a state that does not animate it.
        if (!LeavesAsIs(*c, st, t)) continue;
        glm::vec3 end = Keyed(t, t.keys.back().value, rest);
        if (Far(t.property, end, rest))
          warnings.push_back(head + "the clip leaves the object at " + std::string(t.property == AnimProperty::Scale ? "scale " : "position ") +
                             Vec(end) + ", far from its value at rest " + Vec(rest));
      }
    }
  }
}

}  // namespace jp
