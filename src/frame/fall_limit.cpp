/*
 * Late in each frame, destroys the objects of simulated bodies below killDepth, skipping those
 * already being destroyed.
 */
#include "frame/fall_limit.h"

#include "platform/physics/physics.h"

using namespace jp;

void FallLimit::Reflect(Reflector& r) { r.Field("killDepth", killDepth); }

void FallLimit::LateUpdate() {
  for (Rigidbody* rb : Physics::SimulatedBodies()) {
    GameObject* o = rb->gameObject();
    if (!o->destroying() && o->transform().position().y < killDepth) Destroy(o);
  }
}
