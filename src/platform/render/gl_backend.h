#pragma once
// The OpenGL drawing module and the window state it shares with install.cpp (internal to the layer).
// A drawn frame runs its steps in order: collect (draw_list.h), opaque (opaque_pass.h), blended
// (blended_pass.h), effects (effects_pass.h), overlay (overlay_pass.h), on the programs of gl_programs.h
// and the meshes and textures of gpu_cache.h. The window, its context and its events are game_window.h.
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/core/run_options.h"

namespace jp {

// The window as the drawing module last saw it (read by WindowToScreenPoint).
struct DisplayState {
  bool window = false;
  glm::ivec2 windowPoints{540, 1170};
  glm::ivec2 drawable{540, 1170};
  glm::ivec4 screen{0, 0, 540, 1170};    // x, y (from the bottom), width, height of the whole screen
  glm::ivec4 viewport{0, 0, 540, 1170};  // the same of the game area (the screen less a banner's strip)
};
// The game area in the drawable: the screen's rectangle there, less what jp::Screen reserves at its bottom.
glm::ivec4 GameAreaIn(glm::ivec4 screen);
DisplayState& Display();
void MarkScreenshotDone();
// Notes that the run's or an asked-for screenshot could not be written (its file is removed).
void MarkScreenshotFailed();
// The file ScreenshotNextFrame asked for (empty when none); asking again takes it.
std::string TakeAskedScreenshot();

// The letterboxed game area of the reference aspect inside a drawable of that size.
glm::ivec4 LetterboxViewport(glm::ivec2 drawable);

// Opens the window (or the offscreen context) and GL; null with a message when that is impossible.
std::unique_ptr<Module> CreateGLDrawing(const RunOptions& options, bool offscreen, std::string& error);

}  // namespace jp
