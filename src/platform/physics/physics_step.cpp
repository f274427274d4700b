/*
 * Advances the Bullet world by one step, on a shorter path while every dynamic body sleeps, wakes
 * sleeping bodies near a box, and stops fast bodies at the first surface in their way. FixedStep
 * sets the asleep flag and records each body's stepStart before stepping. SweepFastBodies measures
 * the new pose against stepStart, so it has to run after the step and before poses are written
 * back.
 */
#include "platform/physics/physics_world_impl.h"

namespace jp {

namespace physics_detail {

void SetSleepThresholds(btRigidBody& b, const glm::vec3& gravity) {
  // Thresholds rise with gravity but never drop below the base pair: at 9.81 or less, zero
  // included, k is 1 and they are 0.8 and 1.0; at 19.62 k is 2 and they are 1.6 and 2.0.
  btScalar k = std::max(btScalar(1), btScalar(glm::length(gravity) / 9.81f));
  b.setSleepingThresholds(btScalar(0.8) * k, btScalar(1.0) * k);
}

bool World::AnyPairAwake() {
  btOverlappingPairCache* pairs = getBroadphase()->getOverlappingPairCache();
  const btBroadphasePair* p = pairs->getOverlappingPairArrayPtr();
  for (int i = 0, n = pairs->getNumOverlappingPairs(); i < n; ++i) {
    auto* a = static_cast<const btCollisionObject*>(p[i].m_pProxy0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(p[i].m_pProxy1->m_clientObject);
    if (a->isActive() || b->isActive()) return true;
  }
  return false;
}

void World::internalSingleStepSimulation(btScalar dt) {
  if (!asleep) {
    btDiscreteDynamicsWorld::internalSingleStepSimulation(dt);
    return;
  }
  // No dynamic body is awake, yet a kinematic one may have moved against a sleeper. Boxes and
  // pairs are refreshed first because AnyPairAwake reads the pair cache and would otherwise judge
  // stale pairs.
  updateAabbs();
  computeOverlappingPairs();
  if (!AnyPairAwake()) return;
  btDispatcherInfo& info = getDispatchInfo();
  info.m_timeStep = dt;
  info.m_stepCount = 0;
  // Contacts have to exist before islands are built from them, and islands before the solver runs
  // on them.
  getDispatcher()->dispatchAllCollisionPairs(getBroadphase()->getOverlappingPairCache(), info, getDispatcher());
  calculateSimulationIslands();
  getSolverInfo().m_timeStep = dt;
  solveConstraints(getSolverInfo());
  integrateTransforms(dt);
  updateActions(dt);
  updateActivationState(dt);
}

}  // namespace physics_detail

void PhysicsWorld::Impl::WakeAround(const btVector3& lo, const btVector3& hi) {
  struct Waker : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
      auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
      if (o->getActivationState() == ISLAND_SLEEPING && !o->isStaticOrKinematicObject() && btRigidBody::upcast(o))
        o->activate(true);
      return true;
    }
  } waker;
  broadphase.aabbTest(lo, hi, waker);
}

void PhysicsWorld::Impl::WakeAround(const Rec& r) {
  if (r.kind == Rec::Kind::Trigger || !anyAsleep) return;
  // Uses the box the broadphase holds at this moment: called before a moved object's box is
  // refreshed, it wakes the old surroundings, afterwards the new ones.
  if (const btBroadphaseProxy* p = r.obj->getBroadphaseHandle()) WakeAround(p->m_aabbMin, p->m_aabbMax);
}

void PhysicsWorld::Impl::SweepFastBodies() {
  struct Sweep : btCollisionWorld::ClosestConvexResultCallback {
    const btCollisionObject* self;
    Rigidbody* rb;
    Sweep(const btVector3& from, const btVector3& to, const btCollisionObject* me, Rigidbody* body, bool all)
        : ClosestConvexResultCallback(from, to), self(me), rb(body) {
      m_collisionFilterGroup = kDynamic;
      m_collisionFilterMask = all ? kStatic | kKinematic | kDynamic : kStatic;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (o == self || !ClosestConvexResultCallback::needsCollision(proxy)) return false;
      auto* other = static_cast<const Rec*>(o->getUserPointer());
      return !(other && other->owner == rb);  // colliders riding on the body itself
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
      btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                       : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      if (n.dot(m_convexToWorld - m_convexFromWorld) >= 0) return 1;  // moving away: not a hit
      // Already touching another body where the step began: a resting contact in a pile, the solver's to
      // keep. Put back there each step, the pile would never move while it gained |g| dt a step, until a
      // step it was not swept let it tunnel through the floor.
      const btRigidBody* body = btRigidBody::upcast(r.m_hitCollisionObject);
      if (r.m_hitFraction <= 0 && body && !body->isStaticOrKinematicObject()) return 1;
      // The normal is in world space from here on, hence the true below; passing the old flag on
      // could rotate it twice.
      r.m_hitNormalLocal = n;
      return ClosestConvexResultCallback::addSingleResult(r, true);
    }
  };
  for (auto& up : recs) {
    Rec& r = *up;
    btRigidBody* b = r.body();
    if (!b || r.kinematic || r.sweepRadius <= 0) continue;
    btTransform to = b->getWorldTransform();
    btVector3 path = to.getOrigin() - r.stepStart;
    // Compares squares: with radius 0.5, a move of 0.3 gives 0.09 < 0.25 and is skipped, while a
    // move of 2 gives 4 and is swept.
    if (path.length2() < r.sweepRadius * r.sweepRadius) continue;
    btSphereShape sphere(r.sweepRadius);
    btVector3 centre = to.getBasis() * r.sweepCentre;
    btTransform from(to.getRotation(), r.stepStart + centre), end(to.getRotation(), to.getOrigin() + centre);
    Sweep hit(from.getOrigin(), end.getOrigin(), b, r.rb, r.sweptAgainstAll);
    world.convexSweepTest(&sphere, from, end, hit);
    if (!hit.hasHit() || hit.m_closestHitFraction >= 1) continue;
    // A move from x = 0 to x = 2 with a hit at fraction 0.25 ends at x = 0.5. Only the position is
    // pulled back; rotation and velocity stay as the step left them.
    to.setOrigin(r.stepStart.lerp(to.getOrigin(), hit.m_closestHitFraction));
    b->setWorldTransform(to);
    b->setInterpolationWorldTransform(to);
    r.motion->setWorldTransform(to);
  }
}

}  // namespace jp
