#pragma once
// The desktop window as a citizen of the desktop: where it opens and how big, full screen, its icon, and
// what its window events mean to the game (focus and minimising pause the program). Drawing stays in
// gl_backend.cpp; this file holds no GL.
#include <string>

#include "platform/core/run_options.h"

namespace jp {

// A rectangle in desktop points (SDL's window coordinates, origin top-left).
struct DesktopRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool Contains(const DesktopRect& r) const { return r.x >= x && r.y >= y && r.x + r.w <= x + w && r.y + r.h <= y + h; }
};
// The window manager's frame around the drawable area, in points.
struct FrameInsets {
  int top = 0, left = 0, bottom = 0, right = 0;
};

// The largest portrait area of the game's aspect (1125 x 2436) whose frame fits inside usable, centred.
// The result is the drawable area's rectangle (inside the frame).
DesktopRect FitPortrait(const DesktopRect& usable, const FrameInsets& frame);

// The window of this run, once opened (a const SDL_Window* behind void, so no SDL type leaks).
class DesktopWindow {
public:
  // Opens the SDL window with these SDL window flags, placed as the options say: --window, else the saved
  // placement when it still fits a display, else FitPortrait on the primary display. Null with error.
  static void* Create(const RunOptions& options, unsigned flags, std::string& error);
  // About how many pixels the window Create would open has (SDL's video started): what the drawing
  // sizes its buffers by before there is a window.
  static long long ExpectedPixels(const RunOptions& options);
  // Sets the icon from the assets, once the window is open.
  static void Settle(void* window, const RunOptions& options);
  // Called every frame: once the window manager has reported the frame it drew (a few frames after
  // opening, or never), a window fitted with a guessed frame is fitted again with the real one, and a
  // restored window whose frame would leave the screen is fitted too. Cheap once settled.
  static void SettleFrame(void* window);
  // Takes one SDL event (a const SDL_Event*): focus, minimise and app-background events set
  // Application::SetPaused; F11 toggles full screen. True when the event was the window's alone.
  static bool HandleEvent(void* window, const void* sdlEvent);
  // In a browser on a touch screen, its density in dots per inch: 160 CSS pixels an inch (the size a phone's
  // browser gives a CSS pixel) times pixelRatio. 0 elsewhere (a mouse's screen keeps the phone-sized rule).
  static float TouchScreenDpi(float pixelRatio);
  // The windowed placement (the drawable area) last seen, for saving; w 0 when none.
  static RunOptions::Placement LastPlacement();
};

}  // namespace jp
