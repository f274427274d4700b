#pragma once
// The house overlay: what the desktop shows over the whole game - our own full-screen adverts and
// banner, and the one-time notice that the saved game was set aside.
#include "platform/core/engine.h"
#include "platform/core/run_options.h"

namespace jp {

// Adds the overlay module to the engine, after the drawing module so it is drawn last; headless runs
// too, where the banner takes its strip of the screen as in a window. A headless run that draws nothing
// (no screenshot, no replay) shows none of it: its saved-settings notices count as shown when raised.
void InstallOverlay(Engine& engine, const RunOptions& options);

}  // namespace jp
