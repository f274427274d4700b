/*
 * Passes the physics components' calls to the current PhysicsWorld and, when there is none, falls
 * back to values kept on the component or to a plain default. Bodies and colliders report to the
 * world as they are enabled and disabled; a collider gives its shape as a ShapeDesc through
 * Describe(), which each shape class fills in. The Physics functions follow the same split, and
 * RegisterPhysicsTypes() enters the concrete components in the registry.
 */
#include <algorithm>

#include "platform/core/debug.h"
#include "platform/core/reflect.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/primitive_hull.h"
#include "platform/physics/register.h"

namespace jp {

// ---- Rigidbody ----

void Rigidbody::Reflect(Reflector& r) {
  r.Field("mass", mass);
  r.Field("drag", drag);
  r.Field("angularDrag", angularDrag);
  r.Field("useGravity", useGravity);
  r.Field("isKinematic", isKinematic);
  r.Field("constraints", constraints);
}

void Rigidbody::OnEnable() {
  if (auto* w = PhysicsWorld::Current()) w->ComponentEnabled(this);
}
void Rigidbody::OnDisable() {
  if (auto* w = PhysicsWorld::Current()) w->ComponentDisabled(this);
  // Cleared even without a world, so a disabled body is not left marked as live.
  live_ = false;
}

glm::vec3 Rigidbody::velocity() const {
  auto* w = PhysicsWorld::Current();
  // The flag picks the motion: false for linear, true for angular, here and in SetVelocityOf() and
  // AddForceOf().
  return w ? w->VelocityOf(this, false) : velocity_;
}
void Rigidbody::SetVelocity(const glm::vec3& v) {
  if (auto* w = PhysicsWorld::Current())
    w->SetVelocityOf(this, v, false);
  else
    velocity_ = v;
}
glm::vec3 Rigidbody::angularVelocity() const {
  auto* w = PhysicsWorld::Current();
  return w ? w->VelocityOf(this, true) : angularVelocity_;
}
void Rigidbody::SetAngularVelocity(const glm::vec3& v) {
  if (auto* w = PhysicsWorld::Current())
    w->SetVelocityOf(this, v, true);
  else
    angularVelocity_ = v;
}

void Rigidbody::AddForce(const glm::vec3& f, ForceMode mode) {
  if (auto* w = PhysicsWorld::Current()) {
    w->AddForceOf(this, f, mode, false);
    return;
  }
  if (isKinematic) return;
  // The floor keeps the impulse case from dividing by a zero mass.
  float m = std::max(mass, 1e-4f);
  // Force and Acceleration add up as a force, the other two change the velocity at once. With mass
  // 2, an Acceleration of 10 adds a force of 20, and an Impulse of 10 adds 5 to the velocity.
  switch (mode) {
    case ForceMode::Force: pendingForce_ += f; break;
    case ForceMode::Acceleration: pendingForce_ += f * m; break;
    case ForceMode::Impulse: velocity_ += f / m; break;
    case ForceMode::VelocityChange: velocity_ += f; break;
  }
}

void Rigidbody::AddTorque(const glm::vec3& t, ForceMode mode) {
  if (auto* w = PhysicsWorld::Current()) {
    w->AddForceOf(this, t, mode, true);
    return;
  }
  if (!isKinematic && mode == ForceMode::Force) pendingTorque_ += t;
  if (!isKinematic && mode == ForceMode::VelocityChange) angularVelocity_ += t;
}

void Rigidbody::MovePosition(const glm::vec3& p) { transform().SetPosition(p); }
void Rigidbody::MoveRotation(const glm::quat& q) { transform().SetRotation(q); }

bool Rigidbody::IsSleeping() const {
  auto* w = PhysicsWorld::Current();
  return w && w->SleepingOf(this);
}
void Rigidbody::WakeUp() {
  if (auto* w = PhysicsWorld::Current()) w->SetSleeping(this, false);
}
void Rigidbody::Sleep() {
  if (auto* w = PhysicsWorld::Current()) w->SetSleeping(this, true);
}
bool Rigidbody::simulated() const {
  auto* w = PhysicsWorld::Current();
  return w && w->SimulatedOf(this);
}

// ---- colliders ----

void Collider::Reflect(Reflector& r) {
  r.Field("isTrigger", isTrigger);
  r.Field("friction", friction);
  r.Field("bounciness", bounciness);
  r.Field("continuousCollision", continuousCollision);
}

void Collider::OnEnable() {
  if (auto* w = PhysicsWorld::Current()) w->ComponentEnabled(this);
}
void Collider::OnDisable() {
  if (auto* w = PhysicsWorld::Current()) w->ComponentDisabled(this);
  live_ = false;
}

Rigidbody* Collider::attachedRigidbody() const {
  // The search starts at this object and climbs, so a collider on a child belongs to the nearest
  // enabled body above it; a disabled body is passed over.
  for (GameObject* o = gameObject(); o; o = o->parent())
    if (auto* rb = o->GetComponent<Rigidbody>(); rb && rb->enabled()) return rb;
  return nullptr;
}

Bounds Collider::bounds() const {
  if (auto* w = PhysicsWorld::Current())
    if (auto b = w->BoundsOf(this)) return *b;
  ShapeDesc d = Describe();
  // A mirrored object has a negative scale: without abs, a box of (1, 2, 1) under a scale of (-2,
  // 1, 1) would get a width of -2 instead of 2.
  glm::vec3 s = glm::abs(transform().lossyScale());
  glm::vec3 size = d.kind == ShapeDesc::Kind::Box ? d.size * s : glm::vec3(2 * d.radius) * s;
  return {transform().TransformPoint(d.center), size};
}

void BoxCollider::Reflect(Reflector& r) {
  Collider::Reflect(r);
  r.Field("center", center);
  r.Field("size", size);
}
// Sets only what its kind uses. The rest keeps its defaults, so two descriptions of the same box
// compare equal.
ShapeDesc BoxCollider::Describe() const {
  ShapeDesc d;
  d.kind = ShapeDesc::Kind::Box;
  d.center = center;
  d.size = size;
  return d;
}

void SphereCollider::Reflect(Reflector& r) {
  Collider::Reflect(r);
  r.Field("center", center);
  r.Field("radius", radius);
}
ShapeDesc SphereCollider::Describe() const {
  ShapeDesc d;
  d.kind = ShapeDesc::Kind::Sphere;
  d.center = center;
  d.radius = radius;
  return d;
}

void CapsuleCollider::Reflect(Reflector& r) {
  Collider::Reflect(r);
  r.Field("center", center);
  r.Field("radius", radius);
  r.Field("height", height);
  r.Field("direction", direction);
}
ShapeDesc CapsuleCollider::Describe() const {
  ShapeDesc d;
  d.kind = ShapeDesc::Kind::Capsule;
  d.center = center;
  d.radius = radius;
  d.height = height;
  d.direction = direction;
  return d;
}

void MeshCollider::Reflect(Reflector& r) {
  Collider::Reflect(r);
  r.Field("mesh", mesh);
  r.Field("convex", convex);
}
ShapeDesc MeshCollider::Describe() const {
  ShapeDesc d;
  d.kind = ShapeDesc::Kind::Hull;
  d.points = PrimitiveHullPoints(mesh);
  // Describe() is const and can be called repeatedly, so the mutable warned_ limits the message to
  // one per collider. The fallback box takes ShapeDesc's defaults: size 1 about the object's
  // origin.
  if (!d.points) {
    if (!warned_) Debug::LogWarning("MeshCollider on \"" + gameObject()->Path() + "\": unknown mesh \"" + mesh + "\", using a box");
    warned_ = true;
    d.kind = ShapeDesc::Kind::Box;
  }
  return d;
}

// ---- physics facade ----

namespace {
// Used only while there is no world: SetGravity() changes either the world's value or this one,
// not both.
glm::vec3 g_gravityWithoutWorld{0, -9.81f, 0};
}

glm::vec3 Physics::gravity() {
  auto* w = PhysicsWorld::Current();
  return w ? w->gravity() : g_gravityWithoutWorld;
}
void Physics::SetGravity(const glm::vec3& g) {
  if (auto* w = PhysicsWorld::Current())
    w->SetGravity(g);
  else
    g_gravityWithoutWorld = g;
}
bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                      bool hitTriggers) {
  auto* w = PhysicsWorld::Current();
  // Without a world this is a miss, and hit is left as the caller passed it.
  return w && w->Raycast(origin, direction, hit, maxDistance, hitTriggers);
}
std::vector<Rigidbody*> Physics::SimulatedBodies() {
  auto* w = PhysicsWorld::Current();
  return w ? w->SimulatedBodies() : std::vector<Rigidbody*>{};
}

// Collider itself is absent because it cannot be created: its Describe() is pure virtual.
void RegisterPhysicsTypes(ComponentRegistry& r) {
  r.Add<Rigidbody>("Rigidbody");
  r.Add<BoxCollider>("BoxCollider");
  r.Add<SphereCollider>("SphereCollider");
  r.Add<CapsuleCollider>("CapsuleCollider");
  r.Add<MeshCollider>("MeshCollider");
}

}  // namespace jp
