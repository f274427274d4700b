/*
 * Finds the colliders each trigger overlaps and turns the difference from the previous step into
 * enter and exit messages. FindTriggers asks QueryTrigger for each trigger record; that collects
 * candidates by box, filters them through MayMeet and runs Bullet's narrow phase, with TouchResult
 * noting which child shapes touch. Algorithms and results stay in the trigger's overlaps between
 * queries, so pairs that did not move are not tested again. The pointers QueryTrigger returns lead
 * into that vector and hold only until it next changes.
 */
#include "platform/physics/physics_world_impl.h"

namespace jp {

void PhysicsWorld::Impl::Free(TriggerOverlap& o) {
  // The dispatcher supplied this memory, so the destructor is called by hand and the block goes
  // back to the dispatcher instead of through delete. The algorithm must not be null here.
  o.algorithm->~btCollisionAlgorithm();
  dispatcher.freeCollisionAlgorithm(o.algorithm);
  o.algorithm = nullptr;
}

bool PhysicsWorld::Impl::MayMeet(const Rec& t, const btCollisionObject* o) {
  if (o == t.obj.get()) return false;
  auto* r = static_cast<const Rec*>(o->getUserPointer());
  if (!r) return true;
  if (r->go == t.go || r->colliders.empty()) return false;
  Rigidbody* other = r->kind == Rec::Kind::Body ? r->rb : r->owner;
  // At least one side needs a rigidbody, and the two may not share one, so parts of one body never
  // trigger each other.
  if (!t.owner && !other) return false;
  if (t.owner && t.owner == other) return false;
  // Two triggers would find each other twice, so the one with the lower sequence keeps the pair:
  // with 3 and 7, the query of 7 refuses 3, while the query of 3 accepts 7.
  return !(r->kind == Rec::Kind::Trigger && r->colliders[0]->sequence() < t.colliders[0]->sequence());
}

struct PhysicsWorld::Impl::TouchResult : btManifoldResult {
  std::vector<int>& out;
  TouchResult(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b, std::vector<int>& o)
      : btManifoldResult(a, b), out(o) {}
  void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override {
    // A positive depth is a gap between the shapes; exactly touching, at 0, counts as overlap.
    // Several points on one child shape leave a single entry.
    if (depth > 0) return;
    if (std::find(out.begin(), out.end(), m_index1) == out.end()) out.push_back(m_index1);
  }
};

std::vector<TriggerOverlap*> PhysicsWorld::Impl::QueryTrigger(Rec& t, bool still) {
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
  // Holds indices, not pointers, because push_back below may move the whole vector.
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
      // A pair without an algorithm is left out before it is stored, so Free never meets a null
      // one from here.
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
    // The touching list from the earlier test is kept and still reported.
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
  // Free runs before the entry is erased, so the algorithm is gone before the manifold it was
  // created with. Entries that were not candidates this time have seen still false; the flag is
  // reset for the next query only after this.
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

void PhysicsWorld::Impl::FindTriggers() {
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
  // The comparison includes order, so the same overlaps found in another order go through the full
  // pass below, which then produces no messages.
  if (found == lastTriggerFinds) return;  // the same overlaps as at the last step
  lastTriggerFinds = found;
  std::vector<Pair> now = FirstOfEach(found);
  // The sorted copies serve the lookups only; the loops walk the unsorted lists, so messages keep
  // the order of finding. With A and B before and B and C now, C enters, A exits and B gets
  // nothing.
  const std::vector<Pair> before = Sorted(triggerPairs), after = Sorted(now);
  for (const Pair& p : now)
    if (!Among(before, p)) messages.push_back({Message::Kind::TriggerEnter, p.a, p.b});
  for (const Pair& p : triggerPairs)
    if (!Among(after, p)) messages.push_back({Message::Kind::TriggerExit, p.a, p.b});
  // Replaced last, since the exit loop still reads the old pairs.
  triggerPairs = std::move(now);
}

}  // namespace jp
