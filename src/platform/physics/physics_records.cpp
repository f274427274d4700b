#include "platform/physics/physics_world_impl.h"

#include <cmath>

namespace jp {
namespace {

constexpr float kStep = 0.02f;

constexpr btScalar kHullMargin = 0.01f;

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

ColSnap SnapOf(const Collider* c) {
  return {c->Describe(), c->isTrigger, c->friction, c->bounciness, c->continuousCollision};
}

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

}  // namespace

Rec* PhysicsWorld::Impl::BodyRec(const Rigidbody* rb) const {
  auto it = byBody.find(rb);
  return it == byBody.end() ? nullptr : it->second;
}

Rec* PhysicsWorld::Impl::ColliderRec(const Collider* c) const {
  auto it = byCollider.find(c);
  return it == byCollider.end() ? nullptr : it->second;
}

void PhysicsWorld::Impl::Remove(Rec* r) {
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

void PhysicsWorld::Impl::DropPairs(const Collider* c) {
  auto has = [c](const Pair& p) { return p.a == c || p.b == c; };
  std::erase_if(triggerPairs, has);
  std::erase_if(touching, has);
  lastContactKeys.clear();
  lastTriggerFinds.clear();
}

std::vector<Rec*> PhysicsWorld::Impl::RecsOf(const GameObject* go) const {
  std::vector<Rec*> out;
  for (auto& r : recs)
    if (r->go == go) out.push_back(r.get());
  return out;
}

void PhysicsWorld::Impl::FillShape(Rec& r, const std::vector<Collider*>& cols) {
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
  // An object of one shape centred on its origin is given that shape itself: the compound's wrapping cost
  // a falling pile about a sixth of its step and widens a turned sphere's box. The compound's behaviour is
  // kept where it shows: a bare pair's contact is sought only while the shapes' own boxes overlap
  // (NearCallback), as the compound seeks its child's, and with the sides the compound gave it.
  const bool direct = r.childShapes.size() == 1 && r.offsets[0].length2() == 0;
  if (direct) {
    r.shape = r.childShapes[0].get();
    return;
  }
  r.compound = std::make_unique<btCompoundShape>(false);
  for (size_t i = 0; i < r.childShapes.size(); ++i)
    r.compound->addChildShape(btTransform(btQuaternion::getIdentity(), r.offsets[i]), r.childShapes[i].get());
  r.shape = r.compound.get();
}

std::vector<const GameObject*> PhysicsWorld::Impl::AncestorsOf(const GameObject* go) {
  std::vector<const GameObject*> out;
  for (const GameObject* o = go->parent(); o; o = o->parent()) out.push_back(o);
  return out;
}

bool PhysicsWorld::Impl::SameAncestors(const Rec& r) {
  size_t i = 0;
  for (const GameObject* o = r.go->parent(); o; o = o->parent(), ++i)
    if (i >= r.ancestors.size() || r.ancestors[i] != o) return false;
  return i == r.ancestors.size();
}

Rec* PhysicsWorld::Impl::NewRec(Rec::Kind kind, GameObject* go) {
  ++recChanges;
  recs.push_back(std::make_unique<Rec>());
  Rec* r = recs.back().get();
  r->kind = kind;
  r->go = go;
  r->ancestors = AncestorsOf(go);
  return r;
}

void PhysicsWorld::Impl::AddStaticOrTrigger(GameObject* go, Collider* c, bool trigger) {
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

void PhysicsWorld::Impl::AddBody(GameObject* go, Rigidbody* rb, const std::vector<Collider*>& solids, bool keepVelocity,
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
  } else if (!solids.empty()) {
    r->sweptAgainstAll = std::any_of(solids.begin(), solids.end(), [](const Collider* c) { return c->continuousCollision; });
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

void PhysicsWorld::Impl::Rebuild(GameObject* go) {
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

bool PhysicsWorld::Impl::Changed(const Rec& r, bool moved) const {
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

void PhysicsWorld::Impl::RebuildChanged(const GameObject* only) {
  const unsigned long long changes = Transform::changeCount();
  const bool moved = only || changes != checkedChanges;
  std::vector<GameObject*> dirty;
  for (auto& r : recs)
    if ((!only || r->go == only) && Changed(*r, moved) && std::find(dirty.begin(), dirty.end(), r->go) == dirty.end())
      dirty.push_back(r->go);
  for (GameObject* go : dirty) Rebuild(go);
  if (!only) checkedChanges = changes;
}

void PhysicsWorld::Impl::SyncIn() {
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

void PhysicsWorld::Impl::WriteBack() {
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

std::optional<Bounds> PhysicsWorld::Impl::BoundsOf(const Collider* c) const {
  Rec* r = ColliderRec(c);
  if (!r) return std::nullopt;
  int i = int(std::find(r->colliders.begin(), r->colliders.end(), c) - r->colliders.begin());
  btTransform pose = (r->body() && !r->kinematic) ? r->body()->getWorldTransform() : PoseOf(r->go);
  btVector3 lo, hi;
  r->childShapes[size_t(i)]->getAabb(pose * btTransform(btQuaternion::getIdentity(), r->offsets[size_t(i)]), lo, hi);
  return Bounds{G((lo + hi) * 0.5f), G(hi - lo)};
}

}  // namespace jp
