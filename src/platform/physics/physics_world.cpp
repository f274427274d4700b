#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <unordered_map>
#include <unordered_set>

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
  unsigned version = ~0u;
  btVector3 preVelocity{0, 0, 0};
  // Swept bodies (continuousCollision): the sphere swept along each step's motion, and where the step began.
  btScalar sweepRadius = 0;
  btVector3 stepStart{0, 0, 0};
  std::vector<std::unique_ptr<btCollisionShape>> childShapes;
  std::unique_ptr<btCompoundShape> shape;
  std::unique_ptr<btDefaultMotionState> motion;
  std::unique_ptr<btCollisionObject> obj;
  btRigidBody* body() const { return kind == Kind::Body ? static_cast<btRigidBody*>(obj.get()) : nullptr; }
  Collider* ColliderAt(int i) const {
    if (colliders.empty()) return nullptr;
    return colliders[size_t(std::clamp(i, 0, int(colliders.size()) - 1))];
  }
};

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
struct PairHash {
  size_t operator()(const Pair& p) const {
    return std::hash<const void*>()(p.a) * 31 + std::hash<const void*>()(p.b);
  }
};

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
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<Rec>> recs;  // creation order: Bullet's order, hence determinism
  std::unordered_map<const Collider*, Rec*> byCollider;
  std::unordered_map<const Rigidbody*, Rec*> byBody;
  std::vector<Pair> triggerPairs, touching;  // open pairs, in the order they began
  std::vector<Message> messages;
  glm::vec3 gravity{0, -9.81f, 0};

  Impl() {
    world.getPairCache()->setOverlapFilterCallback(&filter);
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

  void Remove(Rec* r) {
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
  }

  std::vector<Rec*> RecsOf(const GameObject* go) const {
    std::vector<Rec*> out;
    for (auto& r : recs)
      if (r->go == go) out.push_back(r.get());
    return out;
  }

  void FillShape(Rec& r, const std::vector<Collider*>& cols) {
    r.shape = std::make_unique<btCompoundShape>(false);
    r.scale = r.go->transform().lossyScale();
    for (Collider* c : cols) {
      ColSnap snap = SnapOf(c);
      btVector3 offset;
      auto child = MakeShape(snap.desc, r.scale, offset);
      r.shape->addChildShape(btTransform(btQuaternion::getIdentity(), offset), child.get());
      r.childShapes.push_back(std::move(child));
      r.colliders.push_back(c);
      r.snaps.push_back(snap);
      byCollider[c] = &r;
    }
  }

  Rec* NewRec(Rec::Kind kind, GameObject* go) {
    recs.push_back(std::make_unique<Rec>());
    Rec* r = recs.back().get();
    r->kind = kind;
    r->go = go;
    return r;
  }

  void AddStaticOrTrigger(GameObject* go, Collider* c, bool trigger) {
    Rec* r = NewRec(trigger ? Rec::Kind::Trigger : Rec::Kind::Static, go);
    FillShape(*r, {c});
    r->obj = std::make_unique<btCollisionObject>();
    r->obj->setCollisionShape(r->shape.get());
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
      bool single = r->childShapes.size() == 1 && r->shape->getChildTransform(0).getOrigin().length2() < 1e-12f;
      if (single)
        r->childShapes[0]->calculateLocalInertia(mass, inertia);
      else
        r->shape->calculateLocalInertia(mass, inertia);
    }
    r->motion = std::make_unique<btDefaultMotionState>(PoseOf(go));
    btRigidBody::btRigidBodyConstructionInfo info(r->kinematic ? 0 : mass, r->motion.get(), r->shape.get(), inertia);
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
    } else if (std::any_of(solids.begin(), solids.end(), [](const Collider* c) { return c->continuousCollision; })) {
      btVector3 lo, hi;
      r->shape->getAabb(btTransform::getIdentity(), lo, hi);
      btVector3 ext = hi - lo;
      r->sweepRadius = std::min({ext.x(), ext.y(), ext.z()}) * 0.5f * 0.8f;
    }
    r->obj = std::move(body);
    r->version = go->transform().version();
    int group = r->kinematic ? kKinematic : kDynamic;
    int mask = r->kinematic ? kDynamic : (solids.empty() ? 0 : (kStatic | kKinematic | kDynamic));
    world.addRigidBody(r->body(), group, mask);
    r->body()->setGravity(rb->useGravity ? B(gravity) : btVector3(0, 0, 0));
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

  bool Changed(const Rec& r) const {
    if (r.go->transform().lossyScale() != r.scale) return true;
    if (r.kind != Rec::Kind::Body && OwnerBody(r.go) != r.owner) return true;
    for (size_t i = 0; i < r.colliders.size(); ++i)
      if (!(SnapOf(r.colliders[i]) == r.snaps[i])) return true;
    if (r.rb && (!(SnapOf(r.rb) == r.rbSnap) || IsHeld(r.rb) != r.held)) return true;
    return false;
  }

  void RebuildChanged(const GameObject* only) {
    std::vector<GameObject*> dirty;
    for (auto& r : recs)
      if ((!only || r->go == only) && Changed(*r) && std::find(dirty.begin(), dirty.end(), r->go) == dirty.end())
        dirty.push_back(r->go);
    for (GameObject* go : dirty) Rebuild(go);
  }

  // Brings the world up to date with fields and transforms changed by the game.
  void SyncIn() {
    RebuildChanged(nullptr);
    for (auto& up : recs) {
      Rec& r = *up;
      unsigned v = r.go->transform().version();
      if (btRigidBody* b = r.body(); b && r.kinematic) {
        // A kinematic body moves only through its motion state; Bullet derives its velocity from it.
        btTransform t = PoseOf(r.go);
        r.motion->setWorldTransform(t);
        b->setWorldTransform(t);
        r.version = v;
      } else if (v != r.version) {
        btTransform t = PoseOf(r.go);
        r.obj->setWorldTransform(t);
        if (btRigidBody* body = r.body()) {
          body->setInterpolationWorldTransform(t);
          r.motion->setWorldTransform(t);
          body->activate(true);
        }
        world.updateSingleAabb(r.obj.get());
        r.version = v;
      }
    }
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
      btTransform from(to.getRotation(), r.stepStart);
      Sweep hit(r.stepStart, to.getOrigin(), b, r.rb);
      world.convexSweepTest(&sphere, from, to, hit);
      if (!hit.hasHit() || hit.m_closestHitFraction >= 1) continue;
      to.setOrigin(r.stepStart.lerp(to.getOrigin(), hit.m_closestHitFraction));
      b->setWorldTransform(to);
      b->setInterpolationWorldTransform(to);
      r.motion->setWorldTransform(to);
    }
  }

  void WriteBack() {
    std::vector<std::pair<int, Rec*>> moved;
    for (auto& up : recs) {
      btRigidBody* b = up->body();
      if (!b || up->kinematic || !b->isActive()) continue;
      int depth = 0;
      for (GameObject* o = up->go->parent(); o; o = o->parent()) ++depth;
      moved.push_back({depth, up.get()});
    }
    // Parents first, so a child's world pose is not shifted after it was written.
    std::stable_sort(moved.begin(), moved.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [depth, r] : moved) {
      const btTransform& t = r->body()->getWorldTransform();
      r->go->transform().SetPositionAndRotation(G(t.getOrigin()), GQ(t.getRotation()));
    }
    for (auto& up : recs) {
      if (up->kind == Rec::Kind::Body && !up->kinematic) {
        up->version = up->go->transform().version();
        continue;
      }
      // Colliders riding on a body that just moved.
      unsigned v = up->go->transform().version();
      if (v != up->version && up->kind != Rec::Kind::Body) {
        up->obj->setWorldTransform(PoseOf(up->go));
        up->version = v;
      }
    }
  }

  void FindCollisions() {
    std::vector<Pair> now;
    std::unordered_set<Pair, PairHash> seen, before(touching.begin(), touching.end());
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
      bool swap = cb->sequence() < ca->sequence();
      Pair key = swap ? Pair{cb, ca} : Pair{ca, cb};
      if (!seen.insert(key).second) continue;
      now.push_back(key);
      if (before.count(key)) continue;
      Message e{Message::Kind::Collision, ca, cb};
      e.velocityA = G(ra->preVelocity);
      e.velocityB = G(rb->preVelocity);
      e.point = G((best->getPositionWorldOnA() + best->getPositionWorldOnB()) * 0.5f);
      messages.push_back(e);
    }
    touching = std::move(now);
  }

  struct TriggerQuery : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self = nullptr;
    std::vector<std::pair<Rec*, int>> hits;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return static_cast<btCollisionObject*>(proxy->m_clientObject) != self;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
      if (cp.getDistance() > 0) return 0;
      bool first = w0->getCollisionObject() == self;
      const btCollisionObject* other = first ? w1->getCollisionObject() : w0->getCollisionObject();
      if (auto* r = static_cast<Rec*>(other->getUserPointer())) hits.push_back({r, first ? i1 : i0});
      return 0;
    }
  };

  void FindTriggers() {
    std::vector<Pair> now;
    std::unordered_set<Pair, PairHash> seen, before(triggerPairs.begin(), triggerPairs.end());
    std::vector<Rec*> triggers;
    for (auto& r : recs)
      if (r->kind == Rec::Kind::Trigger) triggers.push_back(r.get());
    for (Rec* t : triggers) {
      Collider* tc = t->colliders[0];
      Rigidbody* tBody = OwnerBody(t->go);
      TriggerQuery q;
      q.self = t->obj.get();
      world.contactTest(t->obj.get(), q);
      for (auto& [other, index] : q.hits) {
        Collider* oc = other->ColliderAt(index);
        if (!oc || other->go == t->go) continue;
        Rigidbody* oBody = OwnerBody(other->go);
        // Trigger messages need a rigid body on one side, and a body never meets its own triggers.
        if (!tBody && !oBody) continue;
        if (tBody && tBody == oBody) continue;
        // Two triggers find each other twice: keep the pair once.
        if (other->kind == Rec::Kind::Trigger && oc->sequence() < tc->sequence()) continue;
        Pair key{tc, oc};
        if (!seen.insert(key).second) continue;
        now.push_back(key);
        if (!before.count(key)) messages.push_back({Message::Kind::TriggerEnter, tc, oc});
      }
    }
    for (const Pair& p : triggerPairs)
      if (!seen.count(p)) messages.push_back({Message::Kind::TriggerExit, p.a, p.b});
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
    r->childShapes[size_t(i)]->getAabb(pose * r->shape->getChildTransform(i), lo, hi);
    return Bounds{G((lo + hi) * 0.5f), G(hi - lo)};
  }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld* PhysicsWorld::Current() {
  return Engine::Exists() ? Engine::Get().GetModule<PhysicsWorld>() : nullptr;
}

void PhysicsWorld::FixedStep(float dt) {
  Impl& m = *impl_;
  m.SyncIn();
  for (auto& up : m.recs) {
    btRigidBody* b = up->body();
    if (!b) continue;
    Rigidbody* rb = up->rb;
    up->preVelocity = b->getLinearVelocity();
    up->stepStart = b->getWorldTransform().getOrigin();
    if (!up->kinematic && (rb->pendingForce_ != glm::vec3(0) || rb->pendingTorque_ != glm::vec3(0))) {
      b->activate(true);  // a sleeping body ignores forces
      b->applyCentralForce(B(rb->pendingForce_));
      b->applyTorque(B(rb->pendingTorque_));
    }
    rb->pendingForce_ = rb->pendingTorque_ = glm::vec3(0);
  }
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
      if (!r->kinematic) b->activate(true);
    }
}

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                           bool hitTriggers) {
  Impl& m = *impl_;
  float len = glm::length(direction);
  if (len < 1e-12f || !(maxDistance > 0)) return false;
  m.SyncIn();
  m.world.updateAabbs();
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
  impl_->Rebuild(rb->gameObject());
}

void PhysicsWorld::ComponentDisabled(Rigidbody* rb) {
  rb->live_ = false;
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
  } else {
    b->activate(true);
  }
}

bool PhysicsWorld::SimulatedOf(const Rigidbody* rb) const {
  Rec* r = impl_->BodyRec(rb);
  return r && !r->kinematic;
}

std::optional<Bounds> PhysicsWorld::BoundsOf(const Collider* c) const { return impl_->BoundsOf(c); }

void InstallPhysics(Engine& engine, const RunOptions&) { engine.AddModule(std::make_unique<PhysicsWorld>()); }

}  // namespace jp
