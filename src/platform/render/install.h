#pragma once
// The window and drawing backend. Windowed: an SDL window with OpenGL, which also owns the SDL event
// pump (events go to the input backend; closing the window requests quit). Headless: no GL at all, the
// screen a fixed 540 x 1170 - unless a screenshot was asked for, then GL draws into an offscreen context.
#include <string>

#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/core/run_options.h"

namespace jp {

// Adds the drawing module to the engine (once per run, before the first frame). Sets jp::Screen's size.
void InstallRender(Engine& engine, const RunOptions& options);

// True once the screenshot of this run (--screenshot) has been written (or has failed, which is logged).
bool ScreenshotDone();
// True when a screenshot could not be written (a full disk, a folder that is not there): the run fails.
bool ScreenshotFailed();

// Writes what the next drawn frame shows to a PNG file, in a run that draws with GL (a window, or headless
// with a screenshot asked for); in a run without GL nothing is written.
void ScreenshotNextFrame(const std::string& file);

// The game window's last windowed placement (drawable area, desktop points), for the saved settings;
// w 0 when no window was opened or it was never shown windowed.
RunOptions::Placement LastWindowPlacement();

// A point in the window's own coordinates (SDL window points, origin top-left) as screen pixels of the
// game area (origin bottom-left, letterbox bars and high-DPI scale taken out). For the input backend.
glm::vec2 WindowToScreenPoint(glm::vec2 windowPoint);
// The inverse: screen pixels of the game area to window points.
glm::vec2 ScreenToWindowPoint(glm::vec2 screenPixels);

}  // namespace jp
