#pragma once
#include "platform/core/registry.h"

namespace jp {
// Registers Rigidbody, BoxCollider, SphereCollider, CapsuleCollider, MeshCollider and Camera by name.
void RegisterPhysicsTypes(ComponentRegistry& r);
}  // namespace jp
