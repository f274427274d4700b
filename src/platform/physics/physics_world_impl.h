#pragma once
// What the physics world holds between steps, shared by the files of its steps (physics only: nothing
// outside this folder includes this). Bullet's types stay behind it.
#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include "platform/physics/physics_world.h"

namespace jp {
namespace physics_detail {

// Our own filter groups: Bullet's defaults never let a kinematic body meet a static trigger.
enum Group : int { kStatic = 1, kKinematic = 2, kDynamic = 4, kTrigger = 8 };

inline btVector3 B(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline glm::vec3 G(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion BQ(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat GQ(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }

// Friction and bounciness of a contact: the mean of both sides' (Bullet's contact-added callback).
bool CombineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                      const btCollisionObjectWrapper* b, int, int);

// The dispatcher's pass over a broadphase pair. A pair of bare shapes (objects of one centred collider) is
// looked at as a compound looks at its child: only while the shapes' own boxes overlap (the broadphase's are
// grown by the contact threshold, and a point found across that gap would brake a body before it lands and
// take part of its bounce), dropping the pair's contacts when they part, and with the sides the compound's
// child pair had (the pair's second object first, which is also the side its contact messages go to first).
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);

struct ColSnap {
  ShapeDesc desc;
  bool trigger;
  float friction, bounciness;
  bool continuous;
  friend bool operator==(const ColSnap&, const ColSnap&) = default;
};

struct RbSnap {
  float mass, drag, angularDrag;
  bool useGravity, isKinematic;
  int constraints;
  friend bool operator==(const RbSnap&, const RbSnap&) = default;
};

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
  // Dynamic bodies: the sphere swept along a step's motion of more than its radius (its centre in the
  // body's own frame: the middle of its shape, which need not be the body's origin), and where the step
  // began. A body with continuousCollision is swept against everything solid, any other against static
  // colliders only: a pile body shoved down or aside by a crowd landing on it stops at the floor's top or
  // the wall instead of ending the step inside them (or in the seam between them), from where the crowd
  // pushes it out of the other side.
  btScalar sweepRadius = 0;
  bool sweptAgainstAll = false;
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
void SetSleepThresholds(btRigidBody& b, const glm::vec3& gravity);

struct Pair {
  Collider* a;
  Collider* b;
  friend bool operator==(const Pair&, const Pair&) = default;
};
// A total order on pairs, for sorted look-ups (the pointers' order: never used to order messages).
bool Before(const Pair& x, const Pair& y);
// Whether p is in sorted (sorted by Before).
bool Among(const std::vector<Pair>& sorted, const Pair& p);
// The first of each pair in a list, in the list's order.
std::vector<Pair> FirstOfEach(const std::vector<Pair>& list);
// v sorted by Before.
std::vector<Pair> Sorted(std::vector<Pair> v);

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
  bool AnyPairAwake();
  void internalSingleStepSimulation(btScalar dt) override;

};

struct Message {
  enum class Kind { Collision, TriggerEnter, TriggerExit } kind;
  Ref<Collider> a, b;
  glm::vec3 velocityA{0.0f}, velocityB{0.0f};
  glm::vec3 point{0.0f};
};

}  // namespace physics_detail

using namespace physics_detail;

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
  // FindCollisions' buffers, kept from step to step.
  struct ContactScratch {
    struct Found {
      Pair key;
      Rec *ra, *rb;
      const btManifoldPoint* best;
    };
    std::vector<Found> found;
    std::vector<Pair> keys, touching;
    std::vector<size_t> order;
    std::vector<char> first;
  } contactScratch;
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

  // --- the front (physics_world.cpp) ---
  Impl();
  ~Impl();

  // --- records, sync in and write-back (physics_records.cpp) ---
  Rec* BodyRec(const Rigidbody* rb) const;
  Rec* ColliderRec(const Collider* c) const;
  Rec* NewRec(Rec::Kind kind, GameObject* go);
  void AddStaticOrTrigger(GameObject* go, Collider* c, bool trigger);
  void AddBody(GameObject* go, Rigidbody* rb, const std::vector<Collider*>& solids, bool keepVelocity,
               const btVector3& v, const btVector3& w);
  void FillShape(Rec& r, const std::vector<Collider*>& cols);
  void Remove(Rec* r);
  void DropPairs(const Collider* c);
  std::vector<Rec*> RecsOf(const GameObject* go) const;
  static std::vector<const GameObject*> AncestorsOf(const GameObject* go);
  static bool SameAncestors(const Rec& r);

  // Rebuilds every Bullet object of go from its live components.
  void Rebuild(GameObject* go);

  // moved: some transform may have changed since every record was last looked at.
  bool Changed(const Rec& r, bool moved) const;
  void RebuildChanged(const GameObject* only);

  // Brings the world up to date with fields and transforms changed by the game.
  void SyncIn();
  void WriteBack();
  std::optional<Bounds> BoundsOf(const Collider* c) const;

  // --- the step and the sleeping world (physics_step.cpp) ---
  // Wakes the sleeping bodies whose boxes meet lo..hi: something they rest on or against has moved or gone.
  void WakeAround(const btVector3& lo, const btVector3& hi);

  // The same around a solid's box in the broadphase (where it was last stepped); triggers push nothing.
  void WakeAround(const Rec& r);

  // Bullet sweeps only bodies of one convex shape, and many of ours are compounds, so bodies are swept
  // here: a body whose sphere met something solid on the way is put back where it touched, velocity kept,
  // and the next step's contact does the rest.
  void SweepFastBodies();

  // --- contacts and message delivery (physics_contacts.cpp) ---
  // A contact begins when a manifold first has a point within kTouching. A manifold between two sleeping
  // bodies (or a sleeping body and a static) is left as it was by the step, so its pair neither ends nor
  // begins again while they sleep.
  void FindCollisions();
  void Deliver();

  // --- trigger queries (physics_triggers.cpp) ---
  void Free(TriggerOverlap& o);

  // Whether an object t's box meets could give trigger t a message: a body on one side, not the trigger's
  // own body or object, and a pair of triggers from the earlier one's side.
  static bool MayMeet(const Rec& t, const btCollisionObject* o);

  // Collects the other side's child indices where the shapes touch or overlap; the trigger is body 0.
  struct TouchResult;

  // Brings t's overlaps up to date with this step; returns them in the broadphase's order.
  std::vector<TriggerOverlap*> QueryTrigger(Rec& t, bool still);
  void FindTriggers();
};

}  // namespace jp
