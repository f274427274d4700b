#pragma once
#include "platform/core/engine.h"
#include "platform/core/run_options.h"

namespace jp {
// Adds the physics world (PhysicsWorld) to the engine; the same backend runs headless and in a window.
void InstallPhysics(Engine& engine, const RunOptions& options);
}  // namespace jp
