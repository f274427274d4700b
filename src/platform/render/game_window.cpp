/*
 * Owns the SDL window and its OpenGL context, on screen or offscreen, from opening to teardown.
 * Open must succeed before the other calls, which use the window and context it made. Each frame,
 * PumpEvents passes SDL's events to the desktop window, the resize callback and the input backend,
 * and Present shows the picture and paces the loop when vsync does not. Placement and pausing are
 * left to DesktopWindow.
 */
#include "platform/render/game_window.h"

#include <SDL.h>

#include "platform/core/input.h"
#include "platform/input/sdl_input.h"
#include "platform/render/desktop_window.h"
#include "platform/render/gl_api.h"

namespace jp {

// Undoes Open in reverse, the context before its window and the window before SDL's video. Each
// step is tested, so an Open that failed halfway is cleaned up here too.
GameWindow::~GameWindow() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  if (ownsSdl_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool GameWindow::Open(long long depthUpToPixels, std::string& error) {
  // Hints for the video driver count only when set before the subsystem starts, which is when SDL
  // picks one.
  if (offscreen_) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  // The mouse is the finger (the input backend counts a press once, see sdl_input.h).
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("SDL video: ") + SDL_GetError();
    return false;
  }
  ownsSdl_ = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  // SDL can start on a driver that shows nothing; a run meant for the screen reports that as an
  // error.
  if (!offscreen_ && driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy")) {
    error = "no display to open a window on";
    return false;
  }
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= offscreen_ ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  int w = options_.windowWidth > 0 ? options_.windowWidth : 540;
  int h = options_.windowHeight > 0 ? options_.windowHeight : 1170;
  const long long expected = offscreen_ ? (long long)w * h : DesktopWindow::ExpectedPixels(options_);
  // The window gets its own depth buffer only up to the caller's pixel limit: 540 x 1170 is
  // 631,800 pixels, so a limit of 600,000 asks for none. This is settled before the window exists
  // because SDL reads these attributes when creating it.
  const bool depth = expected <= depthUpToPixels;
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth ? 24 : 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  // Desktop GL 3.3 core first, then OpenGL ES 3.0 (the phone's API).
  // A browser has only the second: WebGL2.
#ifdef __EMSCRIPTEN__
  const int attempts[1][3] = {{SDL_GL_CONTEXT_PROFILE_ES, 3, 0}};
#else
  const int attempts[2][3] = {{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3}, {SDL_GL_CONTEXT_PROFILE_ES, 3, 0}};
#endif
  for (auto& a : attempts) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a[0]);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a[1]);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a[2]);
    if (!window_) {
      if (offscreen_)
        window_ = SDL_CreateWindow("Jollyport", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
      else
        window_ = static_cast<SDL_Window*>(DesktopWindow::Create(options_, flags, error));
    }
    if (!window_) {
      // On screen, DesktopWindow::Create has already filled in the error.
      if (offscreen_) error = std::string("window: ") + SDL_GetError();
      return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (context_) {
      es_ = a[0] == SDL_GL_CONTEXT_PROFILE_ES;
      break;
    }
    // A window made for one profile may not take the other: start again.
    SDL_DestroyWindow(window_);
    // Cleared so that the next attempt makes a new window and the destructor does not destroy this
    // one twice.
    window_ = nullptr;
  }
  if (!context_) {
    error = std::string("OpenGL context: ") + SDL_GetError();
    return false;
  }
  SDL_GL_MakeCurrent(window_, context_);
#ifdef __EMSCRIPTEN__
  vsync_ = true;  // the browser's animation frames pace the loop
#else
  // Adaptive vsync (-1) is tried first, then plain vsync. If both are refused, vsync_ stays false
  // and Present does the pacing.
  if (!offscreen_ && !options_.uncapped) vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
  if (offscreen_ || options_.uncapped) SDL_GL_SetSwapInterval(0);
#endif
  if (GLVersionTimesTen() < 30) {
    error = "OpenGL 3.3 or OpenGL ES 3.0 is needed";
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 180, 390);
  if (!offscreen_) DesktopWindow::Settle(window_, options_);
  return true;
}

void GameWindow::PumpEvents(const std::function<void()>& onResize) {
  if (!offscreen_) DesktopWindow::SettleFrame(window_);
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    if (ev.type == SDL_QUIT) RequestQuit();
    if (!offscreen_ && DesktopWindow::HandleEvent(window_, &ev)) continue;
    // One resize by the user can bring both events, so onResize must bear being called twice for
    // it.
    if (ev.type == SDL_WINDOWEVENT &&
        (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || ev.window.event == SDL_WINDOWEVENT_RESIZED))
      onResize();
    if (ev.type == SDL_WINDOWEVENT && (ev.window.event == SDL_WINDOWEVENT_EXPOSED || ev.window.event == SDL_WINDOWEVENT_SHOWN ||
                                       ev.window.event == SDL_WINDOWEVENT_RESTORED || ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
      exposed_ = true;
    HandleInputEvent(&ev);
  }
}

// Asks what the current context really got, since the size requested in Open is only a minimum; a
// failed query counts as 0.
int GameWindow::DepthBits() const {
  int bits = 0;
  if (SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &bits) != 0) return 0;
  return bits;
}

glm::ivec2 GameWindow::PointSize() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return {w, h};
}

// Pixels, where PointSize gives window coordinates: at a pixel ratio of 2, a 540 x 1170 window has
// 1080 x 2340 to draw on.
glm::ivec2 GameWindow::DrawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {w, h};
}

bool GameWindow::Concealed() const {
  // An offscreen window is created hidden, so its flags would otherwise report it as concealed for
  // the whole run.
  return !offscreen_ && (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN));
}

void GameWindow::IdleAFrame() {
#ifndef __EMSCRIPTEN__
  SDL_Delay(16);  // a browser stops calling a hidden page's frames by itself
#endif
}

void GameWindow::Present() {
  SDL_GL_SwapWindow(window_);
  // Without vsync (some drivers refuse it) the loop would spin: frames are shown no closer together than
  // 16 ms. Only what is left of those 16 ms is waited, so a slow frame waits for nothing.
  if (!vsync_ && !options_.uncapped) Pace();
  lastShown_ = SDL_GetTicks64();
}

void GameWindow::Pace() {
#ifndef __EMSCRIPTEN__
  const Uint64 now = SDL_GetTicks64();
  // If the last frame was shown at 1000 and it is now 1006, this waits 10 ms; at 1020 it waits for
  // nothing. Zero means that no frame has been shown yet.
  if (lastShown_ != 0 && now - lastShown_ < 16) SDL_Delay(Uint32(16 - (now - lastShown_)));
  lastShown_ = SDL_GetTicks64();
#endif
}

// Reading clears the flag, so several exposures between two calls are reported once.
bool GameWindow::TakeExposed() {
  const bool e = exposed_;
  exposed_ = false;
  return e;
}

}  // namespace jp
