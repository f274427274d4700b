#pragma once
// The window the game is drawn in, with its OpenGL context and SDL's event pump (internal to the layer).
// Windowed: a desktop window placed by DesktopWindow. Offscreen: a hidden window of SDL's offscreen
// driver, an EGL context with nothing to show. Drawing stays in gl_backend.cpp and its passes.
#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "platform/core/run_options.h"

struct SDL_Window;

namespace jp {

class GameWindow {
public:
  GameWindow(const RunOptions& options, bool offscreen) : options_(options), offscreen_(offscreen) {}
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  // Starts SDL's video, opens the window and a GL 3.3 core (else GLES 3.0) context and makes it current.
  // The window's own framebuffer gets a depth buffer only when it is expected to have at most
  // depthUpToPixels pixels (a scene drawn straight into it); it never has stencil. False with a message
  // when there is no display or no such context.
  bool Open(long long depthUpToPixels, std::string& error);
  // Bits of depth of the window's own framebuffer (0: none).
  int DepthBits() const;
  // True when the context is OpenGL ES (the shaders' first line differs).
  bool es() const { return es_; }
  bool offscreen() const { return offscreen_; }

  // Takes every pending event: closing asks the program to quit, window events go to DesktopWindow,
  // the rest to the input backend. onResize runs when the window changed size.
  void PumpEvents(const std::function<void()>& onResize);

  // The window in SDL's points and its drawable area in pixels; a drawable of 0 x 0 when minimised.
  glm::ivec2 PointSize() const;
  glm::ivec2 DrawableSize() const;
  // A minimised or hidden desktop window: nothing it draws is seen.
  bool Concealed() const;
  // Waits about a frame (a concealed window's vsync no longer paces the loop).
  void IdleAFrame();
  // Shows the back buffer. Without vsync keeps to at most about 60 frames a second (uncapped: no limit).
  void Present();
  // Waits what is left of about a frame since the last frame was shown or skipped: the pace of a frame
  // that shows nothing new.
  void Pace();
  // True once after the window was uncovered or restored, when what it showed may be lost.
  bool TakeExposed();

private:
  RunOptions options_;
  bool offscreen_;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;  // SDL_GLContext
  bool es_ = false;
  bool vsync_ = false;
  bool ownsSdl_ = false;
  unsigned long long lastShown_ = 0;  // SDL ticks (ms) when the last frame was shown or skipped
  bool exposed_ = true;
};

}  // namespace jp
