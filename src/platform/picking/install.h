#pragma once
#include "platform/core/engine.h"
#include "platform/core/run_options.h"

namespace jp {
// Adds the scene picking (ScenePicking) to the engine; headless and in a window alike.
void InstallPicking(Engine& engine, const RunOptions& options);
}  // namespace jp
