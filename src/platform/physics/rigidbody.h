#pragma once
// Rigidbody: puts its object under the physics world's control (dynamic) or lets it push others while it
// follows its transform (kinematic). Units: metres, kilograms, seconds, radians.
#include <glm/glm.hpp>

#include "platform/core/component.h"

namespace jp {

// How AddForce and AddTorque act.
enum class ForceMode {
  Force,          // continuous: over the next fixed step, dv = F dt / m, then cleared
  Acceleration,   // continuous, ignoring mass: dv = a dt over the next step
  Impulse,        // at once: dv = J / m
  VelocityChange  // at once: dv as given
};

// Axes a body may not move along or turn about (bit flags, combined in Rigidbody::constraints).
enum RigidbodyConstraints : int {
  kFreezeNone = 0,
  kFreezePositionX = 2,
  kFreezePositionY = 4,
  kFreezePositionZ = 8,
  kFreezeRotationX = 16,
  kFreezeRotationY = 32,
  kFreezeRotationZ = 64,
  kFreezePosition = 14,
  kFreezeRotation = 112,
  kFreezeAll = 126,
};

class Rigidbody : public Component {
public:
  // Fields may be changed at any time; the world picks the change up before the next step or before
  // any call below.
  float mass = 1;           // kilograms (> 0)
  float drag = 0;           // linear damping per second
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool isKinematic = false;  // follows its transform; pushes dynamic bodies, meets triggers
  int constraints = kFreezeNone;  // RigidbodyConstraints flags

  void Reflect(Reflector& r) override;
  void OnEnable() override;
  void OnDisable() override;

  // World velocity in metres per second; setting wakes the body (ignored while kinematic).
  glm::vec3 velocity() const;
  void SetVelocity(const glm::vec3& v);
  // World angular velocity in radians per second.
  glm::vec3 angularVelocity() const;
  void SetAngularVelocity(const glm::vec3& w);

  // World force (N), acceleration, impulse (N s) or velocity change; wakes the body. No effect while
  // kinematic.
  void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
  // World torque (N m) in the same modes.
  void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
  // Moves the body's object (world position / rotation); a kinematic body carries others along.
  void MovePosition(const glm::vec3& p);
  void MoveRotation(const glm::quat& q);

  bool IsSleeping() const;
  void WakeUp();
  void Sleep();

  // Whether the world controls this body now (enabled, active, dynamic and not held by a carrier).
  bool simulated() const;
  // In the physics world now (enabled on an active object, with a physics module).
  bool inWorld() const { return live_; }

private:
  friend class PhysicsWorld;
  bool live_ = false;  // between OnEnable and OnDisable
  // Used when there is no world body behind this component (no physics module, or not yet built).
  glm::vec3 velocity_{0.0f}, angularVelocity_{0.0f};
  // Continuous forces and torques gathered since the last step.
  glm::vec3 pendingForce_{0.0f}, pendingTorque_{0.0f};
};

}  // namespace jp
