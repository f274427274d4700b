#pragma once
// The house overlay: what the desktop shows over the whole game - our own full-screen adverts and
// banner, and the one-time notice that the saved game was set aside.
#include "platform/core/engine.h"
#include "platform/core/run_options.h"

namespace jp {

// Adds the overlay module to the engine, after the drawing module so it is drawn last. Does nothing
// in a headless run that takes no screenshot (nobody would see it, and it must not take presses), unless
// that run replays a recorded session.
void InstallOverlay(Engine& engine, const RunOptions& options);

}  // namespace jp
