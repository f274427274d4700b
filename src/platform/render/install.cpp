#include "platform/render/install.h"

#include "platform/input/sdl_input.h"

#include <cmath>
#include <utility>

#include "platform/core/debug.h"
#include "platform/core/input.h"
#include "platform/render/desktop_window.h"
#include "platform/render/gl_backend.h"

namespace jp {
namespace {

bool g_screenshotDone = false;
bool g_screenshotFailed = false;
bool g_windowOpened = false;
std::string g_askedShot;  // a desktop window was opened in this run

// Headless without a picture: nothing is drawn, but the screen has its size so layout and presses work.
class NullDrawing : public Module {
public:
  explicit NullDrawing(const RunOptions& o) {
    int w = o.windowWidth > 0 ? o.windowWidth : 540, h = o.windowHeight > 0 ? o.windowHeight : 1170;
    Display() = DisplayState{};
    Display().windowPoints = Display().drawable = {w, h};
    Display().screen = Display().viewport = {0, 0, w, h};
    Screen::SetSize(w, h);
  }
};

}  // namespace

DisplayState& Display() {
  static DisplayState d;
  return d;
}

RunOptions::Placement LastWindowPlacement() { return g_windowOpened ? DesktopWindow::LastPlacement() : RunOptions::Placement{}; }

void MarkScreenshotDone() { g_screenshotDone = true; }
bool ScreenshotDone() { return g_screenshotDone; }
void MarkScreenshotFailed() { g_screenshotFailed = true; }
bool ScreenshotFailed() { return g_screenshotFailed; }
void ScreenshotNextFrame(const std::string& file) { g_askedShot = file; }
// Taking the request also clears it, so one request is handed out once; a newer request replaces
// one not yet taken.
std::string TakeAskedScreenshot() { return std::exchange(g_askedShot, std::string()); }

// Fits the largest centred area of the fixed aspect. A 1920 x 1080 drawable is too wide: w = 499,
// and the left bar is (1920 - 499) / 2 = 710 pixels.
glm::ivec4 LetterboxViewport(glm::ivec2 d) {
  const double aspect = 1125.0 / 2436.0;
  d = glm::max(d, glm::ivec2(1));
  // Within a couple of pixels of the aspect (540 x 1170 is one short) the whole drawable is used: a
  // one-pixel bar would only look like a fault.
  if (double(d.x) / d.y > aspect) {
    int w = int(std::lround(d.y * aspect));
    if (d.x - w <= 2) w = d.x;
    return {(d.x - w) / 2, 0, w, d.y};
  }
  int h = int(std::lround(d.x / aspect));
  if (d.y - h <= 2) h = d.y;
  return {0, (d.y - h) / 2, d.x, h};
}

glm::ivec4 GameAreaIn(glm::ivec4 screen) {
  const glm::ivec2 o = Screen::areaOrigin();
  return {screen.x + o.x, screen.y + o.y, Screen::width(), Screen::height()};
}

// The game area is taken from jp::Screen as it is now, not as last drawn: a banner shown or hidden this
// frame moves it before the next frame is drawn.
glm::vec2 WindowToScreenPoint(glm::vec2 p) {
  const DisplayState& d = Display();
  const glm::ivec4 area = GameAreaIn(d.screen);
  glm::vec2 scale = glm::vec2(d.drawable) / glm::max(glm::vec2(d.windowPoints), glm::vec2(1));
  glm::vec2 px = p * scale;
  return {px.x - float(area.x), float(d.drawable.y) - px.y - float(area.y)};
}

glm::vec2 ScreenToWindowPoint(glm::vec2 s) {
  const DisplayState& d = Display();
  const glm::ivec4 area = GameAreaIn(d.screen);
  glm::vec2 scale = glm::vec2(d.drawable) / glm::max(glm::vec2(d.windowPoints), glm::vec2(1));
  glm::vec2 px{s.x + float(area.x), float(d.drawable.y) - float(area.y) - s.y};
  return px / glm::max(scale, glm::vec2(1e-6f));
}

void InstallRender(Engine& engine, const RunOptions& options) {
  g_screenshotDone = false;
  g_windowOpened = false;
  bool wantsGL = !options.headless || !options.screenshot.empty();
  if (wantsGL) {
    std::string error;
    if (auto m = CreateGLDrawing(options, options.headless, error)) {
      engine.AddModule(std::move(m));
      if (!options.headless) SetWindowToScreen(WindowToScreenPoint);
      g_windowOpened = !options.headless;
      return;
    }
    if (options.headless) {
      Debug::LogError("cannot draw offscreen for the screenshot: " + error);
      // The picture cannot be drawn in this run, and ScreenshotDone() counts a failure as done.
      g_screenshotDone = true;
    } else {
      Debug::LogError("cannot open the game window: " + error +
                      ". With no display, take a picture headless instead: jollyport --headless --screenshot "
                      "shot.png --at 2");
      RequestQuit();
    }
  }
  // Also reached when GL could not start, so the screen still gets a size.
  engine.AddModule(std::make_unique<NullDrawing>(options));
}

}  // namespace jp
