#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <unordered_map>

#include "platform/core/debug.h"
#include "platform/physics/install.h"
#include "platform/physics/physics_world_impl.h"
#include "platform/physics/primitive_hull.h"

namespace jp {

PhysicsWorld::Impl::Impl() {
  world.getPairCache()->setOverlapFilterCallback(&filter);
  dispatcher.setNearCallback(NearCallback);
  // Only awake objects get their boxes refreshed each step; whatever else moves refreshes its own box
  // (SyncIn, WriteBack), so a sleeping pile and its walls cost nothing here.
  world.setForceUpdateAllAabbs(false);
  world.setGravity(B(gravity));
  gContactAddedCallback = CombineMaterials;
}

PhysicsWorld::Impl::~Impl() {
  while (!recs.empty()) Remove(recs.back().get());
}

namespace {
// The last lookup: every component call asks for the world, and the engine's module search casts.
const Engine* gLookedUpIn = nullptr;
PhysicsWorld* gLookedUp = nullptr;
}  // namespace

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() {
  if (gLookedUp == this) gLookedUp = nullptr, gLookedUpIn = nullptr;
}

PhysicsWorld* PhysicsWorld::Current() {
  if (!Engine::Exists()) return nullptr;
  const Engine* e = &Engine::Get();
  if (e != gLookedUpIn || !gLookedUp) {
    gLookedUp = e->GetModule<PhysicsWorld>();
    gLookedUpIn = gLookedUp ? e : nullptr;
  }
  return gLookedUp;
}

void PhysicsWorld::FixedStep(float dt) {
  Impl& m = *impl_;
  m.SyncIn();
  for (auto& up : m.recs) {
    btRigidBody* b = up->body();
    if (!b) continue;
    // Bullet gives a kinematic body the velocity of its move since the last step. One built since then
    // (a body just taken by a carrier) was built where a query between steps found it, which may be
    // far from where it stands now: its first step starts here, not from there.
    if (up->fresh) {
      b->setInterpolationWorldTransform(b->getWorldTransform());
      up->fresh = false;
    }
    Rigidbody* rb = up->rb;
    up->preVelocity = b->getLinearVelocity();
    up->wasActive = b->isActive();
    up->stepStart = b->getWorldTransform().getOrigin();
    if (!up->kinematic && (rb->pendingForce_ != glm::vec3(0) || rb->pendingTorque_ != glm::vec3(0))) {
      b->activate(true);  // a sleeping body ignores forces
      b->applyCentralForce(B(rb->pendingForce_));
      b->applyTorque(B(rb->pendingTorque_));
    }
    rb->pendingForce_ = rb->pendingTorque_ = glm::vec3(0);
  }
  m.world.asleep = std::all_of(m.recs.begin(), m.recs.end(), [](const std::unique_ptr<Rec>& r) {
    return !r->body() || r->kinematic || r->body()->getActivationState() == ISLAND_SLEEPING;
  });
  m.world.stepSimulation(dt, 1, dt);
  ++steps_;
  m.SweepFastBodies();
  m.WriteBack();
  m.world.updateAabbs();
  m.FindCollisions();
  m.FindTriggers();
  m.Deliver();
}

void PhysicsWorld::SetGravity(const glm::vec3& g) {
  gravity_ = impl_->gravity = g;
  impl_->world.setGravity(B(g));
  for (auto& r : impl_->recs)
    if (btRigidBody* b = r->body()) {
      b->setGravity(r->rb->useGravity ? B(g) : btVector3(0, 0, 0));
      SetSleepThresholds(*b, g);
      if (!r->kinematic) b->activate(true);
    }
}

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                           bool hitTriggers) {
  Impl& m = *impl_;
  float len = glm::length(direction);
  if (len < 1e-12f || !(maxDistance > 0)) return false;
  // A query sees every transform as it is now; fields changed since the frame's first query count from
  // the next step. Several rays in a row then cost one sync.
  const long long frame = Engine::Exists() ? Engine::Get().frameCount() : -1;
  if (frame != m.queriedFrame || Transform::changeCount() != m.syncedChanges) m.SyncIn();
  m.queriedFrame = frame;
  float dist = std::min(maxDistance, 1e6f);
  btVector3 from = B(origin), to = B(origin + direction / len * dist);
  struct Query : btCollisionWorld::ClosestRayResultCallback {
    using ClosestRayResultCallback::ClosestRayResultCallback;
    bool triggers = true;
    int child = 0;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      // Triggers pair with nothing, so Bullet's own two-way mask test would skip them.
      return triggers || proxy->m_collisionFilterGroup != kTrigger;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
      child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
      return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
  } q(from, to);
  q.triggers = hitTriggers;
  m.world.rayTest(from, to, q);
  if (!q.hasHit()) return false;
  auto* r = static_cast<Rec*>(q.m_collisionObject->getUserPointer());
  Collider* c = r ? r->ColliderAt(q.child) : nullptr;
  if (!c) return false;
  hit.collider = c;
  hit.rigidbody = c->attachedRigidbody();
  hit.point = G(q.m_hitPointWorld);
  hit.normal = glm::normalize(G(q.m_hitNormalWorld));
  hit.distance = float(q.m_closestHitFraction) * dist;
  return true;
}

void PhysicsWorld::SyncIn() { impl_->SyncIn(); }

void PhysicsWorld::OnObjectDeleted(GameObject* o) {
  ++impl_->bodyEpoch;
  for (Rec* r : impl_->RecsOf(o)) {
    for (Collider* c : r->colliders) impl_->DropPairs(c);
    impl_->Remove(r);
  }
  for (auto& c : o->components())
    if (auto* col = dynamic_cast<Collider*>(c.get())) impl_->DropPairs(col);
}

void PhysicsWorld::ComponentEnabled(Collider* c) {
  c->live_ = true;
  impl_->Rebuild(c->gameObject());
}

void PhysicsWorld::ComponentDisabled(Collider* c) {
  c->live_ = false;
  impl_->DropPairs(c);
  impl_->Rebuild(c->gameObject());
}

void PhysicsWorld::ComponentEnabled(Rigidbody* rb) {
  rb->live_ = true;
  ++impl_->bodyEpoch;
  impl_->Rebuild(rb->gameObject());
}

void PhysicsWorld::ComponentDisabled(Rigidbody* rb) {
  rb->live_ = false;
  ++impl_->bodyEpoch;
  impl_->Rebuild(rb->gameObject());
}

void PhysicsWorld::SyncObject(GameObject* o) { impl_->RebuildChanged(o); }

glm::vec3 PhysicsWorld::VelocityOf(const Rigidbody* rb, bool angular) const {
  Rec* r = impl_->BodyRec(rb);
  if (!r) return angular ? rb->angularVelocity_ : rb->velocity_;
  return G(angular ? r->body()->getAngularVelocity() : r->body()->getLinearVelocity());
}

void PhysicsWorld::SetVelocityOf(Rigidbody* rb, const glm::vec3& v, bool angular) {
  SyncObject(rb->gameObject());
  Rec* r = impl_->BodyRec(rb);
  if (!r) {
    (angular ? rb->angularVelocity_ : rb->velocity_) = v;
    return;
  }
  if (r->kinematic) return;
  btRigidBody* b = r->body();
  // Frozen axes hold whatever is asked of them.
  if (angular)
    b->setAngularVelocity(B(v) * b->getAngularFactor());
  else
    b->setLinearVelocity(B(v) * b->getLinearFactor());
  b->activate(true);
}

void PhysicsWorld::AddForceOf(Rigidbody* rb, const glm::vec3& f, ForceMode mode, bool torque) {
  SyncObject(rb->gameObject());
  Rec* r = impl_->BodyRec(rb);
  if (r && r->kinematic) return;
  float mass = std::max(rb->mass, 1e-4f);
  btRigidBody* b = r ? r->body() : nullptr;
  if (!torque) {
    switch (mode) {
      case ForceMode::Force: rb->pendingForce_ += f; break;
      case ForceMode::Acceleration: rb->pendingForce_ += f * mass; break;
      case ForceMode::Impulse: SetVelocityOf(rb, VelocityOf(rb, false) + f / mass, false); break;
      case ForceMode::VelocityChange: SetVelocityOf(rb, VelocityOf(rb, false) + f, false); break;
    }
    return;
  }
  switch (mode) {
    case ForceMode::Force: rb->pendingTorque_ += f; break;
    case ForceMode::Acceleration:
      if (b) {
        btMatrix3x3 inv = b->getInvInertiaTensorWorld();
        if (std::fabs(inv.determinant()) > 1e-12f) rb->pendingTorque_ += G(inv.inverse() * B(f));
      }
      break;
    case ForceMode::Impulse:
      if (b) {
        b->applyTorqueImpulse(B(f));
        b->activate(true);
      }
      break;
    case ForceMode::VelocityChange: SetVelocityOf(rb, VelocityOf(rb, true) + f, true); break;
  }
}

bool PhysicsWorld::SleepingOf(const Rigidbody* rb) const {
  Rec* r = impl_->BodyRec(rb);
  return r && !r->kinematic && r->body()->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::SetSleeping(Rigidbody* rb, bool sleep) {
  Rec* r = impl_->BodyRec(rb);
  if (!r || r->kinematic) return;
  btRigidBody* b = r->body();
  if (sleep) {
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    b->forceActivationState(ISLAND_SLEEPING);
    impl_->anyAsleep = true;
  } else {
    b->activate(true);
  }
}

bool PhysicsWorld::SimulatedOf(const Rigidbody* rb) const {
  Rec* r = impl_->BodyRec(rb);
  return r && !r->kinematic;
}

std::vector<Rigidbody*> PhysicsWorld::SimulatedBodies() const {
  std::vector<Rigidbody*> out;
  for (auto& r : impl_->recs)
    if (r->kind == Rec::Kind::Body && !r->kinematic) out.push_back(r->rb);
  // A rebuilt body moves to the end of the world's list; callers get the components' own order.
  std::sort(out.begin(), out.end(), [](const Rigidbody* a, const Rigidbody* b) { return a->sequence() < b->sequence(); });
  return out;
}

std::optional<Bounds> PhysicsWorld::BoundsOf(const Collider* c) const { return impl_->BoundsOf(c); }

void InstallPhysics(Engine& engine, const RunOptions&) { engine.AddModule(std::make_unique<PhysicsWorld>()); }

}  // namespace jp
