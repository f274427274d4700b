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

struct WindowState {
  bool focusLost = false, minimised = false, hidden = false, background = false;
  RunOptions::Placement placement;
} g;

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

// The saved placement, when its drawable area still lies on one display's usable area.
bool SavedFits(const RunOptions::Placement& p) {
  if (p.w < 100 || p.h < 100) return false;
  DesktopRect saved{p.x, p.y, p.w, p.h};
  for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
    DesktopRect u;
    if (Usable(d, u) && u.Contains(saved)) return true;
  }
  return false;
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
  if (SavedFits(o.savedWindow)) return (long long)o.savedWindow.w * o.savedWindow.h;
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
  } else if (SavedFits(o.savedWindow)) {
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
  // Now that the window is shown, the window manager's frame may be known: fit again with it.
  FrameInsets frame;
  if (fitted && SDL_GetWindowBordersSize(w, &frame.top, &frame.left, &frame.bottom, &frame.right) == 0) {
    DesktopRect again = FitPortrait(usable, frame);
    if (again.w != r.w || again.h != r.h || again.x != r.x || again.y != r.y) {
      SDL_SetWindowSize(w, again.w, again.h);
      SDL_SetWindowPosition(w, again.x, again.y);
    }
  }
  Remember(w);
  return w;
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
