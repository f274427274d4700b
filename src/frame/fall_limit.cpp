#include "frame/fall_limit.h"

#include "platform/physics/rigidbody.h"

using namespace jp;

void FallLimit::Reflect(Reflector& r) { r.Field("killDepth", killDepth); }

void FallLimit::LateUpdate() {
  for (Component* c : Engine::Get().allComponents()) {
    auto* rb = dynamic_cast<Rigidbody*>(c);
    if (!rb || !rb->simulated()) continue;
    GameObject* o = rb->gameObject();
    if (!o->destroying() && o->transform().position().y < killDepth) Destroy(o);
  }
}
