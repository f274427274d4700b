/*
 * Works out poses in a tree of objects from the local position, rotation and scale that each node
 * stores. World values are not cached: every read climbs through parent() to the root, so moving
 * an ancestor needs no update of its children. World setters convert their argument into the
 * parent's space and end in the local setters, which normalise rotations and bump the change
 * counters.
 */
#include "platform/core/transform.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace jp {
namespace {
// fmod keeps the sign of its input, so -90 stays -90 and then reads 270, while 725 reads 5.
float Wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  // Values a hair under 360 read as 0, as a player would expect of a whole turn.
  if (r >= 360.0f - 1e-4f) r = 0;
  return r;
}
}  // namespace

Transform* Transform::parent() const {
  GameObject* p = owner_->parent();
  return p ? &p->transform() : nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  // The world pose must be read before MoveToParent, because these getters climb whatever parent
  // is current.
  glm::vec3 p = position();
  glm::quat q = rotation();
  glm::vec3 s = lossyScale();
  Engine::Get().MoveToParent(owner_, parent ? parent->gameObject() : nullptr);
  if (worldPositionStays) {
    SetPosition(p);
    SetRotation(q);
    // A world scale of 6 under a parent scaled by 2 becomes 3 locally. On an axis where the
    // parent's scale is 0 the world value is kept, which avoids a division by zero.
    glm::vec3 ps = parent ? parent->lossyScale() : glm::vec3(1);
    localScale_ = glm::vec3(ps.x != 0 ? s.x / ps.x : s.x, ps.y != 0 ? s.y / ps.y : s.y, ps.z != 0 ? s.z / ps.z : s.z);
  }
  // version() adds up the ancestors' counts, so a new parent may bring a smaller sum; the big step
  // makes it unlikely that the total lands on its old value.
  version_ += 1000;
  ++changes_;
}

int Transform::childCount() const { return int(owner_->children().size()); }
Transform* Transform::GetChild(int i) const { return &owner_->children().at(size_t(i))->transform(); }
Transform* Transform::Find(std::string_view path) const {
  GameObject* g = owner_->Find(path);
  return g ? &g->transform() : nullptr;
}
Transform* Transform::root() const { return &owner_->Root()->transform(); }
// The walk starts at this transform, so it counts as a child of itself; a null other gives false.
bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent())
    if (t == other) return true;
  return false;
}

glm::quat Transform::EulerToQuat(const glm::vec3& d) {
  glm::vec3 r = glm::radians(d);
  return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
         glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

// Undoes the y * x * z product of EulerToQuat from its matrix, where element (1, 2) is -sin x.
// asin limits x to -90..90 before wrapping, so (100, 0, 0) comes back as (80, 180, 180), the same
// rotation.
glm::vec3 Transform::QuatToEuler(const glm::quat& q) {
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  auto at = [&](int row, int col) { return m[col][row]; };
  float sx = -at(1, 2);
  float x, y, z;
  if (std::fabs(sx) < 0.99999f) {
    x = std::asin(sx);
    y = std::atan2(at(0, 2), at(2, 2));
    z = std::atan2(at(1, 0), at(1, 1));
  } else {
    // Looking straight up or down, y and z turn about the same axis, so z is set to 0 and y takes
    // both: (90, 30, 10) reads back as (90, 20, 0).
    x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
    y = std::atan2(-at(2, 0), at(0, 0));
    z = 0;
  }
  return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

glm::vec3 Transform::localEulerAngles() const { return QuatToEuler(localRotation_); }
void Transform::SetLocalEulerAngles(const glm::vec3& d) { SetLocalRotation(EulerToQuat(d)); }

glm::mat4 Transform::localMatrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1), localPosition_);
  m *= glm::mat4_cast(localRotation_);
  return glm::scale(m, localScale_);
}

glm::mat4 Transform::localToWorldMatrix() const {
  Transform* p = parent();
  return p ? p->localToWorldMatrix() * localMatrix() : localMatrix();
}

glm::vec3 Transform::position() const {
  Transform* p = parent();
  return p ? glm::vec3(p->localToWorldMatrix() * glm::vec4(localPosition_, 1)) : localPosition_;
}

void Transform::SetPosition(const glm::vec3& w) {
  Transform* p = parent();
  SetLocalPosition(p ? glm::vec3(p->worldToLocalMatrix() * glm::vec4(w, 1)) : w);
}

glm::quat Transform::rotation() const {
  Transform* p = parent();
  return p ? p->rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(const glm::quat& q) {
  Transform* p = parent();
  SetLocalRotation(p ? glm::inverse(p->rotation()) * q : q);
}

glm::vec3 Transform::eulerAngles() const { return QuatToEuler(rotation()); }
void Transform::SetEulerAngles(const glm::vec3& d) { SetRotation(EulerToQuat(d)); }

glm::vec3 Transform::lossyScale() const {
  Transform* p = parent();
  return p ? p->lossyScale() * localScale_ : localScale_;
}

void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
  SetPosition(p);
  SetRotation(q);
}

void Transform::Rotate(const glm::vec3& eulerDegrees) {
  SetLocalRotation(localRotation_ * EulerToQuat(eulerDegrees));
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
  glm::vec3 f = target - position();
  if (glm::length(f) < 1e-6f) return;
  f = glm::normalize(f);
  // Up cross forward gives +x in these left-handed axes. It vanishes when looking along worldUp,
  // hence the fixed x axis below.
  glm::vec3 r = glm::cross(worldUp, f);
  if (glm::length(r) < 1e-6f) r = glm::vec3(1, 0, 0);
  r = glm::normalize(r);
  glm::vec3 u = glm::cross(f, r);
  SetRotation(glm::quat_cast(glm::mat3(r, u, f)));
}

unsigned Transform::version() const {
  Transform* p = parent();
  return version_ + (p ? p->version() : 0);
}

}  // namespace jp
