#pragma once
// The one table of every component type scene files may name, and the backends of a run.
#include "platform/core/engine.h"
#include "platform/core/run_options.h"

namespace jp {

// Registers every component type of the engine and the game (idempotent).
void RegisterAllComponentTypes();
// Adds the backends (input, physics, interface, drawing, sound, services) chosen by the options.
void InstallModules(Engine& engine, const RunOptions& options);

}  // namespace jp
