#pragma once
#include "platform/core/engine.h"
#include "platform/core/run_options.h"

namespace jp {
// Input backends. Headless, sets the screen to the run's window size; the session script's events go in
// through a ScriptedInput module the app adds (scripted_input.h). In a window, input comes from the
// window owner's event pump through HandleInputEvent (sdl_input.h), so nothing is added here.
void InstallInput(Engine& engine, const RunOptions& options);
}  // namespace jp
