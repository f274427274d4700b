/*
 * Turns SDL mouse, finger and key events into calls on jp::Input, one event per call.
 * HandleInputEvent picks the case by event type, converts the position with FromWindow or
 * FromFinger and the timestamp with AgeOf, then reports a press, move or release. The followed
 * finger and the installed window map are file-wide state behind those steps. During a replay,
 * pointer and key events are swallowed yet still reported as handled, so live input does not mix
 * with the replayed session.
 */
#include "platform/input/sdl_input.h"

#include <SDL.h>

#include "platform/core/input.h"
#include "platform/core/run_options.h"

namespace jp {
namespace {
// Tells whether g_finger holds a followed finger, so no id value has to mean none.
bool g_fingerDown = false;
SDL_FingerID g_finger = 0;

std::function<glm::vec2(glm::vec2)> g_windowToScreen;

// SDL's window coordinates (origin top-left, window points) to our screen pixels (origin bottom-left).
glm::vec2 FromWindow(Uint32 windowId, int x, int y) {
  if (g_windowToScreen) return g_windowToScreen({float(x) + 0.5f, float(y) + 0.5f});
  int w = Screen::width(), h = Screen::height();
  // If the window is not found, w and h keep the screen's size and the scale stays 1.
  if (SDL_Window* win = SDL_GetWindowFromID(windowId)) SDL_GetWindowSize(win, &w, &h);
  float sx = w > 0 ? float(Screen::width()) / float(w) : 1.0f;
  float sy = h > 0 ? float(Screen::height()) / float(h) : 1.0f;
  // The half aims at the middle of a window point. With a 600 point high window on a 1200 pixel
  // screen, y = 0 gives 1200 - 0.5 * 2 = 1199.
  return {(float(x) + 0.5f) * sx, float(Screen::height()) - (float(y) + 0.5f) * sy};
}

// SDL gives finger positions as fractions of the window, so they need its size before the map can
// take them. With no map or no focused window they are spread over the whole screen: y = 0.25 at
// height 2000 gives 1500.
glm::vec2 FromFinger(float x, float y) {
  if (g_windowToScreen)
    if (SDL_Window* win = SDL_GetMouseFocus() ? SDL_GetMouseFocus() : SDL_GetKeyboardFocus()) {
      int w = 0, h = 0;
      SDL_GetWindowSize(win, &w, &h);
      return g_windowToScreen({x * float(w), y * float(h)});
    }
  return {x * float(Screen::width()), (1 - y) * float(Screen::height())};
}

// Real seconds since the event arrived: events are read at the start of a frame, so a slow frame's
// motion keeps its own times (Uint32 milliseconds; the difference survives the wrap).
double AgeOf(Uint32 timestamp) { return double(Uint32(SDL_GetTicks() - timestamp)) / 1000.0; }

// Scancodes name physical keys, so W, A, S and D keep their places on other keyboard layouts.
// Key::Count means the key is not used, and the caller drops it.
Key KeyOf(SDL_Scancode s) {
  switch (s) {
    case SDL_SCANCODE_W: return Key::W;
    case SDL_SCANCODE_A: return Key::A;
    case SDL_SCANCODE_S: return Key::S;
    case SDL_SCANCODE_D: return Key::D;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_LCTRL: return Key::LeftControl;
    case SDL_SCANCODE_LEFT: return Key::Left;
    case SDL_SCANCODE_RIGHT: return Key::Right;
    case SDL_SCANCODE_UP: return Key::Up;
    case SDL_SCANCODE_DOWN: return Key::Down;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_RETURN: return Key::Return;
    default: return Key::Count;
  }
}
}  // namespace

void SetWindowToScreen(std::function<glm::vec2(glm::vec2)> map) { g_windowToScreen = std::move(map); }

// Clearing the flag is enough: later motion or lifting of the old finger no longer matches, and
// the next finger down is followed.
void ResetInputEvents() { g_fingerDown = false; }

bool HandleInputEvent(const void* raw) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
  const bool replay = Options().replay;
  switch (e.type) {
    case SDL_MOUSEMOTION:
      if (replay || e.motion.which == SDL_TOUCH_MOUSEID) return true;  // the finger events carry it
      Input::SetPointer(FromWindow(e.motion.windowID, e.motion.x, e.motion.y), AgeOf(e.motion.timestamp));
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (replay || e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
      glm::vec2 p = FromWindow(e.button.windowID, e.button.x, e.button.y);
      const double age = AgeOf(e.button.timestamp);
      if (e.type == SDL_MOUSEBUTTONDOWN)
        Input::PointerDown(p, age);
      else
        Input::PointerUp(p, age);
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (replay || e.tfinger.touchId == SDL_MOUSE_TOUCHID) return true;  // the mouse events carry it
      glm::vec2 p = FromFinger(e.tfinger.x, e.tfinger.y);
      const double age = AgeOf(e.tfinger.timestamp);
      if (e.type == SDL_FINGERDOWN) {
        if (g_fingerDown) return true;  // multi-touch is off: a second finger is ignored
        g_fingerDown = true;
        g_finger = e.tfinger.fingerId;
        Input::PointerDown(p, age);
      } else if (g_fingerDown && e.tfinger.fingerId == g_finger) {
        if (e.type == SDL_FINGERUP) {
          g_fingerDown = false;
          Input::PointerUp(p, age);
        } else {
          Input::SetPointer(p, age);
        }
      }
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (replay) return true;
      // A phone's back button is the same action as Escape.
      if (e.key.keysym.scancode == SDL_SCANCODE_AC_BACK) {
        // SDL repeats the key down event while a key is held; only the first one counts as a
        // press.
        if (e.type == SDL_KEYDOWN && !e.key.repeat) Input::PressBack();
        return true;
      }
      Key k = KeyOf(e.key.keysym.scancode);
      if (k != Key::Count) Input::SetKey(k, e.type == SDL_KEYDOWN);
      return true;
    }
    default: return false;
  }
}

}  // namespace jp
