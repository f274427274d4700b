#pragma once
// The house overlay: what the desktop shows over the whole game - our own full-screen adverts and
// banner, and the one-time notice that the saved game was set aside.
#include "platform/core/engine.h"
#include "platform/core/run_options.h"

namespace jp {

// Adds the overlay module to the engine, after the drawing module so it is drawn last. A headless run
// that takes no screenshot gets none (nobody would see it, and it must not take presses) unless it
// replays a recorded session; its saved-settings notices count as shown when raised.
void InstallOverlay(Engine& engine, const RunOptions& options);

}  // namespace jp
