#pragma once
// The physics backend (Bullet inside): steps the world on the engine's fixed step and sends contact and
// trigger messages. One per engine, installed by InstallPhysics (install.h); presses on objects reach it
// through the picking module (platform/picking). Game code talks to Rigidbody, the colliders and Physics instead.
#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/physics/physics.h"

namespace jp {

class PhysicsWorld : public Module {
public:
  PhysicsWorld();
  ~PhysicsWorld() override;

  // The world of the running engine, or null when none is installed.
  static PhysicsWorld* Current();

  // One fixed step of dt seconds: sync transforms in, apply forces, step, write bodies back, send messages.
  void FixedStep(float dt) override;
  void OnObjectDeleted(GameObject* o) override;

  glm::vec3 gravity() const { return gravity_; }
  void SetGravity(const glm::vec3& g);
  bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
               bool hitTriggers);

  // Steps taken since the world began.
  long long stepCount() const { return steps_; }

  // Called by the components (engine-internal).
  void ComponentEnabled(Collider* c);
  void ComponentDisabled(Collider* c);
  void ComponentEnabled(Rigidbody* rb);
  void ComponentDisabled(Rigidbody* rb);
  glm::vec3 VelocityOf(const Rigidbody* rb, bool angular) const;
  void SetVelocityOf(Rigidbody* rb, const glm::vec3& v, bool angular);
  void AddForceOf(Rigidbody* rb, const glm::vec3& amount, ForceMode mode, bool torque);
  bool SleepingOf(const Rigidbody* rb) const;
  void SetSleeping(Rigidbody* rb, bool sleep);
  bool SimulatedOf(const Rigidbody* rb) const;
  std::vector<Rigidbody*> SimulatedBodies() const;
  std::optional<Bounds> BoundsOf(const Collider* c) const;
  // Brings the whole world up to date with the fields and transforms the game changed since the last step.
  void SyncIn();
  // Applies any field changes of rb's object to the world now.
  void SyncObject(GameObject* o);

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  glm::vec3 gravity_{0, -9.81f, 0};
  long long steps_ = 0;
};

}  // namespace jp
