#pragma once
// The one pointer (mouse or first finger), held keys and the screen, as the game reads them. A backend
// (SDL or scripted, see platform/input) writes this state once per frame, before anything else runs.
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace jp {

enum class Key { W, A, S, D, Space, LeftControl, Left, Right, Up, Down, Escape, Return, Count };

// Parses a key name ("W", "Space", "LeftControl", ...); Key::Count when unknown.
Key KeyFromName(std::string_view name);

// One pointer event of this frame's input, in the order it arrived.
struct PointerSample {
  enum class Kind { Move, Down, Up };
  glm::vec2 pixels{0.0f};  // screen pixels, origin bottom-left
  double age = 0;          // real seconds from its arrival to the reading of this frame's input (>= 0)
  Kind kind = Kind::Move;
};

class Input {
public:
  // Pointer position in screen pixels, origin bottom-left.
  static glm::vec2 mousePosition();
  // Pressed this frame, released this frame, held now.
  static bool GetMouseButtonDown();
  static bool GetMouseButtonUp();
  static bool GetMouseButton();
  // Where the pointer went down this frame (a press is offered there); the pointer now otherwise.
  static glm::vec2 pressPosition();
  // Every pointer event of this frame, oldest first, each with its own arrival: a slow frame keeps the
  // motion it covered. Valid until the next frame's input.
  static const std::vector<PointerSample>& pointerSamples();
  // Held now, or pressed this frame: a tap shorter than a frame (down and up between two frames) still
  // reads as held for the frame it happened in.
  static bool GetKey(Key k);
  // Went down this frame.
  static bool GetKeyDown(Key k);
  // The back action was pressed this frame: Escape going down, or a phone's back button. The engine
  // offers it to the topmost panel (engine.h, step 5).
  static bool GetBackDown();
  // Multi-touch is always off: a second finger is ignored. Kept for callers that switch it.
  static void SetMultiTouchEnabled(bool) {}

  // Backends: the state of this frame.
  static void BeginFrame();  // clears the pressed/released-this-frame flags
  // age: real seconds between the event's arrival and this frame's reading of input (0: just now).
  static void SetPointer(glm::vec2 pixels, double age = 0);
  static void PointerDown(glm::vec2 pixels, double age = 0);
  static void PointerUp(glm::vec2 pixels, double age = 0);
  // Holds or lets go a key, in the order the events came; Escape going down also presses back.
  static void SetKey(Key k, bool held);
  // A back press this frame (a phone's back button, a session script).
  static void PressBack();
  static void Reset();
};

class Screen {
public:
  // Size of the game's area in pixels: the whole screen, or while a bottom strip is reserved (the advert
  // banner) the part above it. Everything the game lays out, draws and presses lives in this area.
  static int width();
  static int height();
  // The whole screen in pixels, the banner's strip included.
  static int fullWidth();
  static int fullHeight();
  // Where the game's area starts inside the whole screen: pixels from its bottom-left corner.
  static glm::ivec2 areaOrigin();
  // Where the 3D view is drawn inside the whole screen (x, y, width, height in pixels from its bottom-left
  // corner): the game area's rows across the whole width, so it reaches past a narrowed game area's sides.
  static glm::ivec4 sceneArea();
  // Reserves the bottom share (0..0.5) of the whole screen's height for a strip the game never covers; the
  // game's area becomes the largest rectangle of the whole screen's shape above it, centred. 0: none.
  static void ReserveBottomStrip(float share);
  // Dots per inch: the screen's own when its backend knows it (a phone's browser), else a phone-sized
  // density, the game area's height in pixels over 5.32 inches.
  static float dpi();
  // The whole screen's size in pixels.
  static void SetSize(int w, int h);
  // The screen's measured density in dots per inch; 0 goes back to the phone-sized rule.
  static void SetDpi(float dpi);
};

}  // namespace jp
