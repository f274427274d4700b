#include "platform/render/desktop_window.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/em_asm.h>
#include <emscripten/html5.h>
#endif

#include "platform/core/application.h"
#include "platform/core/debug.h"
#include "platform/core/engine.h"

namespace jp {
namespace {

constexpr double kAspect = 1125.0 / 2436.0;  // width over height
// Before the window is shown the window manager's frame is unknown: room for a title bar.
constexpr FrameInsets kFrameGuess{32, 0, 0, 0};

// How long after opening the window manager may take to report its frame (X11: _NET_FRAME_EXTENTS).
constexpr Uint64 kFrameWaitMs = 4000;

struct WindowState {
  bool focusLost = false, minimised = false, hidden = false, background = false;
  RunOptions::Placement placement;
  // Until the frame is known: whether the window was fitted by us, the frame that fit assumed, the usable
  // area it was fitted to, and when to stop waiting.
  bool framePending = false, fitted = false;
  FrameInsets assumed;
  DesktopRect usable;
  Uint64 waitUntil = 0;
} g;

bool KnownFrame(const FrameInsets& f) { return f.top > 0 || f.left > 0 || f.bottom > 0 || f.right > 0; }

bool SameFrame(const FrameInsets& a, const FrameInsets& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// The window manager's frame, when it has reported one (SDL answers 0 on every side until then).
bool ReportedFrame(SDL_Window* w, FrameInsets& f) {
  FrameInsets r;
  if (SDL_GetWindowBordersSize(w, &r.top, &r.left, &r.bottom, &r.right) != 0 || !KnownFrame(r)) return false;
  f = r;
  return true;
}

// A drawable area with its frame around it.
DesktopRect Outer(const DesktopRect& r, const FrameInsets& f) {
  return {r.x - f.left, r.y - f.top, r.w + f.left + f.right, r.h + f.top + f.bottom};
}

// A replay pauses only where its recording did.
void Announce() {
  if (!Options().replay) Application::SetPaused(g.focusLost || g.minimised || g.hidden || g.background);
}

void Remember(SDL_Window* w) {
  Uint32 f = SDL_GetWindowFlags(w);
  if (f & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) return;
  SDL_GetWindowPosition(w, &g.placement.x, &g.placement.y);
  SDL_GetWindowSize(w, &g.placement.w, &g.placement.h);
}

bool Usable(int display, DesktopRect& r) {
  SDL_Rect b;
  if (SDL_GetDisplayUsableBounds(display, &b) != 0 && SDL_GetDisplayBounds(display, &b) != 0) return false;
  r = {b.x, b.y, b.w, b.h};
  return r.w > 0 && r.h > 0;
}

// The saved placement, when its drawable area with a frame around it still lies on one display's usable
// area (the placement saved is the drawable's: its title bar lies above it).
bool SavedFits(const RunOptions::Placement& p, const FrameInsets& frame) {
  if (p.w < 100 || p.h < 100) return false;
  const DesktopRect saved = Outer({p.x, p.y, p.w, p.h}, frame);
  for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
    DesktopRect u;
    if (Usable(d, u) && u.Contains(saved)) return true;
  }
  return false;
}

// The usable area of the display that holds most of a rectangle (the primary one when none does).
bool UsableFor(const DesktopRect& r, DesktopRect& out) {
  int best = 0;
  long long bestArea = -1;
  for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
    DesktopRect u;
    if (!Usable(d, u)) continue;
    long long w = std::max(0, std::min(u.x + u.w, r.x + r.w) - std::max(u.x, r.x));
    long long h = std::max(0, std::min(u.y + u.h, r.y + r.h) - std::max(u.y, r.y));
    if (w * h > bestArea) bestArea = w * h, best = d;
  }
  return Usable(best, out);
}

void Place(SDL_Window* w, const DesktopRect& r) {
  SDL_SetWindowSize(w, r.w, r.h);
  SDL_SetWindowPosition(w, r.x, r.y);
}

}  // namespace

DesktopRect FitPortrait(const DesktopRect& usable, const FrameInsets& frame) {
  int availW = std::max(1, usable.w - frame.left - frame.right);
  int availH = std::max(1, usable.h - frame.top - frame.bottom);
  int h = availH;
  int w = int(std::floor(h * kAspect));
  if (w > availW) {
    w = availW;
    h = int(std::floor(w / kAspect));
  }
  w = std::max(w, 1);
  h = std::max(h, 1);
  int outerW = w + frame.left + frame.right, outerH = h + frame.top + frame.bottom;
  return {usable.x + (usable.w - outerW) / 2 + frame.left, usable.y + (usable.h - outerH) / 2 + frame.top, w, h};
}

long long DesktopWindow::ExpectedPixels(const RunOptions& o) {
#ifdef __EMSCRIPTEN__
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size("#canvas", &cssW, &cssH);
  const double ratio = emscripten_get_device_pixel_ratio();
  return (long long)((cssW >= 1 ? cssW : 390) * (cssH >= 1 ? cssH : 844) * ratio * ratio);
#else
  DesktopRect usable;
  const bool haveUsable = Usable(0, usable);
  if (o.fullscreen && haveUsable) {
    SDL_Rect b;
    if (SDL_GetDisplayBounds(0, &b) == 0) return (long long)b.w * b.h;
  }
  if (o.windowSizeGiven) return (long long)o.windowWidth * o.windowHeight;
  if (SavedFits(o.savedWindow, FrameInsets{})) return (long long)o.savedWindow.w * o.savedWindow.h;
  if (haveUsable) {
    const DesktopRect r = FitPortrait(usable, kFrameGuess);
    return (long long)r.w * r.h;
  }
  return 540LL * 1170;
#endif
}

void* DesktopWindow::Create(const RunOptions& o, unsigned flags, std::string& error) {
  g = WindowState{};
#ifdef __EMSCRIPTEN__
  // In a browser the window is the page's canvas, which the page's style fits to the screen (in CSS
  // pixels, inside the safe area); SDL follows its size and the device's pixel ratio from then on.
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size("#canvas", &cssW, &cssH);
  int pw = cssW >= 1 ? int(cssW) : 390, ph = cssH >= 1 ? int(cssH) : 844;
  SDL_Window* page = SDL_CreateWindow("Jollyport", 0, 0, pw, ph, flags | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!page) error = std::string("canvas: ") + SDL_GetError();
  return page;
#endif
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  DesktopRect usable;
  bool haveUsable = Usable(0, usable);
  DesktopRect r;
  bool fitted = false;
  if (o.windowSizeGiven) {
    r = {int(SDL_WINDOWPOS_CENTERED), int(SDL_WINDOWPOS_CENTERED), o.windowWidth, o.windowHeight};
  } else if (SavedFits(o.savedWindow, FrameInsets{})) {  // its frame is checked once known (SettleFrame)
    r = {o.savedWindow.x, o.savedWindow.y, o.savedWindow.w, o.savedWindow.h};
  } else if (haveUsable) {
    r = FitPortrait(usable, kFrameGuess);
    fitted = true;
  } else {
    r = {int(SDL_WINDOWPOS_CENTERED), int(SDL_WINDOWPOS_CENTERED), 540, 1170};
  }
  SDL_Window* w = SDL_CreateWindow("Jollyport", r.x, r.y, r.w, r.h, flags);
  if (!w) {
    error = std::string("window: ") + SDL_GetError();
    return nullptr;
  }
  // The window manager's frame is known only once it has framed the window, which may be after this
  // (SDL reports 0 on every side until then): fitted now with a guess, fitted again when it is known
  // (SettleFrame). A window of the player's own size is left as asked.
  g.fitted = fitted;
  g.framePending = !o.windowSizeGiven && !o.fullscreen && haveUsable;
  g.assumed = kFrameGuess;
  g.usable = usable;
  g.waitUntil = SDL_GetTicks64() + kFrameWaitMs;
  SettleFrame(w);
  Remember(w);
  return w;
}

void DesktopWindow::SettleFrame(void* window) {
  if (!g.framePending) return;
  auto* w = static_cast<SDL_Window*>(window);
  FrameInsets frame;
  if (!ReportedFrame(w, frame)) {
    if (SDL_GetTicks64() > g.waitUntil) g.framePending = false;  // a window manager that draws no frame
    return;
  }
  g.framePending = false;
  if (SDL_GetWindowFlags(w) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED)) return;
  DesktopRect now;
  SDL_GetWindowPosition(w, &now.x, &now.y);
  SDL_GetWindowSize(w, &now.w, &now.h);
  DesktopRect usable = g.usable;
  if (!g.fitted) UsableFor(now, usable);
  // A fitted window takes the largest size its real frame leaves; a restored one moves only when its
  // frame would leave the usable area.
  if (g.fitted ? !SameFrame(frame, g.assumed) || !usable.Contains(Outer(now, frame)) : !usable.Contains(Outer(now, frame))) {
    const DesktopRect again = FitPortrait(usable, frame);
    Place(w, again);
    Debug::Log("window fitted to the screen with its frame: " + std::to_string(again.w) + " x " +
               std::to_string(again.h) + " at " + std::to_string(again.x) + ", " + std::to_string(again.y));
  }
  Remember(w);
}

void DesktopWindow::Settle(void* window, const RunOptions& o) {
#ifdef __EMSCRIPTEN__
  return;  // the page's icon is the page's own
#endif
  auto* w = static_cast<SDL_Window*>(window);
  if (SDL_Surface* icon = IMG_Load((o.root + "/assets/icons/png/jollyport-128.png").c_str())) {
    SDL_SetWindowIcon(w, icon);
    SDL_FreeSurface(icon);
  } else {
    Debug::Log(std::string("window icon: ") + IMG_GetError());
  }
}

bool DesktopWindow::HandleEvent(void* window, const void* raw) {
  auto* w = static_cast<SDL_Window*>(window);
  const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
  switch (e.type) {
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST: g.focusLost = true; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: g.focusLost = false; break;
        case SDL_WINDOWEVENT_MINIMIZED: g.minimised = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: g.minimised = false; break;
#ifdef __EMSCRIPTEN__
        // The page tells the program itself, at the moment it happens (jp_page_concealed).
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_SHOWN: return false;
#else
        case SDL_WINDOWEVENT_HIDDEN: g.hidden = true; break;
        case SDL_WINDOWEVENT_SHOWN: g.hidden = false; break;
#endif
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
#ifndef __EMSCRIPTEN__
          Remember(w);  // a page has no placement to keep
#endif
          return false;
        default: return false;
      }
      Announce();
      return false;
    // A phone port's app going to the background and back.
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND: g.background = true; Announce(); return true;
    case SDL_APP_WILLENTERFOREGROUND:
    case SDL_APP_DIDENTERFOREGROUND: g.background = false; Announce(); return true;
    case SDL_KEYDOWN:
      if (e.key.keysym.scancode != SDL_SCANCODE_F11) return false;
      if (!e.key.repeat) {
        bool full = SDL_GetWindowFlags(w) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP);
        if (SDL_SetWindowFullscreen(w, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
          Debug::LogWarning(std::string("full screen: ") + SDL_GetError());
      }
      return true;
    case SDL_KEYUP: return e.key.keysym.scancode == SDL_SCANCODE_F11;
    default: return false;
  }
}

RunOptions::Placement DesktopWindow::LastPlacement() { return g.placement; }

float DesktopWindow::TouchScreenDpi(float pixelRatio) {
#ifdef __EMSCRIPTEN__
  static const bool touch = EM_ASM_INT({ return window.matchMedia && window.matchMedia("(pointer: coarse)").matches ? 1 : 0; });
  return touch ? 160.0f * pixelRatio : 0.0f;
#else
  (void)pixelRatio;
  return 0;
#endif
}

}  // namespace jp

#ifdef __EMSCRIPTEN__
// The page is hidden (another tab or app) or turned on its side (1), or shown upright again (0), called
// from the page's own handler (src/app/web/page.js): a hidden page runs no frames, so the booth and its
// sound are paused now, not in a frame that would only come once the page shows again.
extern "C" EMSCRIPTEN_KEEPALIVE void jp_page_concealed(int concealed) {
  jp::g.hidden = concealed != 0;
  jp::Announce();
  if (jp::Engine::Exists()) jp::Engine::Get().AnnounceApplicationPauseNow();
}
#endif
