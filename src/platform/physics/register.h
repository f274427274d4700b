#pragma once
#include "platform/core/registry.h"

namespace jp {
// Registers Rigidbody, BoxCollider, SphereCollider, CapsuleCollider and MeshCollider by name.
void RegisterPhysicsTypes(ComponentRegistry& r);
}  // namespace jp
