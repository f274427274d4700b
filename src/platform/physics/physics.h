#pragma once
// The physics world as the game sees it: gravity and raycasts. Include this for every physics type.
#include <limits>
#include <vector>

#include <glm/glm.hpp>

#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace jp {

// The nearest hit of a raycast.
struct RaycastHit {
  Collider* collider = nullptr;  // valid for this frame
  Rigidbody* rigidbody = nullptr;
  glm::vec3 point{0.0f};   // world
  glm::vec3 normal{0.0f};  // world, unit
  float distance = 0;      // metres from the ray's origin
  GameObject* gameObject() const { return collider ? collider->gameObject() : nullptr; }
  Transform* transform() const { return collider ? &collider->transform() : nullptr; }
};

class Physics {
public:
  // World gravity in m/s^2 (default (0, -9.81, 0)); settable at any time, kept until the world ends.
  static glm::vec3 gravity();
  static void SetGravity(const glm::vec3& g);

  // The nearest collider along a ray from origin in direction (need not be unit) within maxDistance
  // metres; triggers are hit unless hitTriggers is false. False when nothing is hit. Sees every transform as
  // it is now; a collider or body field changed after the frame's first query counts from the next step.
  static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                      float maxDistance = std::numeric_limits<float>::infinity(), bool hitTriggers = true);

  // Every body the world moves now (dynamic, awake or asleep, not held by a carrier), in creation order.
  // The pointers are valid for this frame; empty without a physics world.
  static std::vector<Rigidbody*> SimulatedBodies();
};

}  // namespace jp
