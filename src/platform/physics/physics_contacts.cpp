/*
 * Decides how touching shapes combine and turns the contacts Bullet finds into calls on game
 * components. NearCallback and CombineMaterials work on single pairs while contacts are being
 * computed. FindCollisions then reads the resulting manifolds, compares them with the pairs
 * remembered in touching, and queues a message for each new one. Deliver empties that queue, which
 * also carries trigger messages, into the components' handlers, so game code runs apart from the
 * search through the manifolds.
 */
#include "platform/physics/physics_world_impl.h"

#include "platform/core/component_message.h"

namespace jp {
namespace {

// A manifold point this close counts as touching (Bullet keeps points a little apart).
constexpr btScalar kTouching = 0.01f;

}  // namespace

namespace physics_detail {

bool CombineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                      const btCollisionObjectWrapper* b, int, int) {
  cp.m_combinedFriction = (a->getCollisionObject()->getFriction() + b->getCollisionObject()->getFriction()) / 2;
  cp.m_combinedRestitution =
      (a->getCollisionObject()->getRestitution() + b->getCollisionObject()->getRestitution()) / 2;
  return true;
}

void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
  auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  const btCollisionShape* sa = a->getCollisionShape();
  const btCollisionShape* sb = b->getCollisionShape();
  if (sa->isCompound() || sb->isCompound()) {
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    return;
  }
  if (!dispatcher.needsCollision(a, b)) return;
  btVector3 loA, hiA, loB, hiB;
  sa->getAabb(a->getWorldTransform(), loA, hiA);
  sb->getAabb(b->getWorldTransform(), loB, hiB);
  // The broadphase keeps enlarged boxes, so a pair can arrive here while its shapes' own boxes are
  // apart. Destroying the algorithm also releases the manifold it owns, so no old contact points
  // stay for FindCollisions to read.
  if (!TestAabbAgainstAabb2(loA, hiA, loB, hiB)) {
    if (pair.m_algorithm) {
      // The memory belongs to the dispatcher, hence the explicit destructor call before handing it
      // back. The null lets a later overlap create a new algorithm and prevents a second release.
      pair.m_algorithm->~btCollisionAlgorithm();
      dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
      pair.m_algorithm = nullptr;
    }
    return;
  }
  btCollisionObjectWrapper wb(nullptr, sb, b, b->getWorldTransform(), -1, 0);
  btCollisionObjectWrapper wa(nullptr, sa, a, a->getWorldTransform(), -1, 0);
  if (!pair.m_algorithm) pair.m_algorithm = dispatcher.findAlgorithm(&wb, &wa, nullptr, BT_CONTACT_POINT_ALGORITHMS);
  if (!pair.m_algorithm) return;
  // An algorithm is chosen for its shape types in a given order, so finding it and running it both
  // take b first.
  btManifoldResult result(&wb, &wa);
  pair.m_algorithm->processCollision(&wb, &wa, info, &result);
}

// std::less gives a total order even for pointers to unrelated objects, which a plain < does not
// promise. Addresses differ from run to run, so this order serves for lookup and grouping, not for
// the order of messages.
bool Before(const Pair& x, const Pair& y) {
  std::less<const void*> less;
  return x.a != y.a ? less(x.a, y.a) : less(x.b, y.b);
}

bool Among(const std::vector<Pair>& sorted, const Pair& p) {
  return std::binary_search(sorted.begin(), sorted.end(), p, Before);
}

// Drops repeats but keeps the list's order: P, Q, P, R becomes P, Q, R. The index breaks ties
// because std::sort is not stable.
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

}  // namespace physics_detail

void PhysicsWorld::Impl::FindCollisions() {
  // The step's contacts in manifold order, into buffers kept from step to step (a falling pile changes its
  // contacts every step).
  ContactScratch& k = contactScratch;
  k.keys.clear();
  k.found.clear();
  int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const btManifoldPoint* best = nullptr;
    for (int c = 0; c < m->getNumContacts(); ++c) {
      const btManifoldPoint& p = m->getContactPoint(c);
      // Distance is negative when shapes overlap, so the smallest is the deepest. Of points at
      // 0.02, 0.004 and -0.003, the first is too far and the last wins.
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
    k.found.push_back({{ca, cb}, ra, rb, best});
    k.keys.push_back(cb->sequence() < ca->sequence() ? Pair{cb, ca} : Pair{ca, cb});
  }
  // The same contacts as at the last step (a pile at rest): nothing begins.
  if (k.keys == lastContactKeys) return;
  // One sort by key, then by place, gives both the pairs touching now (sorted) and each pair's first
  // manifold, whose sides and point a beginning contact's message takes.
  const size_t count = k.keys.size();
  k.order.resize(count);
  for (size_t i = 0; i < count; ++i) k.order[i] = i;
  std::sort(k.order.begin(), k.order.end(), [&](size_t x, size_t y) {
    return Before(k.keys[x], k.keys[y]) || (k.keys[x] == k.keys[y] && x < y);
  });
  k.first.assign(count, 0);
  k.touching.clear();
  // Equal keys are neighbours here, lowest index first, so comparing with the last one kept is
  // enough. Keys P, Q, P leave first as 1, 1, 0.
  for (size_t i : k.order)
    if (k.touching.empty() || !(k.touching.back() == k.keys[i])) {
      k.touching.push_back(k.keys[i]);
      k.first[i] = 1;
    }
  // Messages for the pairs not touching before, in manifold order.
  for (size_t i = 0; i < count; ++i) {
    if (!k.first[i] || Among(touching, k.keys[i])) continue;
    const ContactScratch::Found& e = k.found[i];
    Message msg{Message::Kind::Collision, e.key.a, e.key.b};
    // The solver has already altered the current velocities; those from before the step tell how
    // hard the two met.
    msg.velocityA = G(e.ra->preVelocity);
    msg.velocityB = G(e.rb->preVelocity);
    msg.point = G((e.best->getPositionWorldOnA() + e.best->getPositionWorldOnB()) * 0.5f);
    messages.push_back(msg);
  }
  touching.swap(k.touching);
  lastContactKeys.swap(k.keys);
}

void PhysicsWorld::Impl::Deliver() {
  // Taking the queue out first means a message queued by a handler waits for a later call instead
  // of changing the list being walked.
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
        // Each side is told the other's velocity minus its own: if a falls at (0, -5, 0) onto a
        // still b, a gets (0, 5, 0) and b gets (0, -5, 0).
        Collision toA{b, gb, b->attachedRigidbody(), e.velocityB - e.velocityA, e.point};
        Collision toB{a, ga, a->attachedRigidbody(), e.velocityA - e.velocityB, e.point};
        SendToComponents(ga, "OnCollisionEnter", [&](Component* c) { c->OnCollisionEnter(toA); });
        // The first object's handlers may have destroyed either collider, so both are looked up
        // again before the second object is told.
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

}  // namespace jp
