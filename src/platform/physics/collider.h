#pragma once
// Colliders: the shapes of an object in the physics world. On an object with a Rigidbody they move with the
// body; without one they are static and follow their transform (position, rotation and scale). A trigger
// has no contact response and reports OnTriggerEnter / OnTriggerExit instead.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/component.h"

namespace jp {

class Rigidbody;

// A shape in its object's local space, before the object's scale.
struct ShapeDesc {
  enum class Kind { Box, Sphere, Capsule, Hull } kind = Kind::Box;
  glm::vec3 center{0.0f};
  glm::vec3 size{1.0f};  // box: full extents
  float radius = 0.5f;   // sphere and capsule
  float height = 2;      // capsule: whole length, caps included
  int direction = 1;     // capsule axis: 0 x, 1 y, 2 z
  const std::vector<glm::vec3>* points = nullptr;  // hull; static storage
  friend bool operator==(const ShapeDesc&, const ShapeDesc&) = default;
};

// World axis-aligned box.
struct Bounds {
  glm::vec3 center{0.0f};
  glm::vec3 size{0.0f};
};

class Collider : public Component {
public:
  bool isTrigger = false;
  float friction = 0.6f;   // combined with the other's by averaging
  float bounciness = 0;    // 0..1, combined by averaging
  // Sweeps the body this collider belongs to along each step, so a fast ball or dart stops at what it
  // meets instead of passing through (a sphere of 0.8 x the body's smallest half-extent). Solid only.
  bool continuousCollision = false;

  void Reflect(Reflector& r) override;
  void OnEnable() override;
  void OnDisable() override;

  // The shape in local space (unscaled).
  virtual ShapeDesc Describe() const = 0;
  // The Rigidbody on this object, when enabled.
  Rigidbody* attachedRigidbody() const;
  // World bounds (from the physics world when the collider is in it, otherwise estimated).
  Bounds bounds() const;
  // In the physics world now (enabled on an active object, with a physics module).
  bool inWorld() const { return live_; }

private:
  friend class PhysicsWorld;
  bool live_ = false;
};

class BoxCollider : public Collider {
public:
  glm::vec3 center{0.0f};
  glm::vec3 size{1.0f};
  void Reflect(Reflector& r) override;
  ShapeDesc Describe() const override;
};

class SphereCollider : public Collider {
public:
  glm::vec3 center{0.0f};
  float radius = 0.5f;
  void Reflect(Reflector& r) override;
  ShapeDesc Describe() const override;
};

class CapsuleCollider : public Collider {
public:
  glm::vec3 center{0.0f};
  float radius = 0.5f;
  float height = 2;
  int direction = 1;  // 0 x, 1 y, 2 z
  void Reflect(Reflector& r) override;
  ShapeDesc Describe() const override;
};

// The convex hull of one of our primitive meshes ("box", "sphere", "cylinder", "capsule", "cone", "plane",
// "torus"; see primitive_hull.h for their sizes). An unknown name logs once and falls back to the box.
class MeshCollider : public Collider {
public:
  std::string mesh = "box";
  bool convex = true;  // always convex: concave meshes are not supported
  void Reflect(Reflector& r) override;
  ShapeDesc Describe() const override;

private:
  mutable bool warned_ = false;
};

// What OnCollisionEnter receives: the other side of a contact that has just begun.
struct Collision {
  Collider* collider = nullptr;      // the other collider
  GameObject* gameObject = nullptr;  // its object (tag, name)
  Rigidbody* rigidbody = nullptr;    // its body, or null when static
  glm::vec3 relativeVelocity{0.0f};  // velocity of the other relative to this object, m/s, before the step
  glm::vec3 point{0.0f};             // a world contact point
  Transform* transform() const { return gameObject ? &gameObject->transform() : nullptr; }
};

}  // namespace jp
