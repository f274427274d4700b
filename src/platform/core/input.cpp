#include "platform/core/input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace jp {
namespace {
struct State {
  glm::vec2 pos{0, 0};
  std::optional<glm::vec2> pressPos;
  std::vector<PointerSample> samples;
  bool down = false, up = false, held = false;
  bool back = false;
  std::array<bool, size_t(Key::Count)> keys{};
  std::array<bool, size_t(Key::Count)> keysDown{};  // went down this frame (and may be up again)
  int width = 540, height = 1170;  // the whole screen
  float strip = 0;                  // share of the height reserved at the bottom
  glm::ivec4 area{0, 0, 540, 1170};  // the game's area: x, y, width, height
  float dpi = 0;                    // a measured density; 0: the phone-sized rule
} g;

void UpdateArea() {
  const int strip = g.strip > 0 ? int(std::lround(double(g.height) * g.strip)) : 0;
  if (strip <= 0 || g.height - strip < 1) {
    g.area = {0, 0, g.width, g.height};
    return;
  }
  const int h = g.height - strip;
  const int w = std::max(1, int(std::lround(double(g.width) * h / std::max(1, g.height))));
  g.area = {(g.width - w) / 2, strip, w, h};
}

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
glm::vec2 Input::pressPosition() { return g.pressPos.value_or(g.pos); }
const std::vector<PointerSample>& Input::pointerSamples() { return g.samples; }
bool Input::GetKey(Key k) { return k < Key::Count && (g.keys[size_t(k)] || g.keysDown[size_t(k)]); }
bool Input::GetKeyDown(Key k) { return k < Key::Count && g.keysDown[size_t(k)]; }
bool Input::GetBackDown() { return g.back; }
void Input::BeginFrame() {
  g.down = g.up = g.back = false;
  g.keysDown.fill(false);
  g.pressPos.reset();
  g.samples.clear();
}
void Input::PressBack() { g.back = true; }
namespace {
void Sample(glm::vec2 p, double age, PointerSample::Kind kind) {
  // Events arrive in order: one reported older than the one before is taken as arriving with it.
  if (!g.samples.empty()) age = std::min(age, g.samples.back().age);
  g.samples.push_back({p, std::max(age, 0.0), kind});
}
}  // namespace
void Input::SetPointer(glm::vec2 p, double age) {
  g.pos = p;
  Sample(p, age, PointerSample::Kind::Move);
}
void Input::PointerDown(glm::vec2 p, double age) {
  g.pos = p;
  const bool pressed = !g.held;
  if (pressed) {
    g.down = true;
    if (!g.pressPos) g.pressPos = p;
  }
  g.held = true;
  Sample(p, age, pressed ? PointerSample::Kind::Down : PointerSample::Kind::Move);
}
void Input::PointerUp(glm::vec2 p, double age) {
  g.pos = p;
  const bool released = g.held;
  if (released) g.up = true;
  g.held = false;
  Sample(p, age, released ? PointerSample::Kind::Up : PointerSample::Kind::Move);
}
void Input::SetKey(Key k, bool held) {
  if (k >= Key::Count) return;
  if (held && !g.keys[size_t(k)]) {
    if (k == Key::Escape) g.back = true;
    g.keysDown[size_t(k)] = true;
  }
  g.keys[size_t(k)] = held;
}
void Input::Reset() {
  // A new run keeps the screen and its density; a strip belongs to the run that reserved it.
  State kept = g;
  g = State{};
  g.width = kept.width;
  g.height = kept.height;
  g.dpi = kept.dpi;
  UpdateArea();
}

int Screen::width() { return g.area.z; }
int Screen::height() { return g.area.w; }
int Screen::fullWidth() { return g.width; }
int Screen::fullHeight() { return g.height; }
glm::ivec2 Screen::areaOrigin() { return {g.area.x, g.area.y}; }
// Above a banner's strip the interface keeps the screen's shape, but a narrower 3D view would leave
// empty bars at its sides: the view spans the whole width at the game area's height.
glm::ivec4 Screen::sceneArea() { return {0, g.area.y, g.width, g.area.w}; }
void Screen::ReserveBottomStrip(float share) {
  g.strip = std::clamp(share, 0.0f, 0.5f);
  UpdateArea();
}
float Screen::dpi() { return g.dpi > 0 ? g.dpi : float(g.area.w) / 5.32f; }
void Screen::SetDpi(float dpi) { g.dpi = dpi > 0 ? dpi : 0; }
void Screen::SetSize(int w, int h) {
  g.width = w;
  g.height = h;
  UpdateArea();
}

}  // namespace jp
