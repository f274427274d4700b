#pragma once
// Installs the sound output: the null device headless; otherwise SDL's device, falling back to the null
// device (logged once) when there is no sound card.
#include "platform/core/engine.h"
#include "platform/core/run_options.h"

namespace jp {

void InstallSound(Engine& engine, const RunOptions& options);

}  // namespace jp
