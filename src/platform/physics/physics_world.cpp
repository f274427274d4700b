#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <unordered_map>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include "platform/core/component_message.h"
#include "platform/core/debug.h"
#include "platform/physics/install.h"
#include "platform/physics/primitive_hull.h"

namespace jp {
namespace {

// Our own filter groups: Bullet's defaults never let a kinematic body meet a static trigger.
enum Group : int { kStatic = 1, kKinematic = 2, kDynamic = 4, kTrigger = 8 };
constexpr float kStep = 0.02f;
// A manifold point this close counts as touching (Bullet keeps points a little apart).
constexpr btScalar kTouching = 0.01f;
constexpr btScalar kHullMargin = 0.01f;

btVector3 B(const glm::vec3& v) { return {v.x, v.y, v.z}; }
glm::vec3 G(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion BQ(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
glm::quat GQ(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }

btTransform PoseOf(GameObject* go) {
  return btTransform(BQ(go->transform().rotation()), B(go->transform().position()));
}

// PoseOf for many objects at once while no transform changes: siblings share their parent's world pose,
// which is otherwise worked out again down the whole chain for each of them (a target's ring pieces).
// The arithmetic is Transform's own, so every pose comes out bit for bit the same.
struct PoseCache {
  const Transform* parent = nullptr;
  glm::mat4 toWorld{1.0f};
  glm::quat rotation{1, 0, 0, 0};

  btTransform Of(GameObject* go) {
    const Transform& t = go->transform();
    const Transform* p = t.parent();
    if (!p) return PoseOf(go);
    if (p != parent) {
      parent = p;
      toWorld = p->localToWorldMatrix();
      rotation = p->rotation();
    }
    return btTransform(BQ(rotation * t.localRotation()), B(glm::vec3(toWorld * glm::vec4(t.localPosition(), 1))));
  }
};

// Unity-style drag (v /= 1 + drag dt per step) as Bullet's damping (v *= (1 - d)^dt).
btScalar Damping(float drag) {
  if (drag <= 0) return 0;
  return btScalar(std::clamp(1.0 - std::pow(1.0 + double(drag) * kStep, -1.0 / kStep), 0.0, 1.0));
}

bool CombineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                      const btCollisionObjectWrapper* b, int, int) {
  cp.m_combinedFriction = (a->getCollisionObject()->getFriction() + b->getCollisionObject()->getFriction()) / 2;
  cp.m_combinedRestitution =
      (a->getCollisionObject()->getRestitution() + b->getCollisionObject()->getRestitution()) / 2;
  return true;
}

struct ColSnap {
  ShapeDesc desc;
  bool trigger;
  float friction, bounciness;
  bool continuous;
  friend bool operator==(const ColSnap&, const ColSnap&) = default;
};
ColSnap SnapOf(const Collider* c) {
  return {c->Describe(), c->isTrigger, c->friction, c->bounciness, c->continuousCollision};
}

struct RbSnap {
  float mass, drag, angularDrag;
  bool useGravity, isKinematic;
  int constraints;
  friend bool operator==(const RbSnap&, const RbSnap&) = default;
};
RbSnap SnapOf(const Rigidbody* r) {
  return {r->mass, r->drag, r->angularDrag, r->useGravity, r->isKinematic, r->constraints};
}

Rigidbody* LiveBody(const GameObject* go) {
  for (auto& c : go->components())
    if (auto* r = dynamic_cast<Rigidbody*>(c.get()); r && r->inWorld()) return r;
  return nullptr;
}

// The body a collider moves with: its own object's or the nearest ancestor's.
Rigidbody* OwnerBody(GameObject* go) {
  for (GameObject* o = go; o; o = o->parent())
    if (Rigidbody* r = LiveBody(o)) return r;
  return nullptr;
}

// A dynamic body under an object whose body is kinematic is carried by it.
bool IsHeld(const Rigidbody* rb) {
  if (rb->isKinematic) return false;
  for (GameObject* o = rb->gameObject()->parent(); o; o = o->parent())
    if (Rigidbody* r = LiveBody(o); r && r->isKinematic) return true;
  return false;
}

struct Rec;

// A trigger's standing query against one object its box meets: the collision algorithm is kept from step
// to step (creating one allocates), and while neither side has moved the last answer stands, so a sleeping
// body in a static trigger costs no narrow phase and never leaves and enters again.
struct TriggerOverlap {
  const btCollisionObject* other = nullptr;
  btCollisionAlgorithm* algorithm = nullptr;       // owned; freed through the dispatcher
  std::unique_ptr<btPersistentManifold> manifold;  // the algorithm's scratch, never in the dispatcher's list
  btTransform selfPose = btTransform::getIdentity();  // where both were when last tested
  btTransform otherPose = btTransform::getIdentity();
  std::vector<int> touching;                       // the other's child indices found touching, in order
  bool tested = false;
  bool seen = false;                               // met again this step
};

struct Rec {
  enum class Kind { Static, Trigger, Body } kind = Kind::Static;
  GameObject* go = nullptr;
  Rigidbody* rb = nullptr;  // Body only
  Rigidbody* owner = nullptr;  // Static and Trigger: the body of an ancestor it rides on, if any
  std::vector<Collider*> colliders;  // the compound's children, in order
  std::vector<ColSnap> snaps;
  RbSnap rbSnap{};
  glm::vec3 scale{1.0f};
  bool kinematic = false;  // Body: moved by its transform (kinematic or held)
  bool held = false;
  bool fresh = false;  // kinematic, not yet stepped since it was built
  unsigned version = ~0u;
  // The transform version and body epoch at which scale and carrier were last found unchanged.
  mutable unsigned checkedVersion = ~0u, checkedEpoch = ~0u;
  bool wasActive = false;  // Body: awake when the step began
  btVector3 preVelocity{0, 0, 0};
  // Swept bodies (continuousCollision): the sphere swept along each step's motion (its centre in the
  // body's own frame: the middle of its shape, which need not be the body's origin), and where the step began.
  btScalar sweepRadius = 0;
  btVector3 sweepCentre{0, 0, 0};
  btVector3 stepStart{0, 0, 0};
  std::vector<std::unique_ptr<btCollisionShape>> childShapes;
  std::vector<btVector3> offsets;  // each child's centre in the object's frame
  std::unique_ptr<btCompoundShape> compound;  // only when Bullet is given one (see FillShape)
  btCollisionShape* shape = nullptr;          // what Bullet sees: the compound or the one child
  // Trigger only: what its box met at the last step, with the query kept for the next (see FindTriggers).
  std::vector<TriggerOverlap> overlaps;
  std::vector<size_t> order;  // overlaps in the broadphase's order at the last query
  // Static and Trigger: the object's ancestors when its carrier was last found (a carrier changes only
  // with them or with a body coming or going).
  mutable std::vector<const GameObject*> ancestors;
  unsigned long long queriedMoves = ~0ull, queriedRecs = ~0ull;  // the world's counters at the last query
  btTransform queriedPose = btTransform::getIdentity();
  std::unique_ptr<btDefaultMotionState> motion;
  std::unique_ptr<btCollisionObject> obj;
  btRigidBody* body() const { return kind == Kind::Body ? static_cast<btRigidBody*>(obj.get()) : nullptr; }
  Collider* ColliderAt(int i) const {
    if (colliders.empty()) return nullptr;
    return colliders[size_t(std::clamp(i, 0, int(colliders.size()) - 1))];
  }
};

// Bullet's sleeping thresholds (0.8 m/s, 1 rad/s) suit Earth's gravity. A resting body gains |g| dt each
// step before the solver takes it away, and the pile's contacts leave a residue of that size, so under the
// claw machine's 90 m/s^2 a settled pile keeps creeping and never sleeps: scale them with gravity.
void SetSleepThresholds(btRigidBody& b, const glm::vec3& gravity) {
  btScalar k = std::max(btScalar(1), btScalar(glm::length(gravity) / 9.81f));
  b.setSleepingThresholds(btScalar(0.8) * k, btScalar(1.0) * k);
}

std::unique_ptr<btCollisionShape> MakeShape(const ShapeDesc& d, const glm::vec3& scale, btVector3& offset) {
  glm::vec3 s = glm::abs(scale);
  offset = B(d.center * scale);
  auto atLeast = [](float v) { return std::max(v, 1e-4f); };
  switch (d.kind) {
    case ShapeDesc::Kind::Box: {
      glm::vec3 h = glm::abs(d.size) * s * 0.5f;
      return std::make_unique<btBoxShape>(btVector3(atLeast(h.x), atLeast(h.y), atLeast(h.z)));
    }
    case ShapeDesc::Kind::Sphere:
      return std::make_unique<btSphereShape>(atLeast(std::fabs(d.radius) * std::max({s.x, s.y, s.z})));
    case ShapeDesc::Kind::Capsule: {
      int axis = std::clamp(d.direction, 0, 2);
      float radial = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
      float r = atLeast(std::fabs(d.radius) * radial);
      float straight = std::max(0.0f, std::fabs(d.height) * s[axis] - 2 * r);
      if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, straight);
      if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, straight);
      return std::make_unique<btCapsuleShape>(r, straight);
    }
    case ShapeDesc::Kind::Hull: {
      auto hull = std::make_unique<btConvexHullShape>();
      if (d.points)
        for (const glm::vec3& p : *d.points) hull->addPoint(B(p * scale), false);
      hull->recalcLocalAabb();
      hull->setMargin(kHullMargin);
      return hull;
    }
  }
  return std::make_unique<btSphereShape>(0.5f);
}

struct Pair {
  Collider* a;
  Collider* b;
  friend bool operator==(const Pair&, const Pair&) = default;
};
// A total order on pairs, for sorted look-ups (the pointers' order: never used to order messages).
bool Before(const Pair& x, const Pair& y) {
  std::less<const void*> less;
  return x.a != y.a ? less(x.a, y.a) : less(x.b, y.b);
}
bool Among(const std::vector<Pair>& sorted, const Pair& p) {
  return std::binary_search(sorted.begin(), sorted.end(), p, Before);
}

// The first of each pair in a list, in the list's order.
std::vector<Pair> FirstOfEach(const std::vector<Pair>& list) {
  std::vector<size_t> idx(list.size());
  for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;
  std::sort(idx.begin(), idx.end(), [&](size_t x, size_t y) {
    return Before(list[x], list[y]) || (list[x] == list[y] && x < y);
  });
  std::vector<char> keep(list.size(), 0);
  for (size_t k = 0; k < idx.size(); ++k)
    if (k == 0 || !(list[idx[k]] == list[idx[k - 1]])) keep[idx[k]] = 1;
  std::vector<Pair> out;
  for (size_t i = 0; i < list.size(); ++i)
    if (keep[i]) out.push_back(list[i]);
  return out;
}

std::vector<Pair> Sorted(std::vector<Pair> v) {
  std::sort(v.begin(), v.end(), Before);
  return v;
}

// Group and mask as Bullet does, and a collider riding on a body never collides with that body.
struct OverlapFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    auto* r0 = static_cast<Rec*>(static_cast<btCollisionObject*>(p0->m_clientObject)->getUserPointer());
    auto* r1 = static_cast<Rec*>(static_cast<btCollisionObject*>(p1->m_clientObject)->getUserPointer());
    if (!r0 || !r1) return true;
    if (r0->owner && r0->owner == r1->rb) return false;
    if (r1->owner && r1->owner == r0->rb) return false;
    return true;
  }
};

// A world whose dynamic bodies all sleep changes nothing in a step but its broadphase, whose trees and pair
// cache evolve step by step (and decide the order of later contacts), unless a pair of boxes holds something
// awake (a kinematic body or a moving trigger's neighbour). Such a step refreshes the awake objects' boxes
// and the broadphase, and goes on as Bullet's own step only when a pair is awake. What it leaves out finds
// nothing to do: motion prediction moves no sleeping body (it only sets where one would go, which the
// integration of a body woken in the step sets again), and the narrow phase skips pairs with nothing awake.
struct World : btDiscreteDynamicsWorld {
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  bool asleep = false;  // every dynamic body sleeps: set before each step

  bool AnyPairAwake() {
    btOverlappingPairCache* pairs = getBroadphase()->getOverlappingPairCache();
    const btBroadphasePair* p = pairs->getOverlappingPairArrayPtr();
    for (int i = 0, n = pairs->getNumOverlappingPairs(); i < n; ++i) {
      auto* a = static_cast<const btCollisionObject*>(p[i].m_pProxy0->m_clientObject);
      auto* b = static_cast<const btCollisionObject*>(p[i].m_pProxy1->m_clientObject);
      if (a->isActive() || b->isActive()) return true;
    }
    return false;
  }

  void internalSingleStepSimulation(btScalar dt) override {
    if (!asleep) {
      btDiscreteDynamicsWorld::internalSingleStepSimulation(dt);
      return;
    }
    updateAabbs();
    computeOverlappingPairs();
    if (!AnyPairAwake()) return;
    btDispatcherInfo& info = getDispatchInfo();
    info.m_timeStep = dt;
    info.m_stepCount = 0;
    getDispatcher()->dispatchAllCollisionPairs(getBroadphase()->getOverlappingPairCache(), info, getDispatcher());
    calculateSimulationIslands();
    getSolverInfo().m_timeStep = dt;
    solveConstraints(getSolverInfo());
    integrateTransforms(dt);
    updateActions(dt);
    updateActivationState(dt);
  }
};

struct Message {
  enum class Kind { Collision, TriggerEnter, TriggerExit } kind;
  Ref<Collider> a, b;
  glm::vec3 velocityA{0.0f}, velocityB{0.0f};
  glm::vec3 point{0.0f};
};

}  // namespace

struct PhysicsWorld::Impl {
  OverlapFilter filter;  // outlives the world that calls it
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  World world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<Rec>> recs;  // creation order: Bullet's order, hence determinism
  std::unordered_map<const Collider*, Rec*> byCollider;
  std::unordered_map<const Rigidbody*, Rec*> byBody;
  std::vector<Pair> triggerPairs;  // open trigger pairs, in the order they were found (exits go in that order)
  std::vector<Pair> touching;      // open contacts, sorted by Before
  // What the last step found, in its order: a step that finds the same has nothing to report.
  std::vector<Pair> lastContactKeys, lastTriggerFinds;
  std::vector<Message> messages;
  glm::vec3 gravity{0, -9.81f, 0};
  unsigned bodyEpoch = 0;  // counts bodies entering and leaving the world
  // Count the objects placed anew in Bullet (moved by the game, carried, or written back from a step) and
  // the records made and removed: a trigger is queried again only when one of them changed.
  unsigned long long worldMoves = 0, recChanges = 0;
  unsigned long long bodyMoves = 0;  // the same for what a static trigger can meet: bodies and what rides on them
  bool anyAsleep = false;  // a body slept after the last step (or was put to sleep since)
  // What the last SyncIn saw: the run's transform change count and the number of records.
  unsigned long long syncedChanges = ~0ull;
  unsigned long long checkedChanges = ~0ull;  // the same for RebuildChanged's look at scales and carriers
  size_t syncedRecs = 0;
  long long queriedFrame = -1;  // the engine frame of the last query's full sync

  Impl() {
    world.getPairCache()->setOverlapFilterCallback(&filter);
    // Only awake objects get their boxes refreshed each step; whatever else moves refreshes its own box
    // (SyncIn, WriteBack), so a sleeping pile and its walls cost nothing here.
    world.setForceUpdateAllAabbs(false);
    world.setGravity(B(gravity));
    gContactAddedCallback = CombineMaterials;
  }
  ~Impl() {
    while (!recs.empty()) Remove(recs.back().get());
  }

  Rec* BodyRec(const Rigidbody* rb) const {
    auto it = byBody.find(rb);
    return it == byBody.end() ? nullptr : it->second;
  }
  Rec* ColliderRec(const Collider* c) const {
    auto it = byCollider.find(c);
    return it == byCollider.end() ? nullptr : it->second;
  }

  void Free(TriggerOverlap& o) {
    o.algorithm->~btCollisionAlgorithm();
    dispatcher.freeCollisionAlgorithm(o.algorithm);
    o.algorithm = nullptr;
  }

  void Remove(Rec* r) {
    ++recChanges;
    WakeAround(*r);
    for (TriggerOverlap& o : r->overlaps) Free(o);
    r->overlaps.clear();
    for (auto& up : recs)
      std::erase_if(up->overlaps, [&](TriggerOverlap& o) { return o.other == r->obj.get() && (Free(o), true); });
    if (btRigidBody* b = r->body())
      world.removeRigidBody(b);
    else
      world.removeCollisionObject(r->obj.get());
    for (Collider* c : r->colliders) byCollider.erase(c);
    if (r->rb) byBody.erase(r->rb);
    std::erase_if(recs, [r](const std::unique_ptr<Rec>& p) { return p.get() == r; });
  }

  void DropPairs(const Collider* c) {
    auto has = [c](const Pair& p) { return p.a == c || p.b == c; };
    std::erase_if(triggerPairs, has);
    std::erase_if(touching, has);
    lastContactKeys.clear();
    lastTriggerFinds.clear();
  }

  std::vector<Rec*> RecsOf(const GameObject* go) const {
    std::vector<Rec*> out;
    for (auto& r : recs)
      if (r->go == go) out.push_back(r.get());
    return out;
  }

  void FillShape(Rec& r, const std::vector<Collider*>& cols) {
    r.scale = r.go->transform().lossyScale();
    for (Collider* c : cols) {
      ColSnap snap = SnapOf(c);
      btVector3 offset;
      r.childShapes.push_back(MakeShape(snap.desc, r.scale, offset));
      r.offsets.push_back(offset);
      r.colliders.push_back(c);
      r.snaps.push_back(snap);
      byCollider[c] = &r;
    }
    // A trigger of one shape centred on its object is given that shape itself: it is only ever queried, so
    // the compound's wrapping is pure cost. Solid objects keep the compound. Bullet seeks a compound's child
    // contact only while the child boxes overlap; a bare shape's contact is sought as soon as the broadphase
    // boxes (grown by the 2 cm contact threshold) meet, and that early point's solver row closes the gap and
    // takes part of a bounce (a ball of bounciness 1 on a floor of 0 rebounds at 0.34 instead of 0.5).
    // Holding bare shapes to the compound's box test still left the order of their algorithms' sides
    // different, enough to change the camel race's seeded games.
    const bool direct = r.kind == Rec::Kind::Trigger && r.childShapes.size() == 1 && r.offsets[0].length2() == 0;
    if (direct) {
      r.shape = r.childShapes[0].get();
      return;
    }
    r.compound = std::make_unique<btCompoundShape>(false);
    for (size_t i = 0; i < r.childShapes.size(); ++i)
      r.compound->addChildShape(btTransform(btQuaternion::getIdentity(), r.offsets[i]), r.childShapes[i].get());
    r.shape = r.compound.get();
  }

  // Wakes the sleeping bodies whose boxes meet lo..hi: something they rest on or against has moved or gone.
  void WakeAround(const btVector3& lo, const btVector3& hi) {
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
  // The same around a solid's box in the broadphase (where it was last stepped); triggers push nothing.
  void WakeAround(const Rec& r) {
    if (r.kind == Rec::Kind::Trigger || !anyAsleep) return;
    if (const btBroadphaseProxy* p = r.obj->getBroadphaseHandle()) WakeAround(p->m_aabbMin, p->m_aabbMax);
  }

  static std::vector<const GameObject*> AncestorsOf(const GameObject* go) {
    std::vector<const GameObject*> out;
    for (const GameObject* o = go->parent(); o; o = o->parent()) out.push_back(o);
    return out;
  }
  static bool SameAncestors(const Rec& r) {
    size_t i = 0;
    for (const GameObject* o = r.go->parent(); o; o = o->parent(), ++i)
      if (i >= r.ancestors.size() || r.ancestors[i] != o) return false;
    return i == r.ancestors.size();
  }

  Rec* NewRec(Rec::Kind kind, GameObject* go) {
    ++recChanges;
    recs.push_back(std::make_unique<Rec>());
    Rec* r = recs.back().get();
    r->kind = kind;
    r->go = go;
    r->ancestors = AncestorsOf(go);
    return r;
  }

  void AddStaticOrTrigger(GameObject* go, Collider* c, bool trigger) {
    Rec* r = NewRec(trigger ? Rec::Kind::Trigger : Rec::Kind::Static, go);
    FillShape(*r, {c});
    r->obj = std::make_unique<btCollisionObject>();
    r->obj->setCollisionShape(r->shape);
    r->obj->setWorldTransform(PoseOf(go));
    r->obj->setFriction(c->friction);
    r->obj->setRestitution(c->bounciness);
    r->obj->setUserPointer(r);
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    flags |= trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : btCollisionObject::CF_STATIC_OBJECT;
    r->obj->setCollisionFlags(flags);
    r->version = go->transform().version();
    r->owner = OwnerBody(go);
    // Triggers pair with nothing in the broadphase: they are queried with contactTest after each step.
    world.addCollisionObject(r->obj.get(), trigger ? kTrigger : kStatic, trigger ? 0 : kDynamic);
    // An inactive static is skipped against sleeping bodies, so a pile at rest costs nothing against its
    // floor and walls; a static that moves wakes what is around it instead (WakeAround).
    if (!trigger) r->obj->setActivationState(ISLAND_SLEEPING);
  }

  void AddBody(GameObject* go, Rigidbody* rb, const std::vector<Collider*>& solids, bool keepVelocity,
               const btVector3& v, const btVector3& w) {
    Rec* r = NewRec(Rec::Kind::Body, go);
    r->rb = rb;
    r->rbSnap = SnapOf(rb);
    r->held = IsHeld(rb);
    r->kinematic = rb->isKinematic || r->held;
    FillShape(*r, solids);
    float mass = std::max(rb->mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (!r->kinematic && !r->childShapes.empty()) {
      bool single = r->childShapes.size() == 1 && r->offsets[0].length2() < 1e-12f;
      if (single)
        r->childShapes[0]->calculateLocalInertia(mass, inertia);
      else
        r->shape->calculateLocalInertia(mass, inertia);
    }
    r->motion = std::make_unique<btDefaultMotionState>(PoseOf(go));
    btRigidBody::btRigidBodyConstructionInfo info(r->kinematic ? 0 : mass, r->motion.get(), r->shape, inertia);
    if (!solids.empty()) {
      info.m_friction = solids[0]->friction;
      info.m_restitution = solids[0]->bounciness;
    }
    info.m_linearDamping = Damping(rb->drag);
    info.m_angularDamping = Damping(rb->angularDrag);
    auto body = std::make_unique<btRigidBody>(info);
    body->setUserPointer(r);
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    int cflags = body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (r->kinematic) cflags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body->setCollisionFlags(cflags);
    int c = rb->constraints;
    body->setLinearFactor(btVector3(c & kFreezePositionX ? 0 : 1, c & kFreezePositionY ? 0 : 1, c & kFreezePositionZ ? 0 : 1));
    body->setAngularFactor(btVector3(c & kFreezeRotationX ? 0 : 1, c & kFreezeRotationY ? 0 : 1, c & kFreezeRotationZ ? 0 : 1));
    if (r->kinematic) {
      body->setActivationState(DISABLE_DEACTIVATION);
      r->fresh = true;
    } else if (std::any_of(solids.begin(), solids.end(), [](const Collider* c) { return c->continuousCollision; })) {
      btVector3 lo, hi;
      r->shape->getAabb(btTransform::getIdentity(), lo, hi);
      btVector3 ext = hi - lo;
      r->sweepRadius = std::min({ext.x(), ext.y(), ext.z()}) * 0.5f * 0.8f;
      r->sweepCentre = (lo + hi) * 0.5f;
    }
    r->obj = std::move(body);
    r->version = go->transform().version();
    int group = r->kinematic ? kKinematic : kDynamic;
    int mask = r->kinematic ? kDynamic : (solids.empty() ? 0 : (kStatic | kKinematic | kDynamic));
    world.addRigidBody(r->body(), group, mask);
    r->body()->setGravity(rb->useGravity ? B(gravity) : btVector3(0, 0, 0));
    SetSleepThresholds(*r->body(), gravity);
    byBody[rb] = r;
    if (!r->kinematic && keepVelocity) {
      r->body()->setLinearVelocity(v * r->body()->getLinearFactor());
      r->body()->setAngularVelocity(w * r->body()->getAngularFactor());
    }
  }

  // Rebuilds every Bullet object of go from its live components.
  void Rebuild(GameObject* go) {
    btVector3 v(0, 0, 0), w(0, 0, 0);
    bool wasDynamic = false, hadBody = false;
    Rigidbody* oldRb = nullptr;
    for (Rec* r : RecsOf(go)) {
      if (btRigidBody* b = r->body()) {
        hadBody = true;
        oldRb = r->rb;
        wasDynamic = !r->kinematic;
        v = b->getLinearVelocity();
        w = b->getAngularVelocity();
        r->rb->velocity_ = G(v);
        r->rb->angularVelocity_ = G(w);
      }
      Remove(r);
    }
    if (go->destroying() || !go->activeInHierarchy()) return;
    Rigidbody* rb = nullptr;
    std::vector<Collider*> solids, triggers;
    for (auto& c : go->components()) {
      if (auto* col = dynamic_cast<Collider*>(c.get()); col && col->live_)
        (col->isTrigger ? triggers : solids).push_back(col);
      else if (auto* b = dynamic_cast<Rigidbody*>(c.get()); b && b->live_ && !rb)
        rb = b;
    }
    if (rb) {
      bool keep = hadBody ? (wasDynamic && oldRb == rb) : true;
      if (!hadBody) {
        v = B(rb->velocity_);
        w = B(rb->angularVelocity_);
      }
      AddBody(go, rb, solids, keep, v, w);
    } else {
      for (Collider* c : solids) AddStaticOrTrigger(go, c, false);
    }
    for (Collider* c : triggers) AddStaticOrTrigger(go, c, true);
  }

  // moved: some transform may have changed since every record was last looked at.
  bool Changed(const Rec& r, bool moved) const {
    // Scale and carrier change only with a transform (this one or a parent's) or a body coming or going.
    if (moved || bodyEpoch != r.checkedEpoch) {
      const unsigned v = r.go->transform().version();
      if (v != r.checkedVersion || bodyEpoch != r.checkedEpoch) {
        if (r.go->transform().lossyScale() != r.scale) return true;
        if (r.kind != Rec::Kind::Body && (bodyEpoch != r.checkedEpoch || !SameAncestors(r))) {
          if (OwnerBody(r.go) != r.owner) return true;
          r.ancestors = AncestorsOf(r.go);
        }
        r.checkedVersion = v;
        r.checkedEpoch = bodyEpoch;
      }
    }
    for (size_t i = 0; i < r.colliders.size(); ++i)
      if (!(SnapOf(r.colliders[i]) == r.snaps[i])) return true;
    if (r.rb && (!(SnapOf(r.rb) == r.rbSnap) || IsHeld(r.rb) != r.held)) return true;
    return false;
  }

  void RebuildChanged(const GameObject* only) {
    const unsigned long long changes = Transform::changeCount();
    const bool moved = only || changes != checkedChanges;
    std::vector<GameObject*> dirty;
    for (auto& r : recs)
      if ((!only || r->go == only) && Changed(*r, moved) && std::find(dirty.begin(), dirty.end(), r->go) == dirty.end())
        dirty.push_back(r->go);
    for (GameObject* go : dirty) Rebuild(go);
    if (!only) checkedChanges = changes;
  }

  // Brings the world up to date with fields and transforms changed by the game.
  void SyncIn() {
    RebuildChanged(nullptr);
    // Every record stands where its transform stood at the last pass, unless some transform changed since.
    if (Transform::changeCount() == syncedChanges && recs.size() == syncedRecs) return;
    PoseCache poses;  // nothing below moves a transform
    // Statics and kinematic bodies pair only with dynamic bodies, so while there is none a refreshed box
    // can find no pair, and Bullet's search of both trees for one (most of a moving target's cost) is left
    // out. The trees themselves are updated just the same.
    broadphase.m_deferedcollide = std::none_of(recs.begin(), recs.end(), [](const std::unique_ptr<Rec>& r) {
      return r->kind == Rec::Kind::Body && !r->kinematic;
    });
    for (auto& up : recs) {
      Rec& r = *up;
      unsigned v = r.go->transform().version();
      if (btRigidBody* b = r.body(); b && r.kinematic) {
        // A kinematic body moves only through its motion state; Bullet derives its velocity from it.
        btTransform t = poses.Of(r.go);
        r.motion->setWorldTransform(t);
        b->setWorldTransform(t);
        if (v != r.version) {
          world.updateSingleAabb(b);
          ++worldMoves;
          ++bodyMoves;
        }
        r.version = v;
      } else if (v != r.version) {
        WakeAround(r);
        btTransform t = poses.Of(r.go);
        r.obj->setWorldTransform(t);
        ++worldMoves;
        if (r.kind == Rec::Kind::Body || r.owner) ++bodyMoves;
        if (btRigidBody* body = r.body()) {
          body->setInterpolationWorldTransform(t);
          r.motion->setWorldTransform(t);
          body->activate(true);
        }
        world.updateSingleAabb(r.obj.get());
        r.version = v;
      }
    }
    broadphase.m_deferedcollide = false;
    syncedChanges = Transform::changeCount();
    syncedRecs = recs.size();
  }

  // Bullet sweeps only bodies of one convex shape, and ours are compounds, so swept bodies are swept here:
  // a body whose sphere met something solid on the way is put back where it touched, velocity kept, and
  // the next step's contact does the rest.
  void SweepFastBodies() {
    struct Sweep : btCollisionWorld::ClosestConvexResultCallback {
      const btCollisionObject* self;
      Rigidbody* rb;
      Sweep(const btVector3& from, const btVector3& to, const btCollisionObject* me, Rigidbody* body)
          : ClosestConvexResultCallback(from, to), self(me), rb(body) {
        m_collisionFilterGroup = kDynamic;
        m_collisionFilterMask = kStatic | kKinematic | kDynamic;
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
      if (path.length2() < r.sweepRadius * r.sweepRadius) continue;
      btSphereShape sphere(r.sweepRadius);
      btVector3 centre = to.getBasis() * r.sweepCentre;
      btTransform from(to.getRotation(), r.stepStart + centre), end(to.getRotation(), to.getOrigin() + centre);
      Sweep hit(from.getOrigin(), end.getOrigin(), b, r.rb);
      world.convexSweepTest(&sphere, from, end, hit);
      if (!hit.hasHit() || hit.m_closestHitFraction >= 1) continue;
      to.setOrigin(r.stepStart.lerp(to.getOrigin(), hit.m_closestHitFraction));
      b->setWorldTransform(to);
      b->setInterpolationWorldTransform(to);
      r.motion->setWorldTransform(to);
    }
  }

  void WriteBack() {
    std::vector<std::pair<int, Rec*>> moved;
    anyAsleep = false;
    for (auto& up : recs) {
      btRigidBody* b = up->body();
      if (b && !up->kinematic && !b->isActive()) anyAsleep = true;
      // A body that fell asleep in this step still moved in it.
      if (!b || up->kinematic || !(b->isActive() || up->wasActive)) continue;
      int depth = 0;
      for (GameObject* o = up->go->parent(); o; o = o->parent()) ++depth;
      moved.push_back({depth, up.get()});
    }
    // What this moves is written back into the world below, so unless a kinematic body rode on a body that
    // moved, the world then stands as every transform does: the next SyncIn has nothing to look at.
    const unsigned long long before = Transform::changeCount();
    const bool wasSynced = before == syncedChanges, wasChecked = before == checkedChanges;
    bool kinematicMoved = false;
    // Parents first, so a child's world pose is not shifted after it was written.
    std::stable_sort(moved.begin(), moved.end(), [](auto& a, auto& b) { return a.first < b.first; });
    if (!moved.empty()) ++worldMoves, ++bodyMoves;
    for (auto& [depth, r] : moved) {
      const btTransform& t = r->body()->getWorldTransform();
      r->go->transform().SetPositionAndRotation(G(t.getOrigin()), GQ(t.getRotation()));
    }
    for (auto& up : recs) {
      if (up->kind == Rec::Kind::Body && !up->kinematic) {
        up->version = up->go->transform().version();
        continue;
      }
      if (up->kind == Rec::Kind::Body && moved.size() && up->go->transform().version() != up->version) kinematicMoved = true;
      // Colliders riding on a body that just moved.
      unsigned v = up->go->transform().version();
      if (v != up->version && up->kind != Rec::Kind::Body) {
        WakeAround(*up);
        up->obj->setWorldTransform(PoseOf(up->go));
        world.updateSingleAabb(up->obj.get());
        ++worldMoves;
        if (up->owner) ++bodyMoves;
        up->version = v;
      }
    }
    if (kinematicMoved) return;
    if (wasSynced) syncedChanges = Transform::changeCount();
    if (wasChecked) checkedChanges = Transform::changeCount();
  }

  // A contact begins when a manifold first has a point within kTouching. A manifold between two sleeping
  // bodies (or a sleeping body and a static) is left as it was by the step, so its pair neither ends nor
  // begins again while they sleep.
  void FindCollisions() {
    struct Found {
      Pair key;
      Rec *ra, *rb;
      const btManifoldPoint* best;
    };
    std::vector<Found> found;
    std::vector<Pair> keys;
    int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
      btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      const btManifoldPoint* best = nullptr;
      for (int k = 0; k < m->getNumContacts(); ++k) {
        const btManifoldPoint& p = m->getContactPoint(k);
        if (p.getDistance() <= kTouching && (!best || p.getDistance() < best->getDistance())) best = &p;
      }
      if (!best) continue;
      auto* ra = static_cast<Rec*>(m->getBody0()->getUserPointer());
      auto* rb = static_cast<Rec*>(m->getBody1()->getUserPointer());
      if (!ra || !rb) continue;
      Collider* ca = ra->ColliderAt(best->m_index0);
      Collider* cb = rb->ColliderAt(best->m_index1);
      if (!ca || !cb) continue;
      // The message keeps the manifold's sides; the key is the same whichever side a collider is on.
      found.push_back({{ca, cb}, ra, rb, best});
      keys.push_back(cb->sequence() < ca->sequence() ? Pair{cb, ca} : Pair{ca, cb});
    }
    // The same contacts as at the last step (a pile at rest): nothing begins.
    if (keys == lastContactKeys) return;
    lastContactKeys = keys;
    std::vector<Pair> firsts = FirstOfEach(keys);
    // Messages for the pairs not touching before, in manifold order (the first manifold of each pair).
    size_t f = 0;
    for (size_t i = 0; i < found.size() && f < firsts.size(); ++i) {
      if (!(keys[i] == firsts[f])) continue;
      ++f;
      if (Among(touching, keys[i])) continue;
      const Found& e = found[i];
      Message msg{Message::Kind::Collision, e.key.a, e.key.b};
      msg.velocityA = G(e.ra->preVelocity);
      msg.velocityB = G(e.rb->preVelocity);
      msg.point = G((e.best->getPositionWorldOnA() + e.best->getPositionWorldOnB()) * 0.5f);
      messages.push_back(msg);
    }
    touching = Sorted(std::move(firsts));
  }

  // Whether an object t's box meets could give trigger t a message: a body on one side, not the trigger's
  // own body or object, and a pair of triggers from the earlier one's side.
  static bool MayMeet(const Rec& t, const btCollisionObject* o) {
    if (o == t.obj.get()) return false;
    auto* r = static_cast<const Rec*>(o->getUserPointer());
    if (!r) return true;
    if (r->go == t.go || r->colliders.empty()) return false;
    Rigidbody* other = r->kind == Rec::Kind::Body ? r->rb : r->owner;
    if (!t.owner && !other) return false;
    if (t.owner && t.owner == other) return false;
    return !(r->kind == Rec::Kind::Trigger && r->colliders[0]->sequence() < t.colliders[0]->sequence());
  }

  // Collects the other side's child indices where the shapes touch or overlap; the trigger is body 0.
  struct TouchResult : btManifoldResult {
    std::vector<int>& out;
    TouchResult(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b, std::vector<int>& o)
        : btManifoldResult(a, b), out(o) {}
    void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override {
      if (depth > 0) return;
      if (std::find(out.begin(), out.end(), m_index1) == out.end()) out.push_back(m_index1);
    }
  };

  // Brings t's overlaps up to date with this step; returns them in the broadphase's order.
  std::vector<TriggerOverlap*> QueryTrigger(Rec& t, bool still) {
    // No dynamic body is awake (the step moves only those; the game's moves are counted), nothing the trigger
    // could meet has moved, come or gone since the last query, and neither has the trigger: the last answer
    // stands. A static trigger meets only bodies and what rides on them; one carried by a body meets static
    // colliders too.
    const unsigned long long moves = t.owner ? worldMoves : bodyMoves;
    if (still && t.queriedMoves == moves && t.queriedRecs == recChanges && t.queriedPose == t.obj->getWorldTransform()) {
      std::vector<TriggerOverlap*> out;
      for (size_t i : t.order) out.push_back(&t.overlaps[i]);
      return out;
    }
    t.queriedMoves = moves;
    t.queriedRecs = recChanges;
    t.queriedPose = t.obj->getWorldTransform();
    struct Candidates : btBroadphaseAabbCallback {
      const Rec* trigger = nullptr;
      std::vector<const btCollisionObject*> found;
      bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (MayMeet(*trigger, o)) found.push_back(o);
        return true;
      }
    } candidates;
    candidates.trigger = &t;
    const btTransform& pose = t.obj->getWorldTransform();
    btVector3 lo, hi;
    t.shape->getAabb(pose, lo, hi);
    broadphase.aabbTest(lo, hi, candidates);
    std::vector<size_t> order;
    for (const btCollisionObject* o : candidates.found) {
      auto it = std::find_if(t.overlaps.begin(), t.overlaps.end(), [o](const TriggerOverlap& v) { return v.other == o; });
      if (it == t.overlaps.end()) {
        TriggerOverlap v;
        v.other = o;
        v.manifold = std::make_unique<btPersistentManifold>(t.obj.get(), o, 0, gContactBreakingThreshold, btScalar(0));
        btCollisionObjectWrapper w0(nullptr, t.shape, t.obj.get(), pose, -1, -1);
        btCollisionObjectWrapper w1(nullptr, o->getCollisionShape(), o, o->getWorldTransform(), -1, -1);
        v.algorithm = dispatcher.findAlgorithm(&w0, &w1, v.manifold.get(), BT_CLOSEST_POINT_ALGORITHMS);
        if (!v.algorithm) continue;
        t.overlaps.push_back(std::move(v));
        it = t.overlaps.end() - 1;
      }
      order.push_back(size_t(it - t.overlaps.begin()));
    }
    for (size_t i : order) {
      TriggerOverlap& v = t.overlaps[i];
      v.seen = true;
      const btTransform& otherPose = v.other->getWorldTransform();
      if (v.tested && v.selfPose == pose && v.otherPose == otherPose) continue;  // neither moved
      btCollisionObjectWrapper w0(nullptr, t.shape, t.obj.get(), pose, -1, -1);
      btCollisionObjectWrapper w1(nullptr, v.other->getCollisionShape(), v.other, otherPose, -1, -1);
      v.touching.clear();
      TouchResult result(&w0, &w1, v.touching);
      v.algorithm->processCollision(&w0, &w1, world.getDispatchInfo(), &result);
      v.selfPose = pose;
      v.otherPose = otherPose;
      v.tested = true;
    }
    std::erase_if(t.overlaps, [&](TriggerOverlap& v) { return !v.seen && (Free(v), true); });
    std::vector<TriggerOverlap*> out;
    for (TriggerOverlap& v : t.overlaps) v.seen = false;
    // Indices shifted by the erase: find them again by object, in the broadphase's order.
    t.order.clear();
    for (const btCollisionObject* o : candidates.found)
      for (size_t i = 0; i < t.overlaps.size(); ++i)
        if (t.overlaps[i].other == o) {
          out.push_back(&t.overlaps[i]);
          t.order.push_back(i);
        }
    return out;
  }

  void FindTriggers() {
    // Every dynamic body sleeps: the next step moves nothing, and what moves meanwhile is counted.
    const bool still = std::all_of(recs.begin(), recs.end(), [](const std::unique_ptr<Rec>& r) {
      return !r->body() || r->kinematic || r->body()->getActivationState() == ISLAND_SLEEPING;
    });
    std::vector<Pair> found;
    for (auto& up : recs) {
      Rec* t = up.get();
      if (t->kind != Rec::Kind::Trigger) continue;
      Collider* tc = t->colliders[0];
      for (TriggerOverlap* v : QueryTrigger(*t, still)) {
        auto* other = static_cast<Rec*>(v->other->getUserPointer());
        if (!other) continue;
        for (int index : v->touching) {
          Collider* oc = other->ColliderAt(index);
          if (oc) found.push_back({tc, oc});
        }
      }
    }
    if (found == lastTriggerFinds) return;  // the same overlaps as at the last step
    lastTriggerFinds = found;
    std::vector<Pair> now = FirstOfEach(found);
    const std::vector<Pair> before = Sorted(triggerPairs), after = Sorted(now);
    for (const Pair& p : now)
      if (!Among(before, p)) messages.push_back({Message::Kind::TriggerEnter, p.a, p.b});
    for (const Pair& p : triggerPairs)
      if (!Among(after, p)) messages.push_back({Message::Kind::TriggerExit, p.a, p.b});
    triggerPairs = std::move(now);
  }

  void Deliver() {
    std::vector<Message> list = std::move(messages);
    messages.clear();
    for (Message& e : list) {
      Collider* a = e.a.get();
      Collider* b = e.b.get();
      if (!a || !b) continue;
      GameObject* ga = a->gameObject();
      GameObject* gb = b->gameObject();
      switch (e.kind) {
        case Message::Kind::Collision: {
          Collision toA{b, gb, b->attachedRigidbody(), e.velocityB - e.velocityA, e.point};
          Collision toB{a, ga, a->attachedRigidbody(), e.velocityA - e.velocityB, e.point};
          SendToComponents(ga, "OnCollisionEnter", [&](Component* c) { c->OnCollisionEnter(toA); });
          if (e.a.get() && e.b.get()) SendToComponents(gb, "OnCollisionEnter", [&](Component* c) { c->OnCollisionEnter(toB); });
          break;
        }
        case Message::Kind::TriggerEnter:
          SendToComponents(ga, "OnTriggerEnter", [&](Component* c) { c->OnTriggerEnter(b); });
          if (e.a.get() && e.b.get()) SendToComponents(gb, "OnTriggerEnter", [&](Component* c) { c->OnTriggerEnter(a); });
          break;
        case Message::Kind::TriggerExit:
          SendToComponents(ga, "OnTriggerExit", [&](Component* c) { c->OnTriggerExit(b); });
          if (e.a.get() && e.b.get()) SendToComponents(gb, "OnTriggerExit", [&](Component* c) { c->OnTriggerExit(a); });
          break;
      }
    }
  }

  std::optional<Bounds> BoundsOf(const Collider* c) const {
    Rec* r = ColliderRec(c);
    if (!r) return std::nullopt;
    int i = int(std::find(r->colliders.begin(), r->colliders.end(), c) - r->colliders.begin());
    btTransform pose = (r->body() && !r->kinematic) ? r->body()->getWorldTransform() : PoseOf(r->go);
    btVector3 lo, hi;
    r->childShapes[size_t(i)]->getAabb(pose * btTransform(btQuaternion::getIdentity(), r->offsets[size_t(i)]), lo, hi);
    return Bounds{G((lo + hi) * 0.5f), G(hi - lo)};
  }
};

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
