/*
 * Keeps pointer, keys and screen in one shared state that backends write and the game reads. The
 * down, up and back flags last one frame, so BeginFrame must run before that frame's events are
 * fed in; held and keys carry over.
 */
#include "platform/core/input.h"

#include <array>

namespace jp {
namespace {
struct State {
  glm::vec2 pos{0, 0};
  bool down = false, up = false, held = false;
  bool back = false;
  std::array<bool, size_t(Key::Count)> keys{};
  int width = 540, height = 1170;
  float dpi = 0;  // a measured density; 0: the phone-sized rule
} g;

// Must follow the order of Key, because KeyFromName casts the index: "Space" at 4 is Key::Space.
constexpr std::array<const char*, size_t(Key::Count)> kKeyNames = {
    "W", "A", "S", "D", "Space", "LeftControl", "Left", "Right", "Up", "Down", "Escape", "Return"};
}  // namespace

Key KeyFromName(std::string_view name) {
  for (size_t i = 0; i < kKeyNames.size(); ++i)
    if (name == kKeyNames[i]) return Key(i);
  return Key::Count;
}

glm::vec2 Input::mousePosition() { return g.pos; }
bool Input::GetMouseButtonDown() { return g.down; }
bool Input::GetMouseButtonUp() { return g.up; }
bool Input::GetMouseButton() { return g.held; }
bool Input::GetKey(Key k) { return k < Key::Count && g.keys[size_t(k)]; }
bool Input::GetBackDown() { return g.back; }
void Input::BeginFrame() { g.down = g.up = g.back = false; }
void Input::PressBack() { g.back = true; }
void Input::SetPointer(glm::vec2 p) { g.pos = p; }
void Input::PointerDown(glm::vec2 p) {
  g.pos = p;
  // A repeated press while held raises no second down. Press and release within one frame leave
  // both down and up set.
  if (!g.held) g.down = true;
  g.held = true;
}
void Input::PointerUp(glm::vec2 p) {
  g.pos = p;
  if (g.held) g.up = true;
  g.held = false;
}
void Input::SetKey(Key k, bool held) {
  if (k >= Key::Count) return;
  // Compares with the old state, so it must precede the store below; a repeated Escape presses
  // back once.
  if (k == Key::Escape && held && !g.keys[size_t(k)]) g.back = true;
  g.keys[size_t(k)] = held;
}
void Input::Reset() {
  // Screen size and density outlive the reset.
  int w = g.width, h = g.height;
  float dpi = g.dpi;
  g = State{};
  g.width = w;
  g.height = h;
  g.dpi = dpi;
}

int Screen::width() { return g.width; }
int Screen::height() { return g.height; }
// At the default height of 1170 the fallback is about 220.
float Screen::dpi() { return g.dpi > 0 ? g.dpi : float(g.height) / 5.32f; }
void Screen::SetDpi(float dpi) { g.dpi = dpi > 0 ? dpi : 0; }
void Screen::SetSize(int w, int h) {
  g.width = w;
  g.height = h;
}

}  // namespace jp
