#include "platform/render/gl_backend.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/debug.h"
#include "platform/core/input.h"
#include "platform/core/time.h"
#include "platform/render/blended_pass.h"
#include "platform/render/desktop_window.h"
#include "platform/render/draw_list.h"
#include "platform/render/effects_pass.h"
#include "platform/render/game_window.h"
#include "platform/render/gl_api.h"
#include "platform/render/gl_programs.h"
#include "platform/render/gpu_cache.h"
#include "platform/render/install.h"
#include "platform/render/opaque_pass.h"
#include "platform/render/overlay_pass.h"
#include "platform/render/text_raster.h"

namespace jp {
namespace {

// About when the program started (its statics are made as it loads), for the first frame's time.
const std::chrono::steady_clock::time_point kLoaded = std::chrono::steady_clock::now();

// The pixels of 3D scene a window draws by default: software GL's frame grows with them.
constexpr long long kScenePixels = 1300000;

// A framebuffer of our own: colour, and depth when the 3D scene is drawn into it.
struct Target {
  GLuint fbo = 0, color = 0, depth = 0, tex = 0;  // colour in a renderbuffer, or in tex to be drawn from
  glm::ivec2 size{0, 0};
  int samples = -1;

  bool Fits(glm::ivec2 s, int n) const { return fbo && size == s && samples == n; }
  void Free() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (color) glDeleteRenderbuffers(1, &color);
    if (depth) glDeleteRenderbuffers(1, &depth);
    if (tex) glDeleteTextures(1, &tex);
    *this = Target{};
  }
  void Make(glm::ivec2 s, int n, bool withDepth, const char* what, bool asTexture = false) {
    Free();
    size = s;
    samples = n;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    if (asTexture && n == 0) {
      glGenTextures(1, &tex);
      glBindTexture(GL_TEXTURE_2D, tex);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, s.x, s.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    } else {
      glGenRenderbuffers(1, &color);
      glBindRenderbuffer(GL_RENDERBUFFER, color);
      if (n > 0) glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, GL_RGBA8, s.x, s.y);
      else glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, s.x, s.y);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    }
    if (withDepth) {
      glGenRenderbuffers(1, &depth);
      glBindRenderbuffer(GL_RENDERBUFFER, depth);
      if (n > 0) glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, GL_DEPTH_COMPONENT24, s.x, s.y);
      else glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, s.x, s.y);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) Debug::LogError(std::string(what) + " target incomplete");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
};

// The drawing module. A window draws the 3D scene into a target of its own at the render scale, keeps it
// while the scene stands still (under a panel, in a menu), scales it into the back buffer and draws the
// interface over it at the screen's own pixels; while nothing changes at all it shows nothing new. Headless
// at scale 1 the whole frame is drawn into one multisampled target, then resolved for the screenshot.
class GLDrawing : public Module {
public:
  GLDrawing(const RunOptions& o, bool offscreen) : options_(o), offscreen_(offscreen), window_(o, offscreen) {}
  ~GLDrawing() override;
  bool Open(std::string& error);

  void PollInput() override;
  void Render() override;

private:
  void UpdateSize();
  // The 3D scene's size in pixels at the render scale.
  glm::ivec2 SceneSize() const;
  // The 3D view's rectangle in a frame whose screen starts at `at` (pixels of what is drawn into).
  glm::ivec4 SceneRect(glm::ivec2 at) const;
  // Writes the game area of the bound read framebuffer, from (x, y), to a PNG file.
  void TakeScreenshot(const std::string& file, int x, int y);
  // A headless frame at scale 1: everything into the multisampled target, resolved for reading.
  void DrawWhole();
  // The scene (unless it stands as last drawn) into its target, then the frame over it; false when
  // nothing needs showing (rest).
  bool DrawLayered(bool mustShow);

  RunOptions options_;
  bool offscreen_;
  // Declared first: the context outlives the programs and the cache.
  GameWindow window_;
  GlPrograms programs_;
  GpuCache cache_;
  int samples_ = 4;
  float scale_ = 1;
  bool layered_ = false;  // scene and interface drawn apart (a window, or a render scale below 1)
  glm::ivec4 viewport_{0, 0, 0, 0};
  Target whole_, resolved_;        // headless at scale 1: the frame multisampled, then resolved
  Target scene_, sceneImage_;      // layered: the scene (multisampled when asked) and its resolved picture
  Target frame_;                   // layered offscreen: the frame the screenshot reads
  std::vector<uint32_t> sceneSig_, overlaySig_;  // what the scene's target and the last shown interface hold
  std::vector<uint32_t> lastSig_;                // the scene of the last frame shown
  std::vector<OverlayItem> shownItems_;          // the interface of the last frame shown
  bool sceneValid_ = false;
  glm::vec4 sceneHole_{0};  // what of the scene's target was left unshaded, in screen pixels (see OpaqueBox)
  unsigned long long lastShownMs_ = 0;
  long long lastPurge_ = 0;
  long long framesDrawn_ = 0, scenesDrawn_ = 0;
  long long firstShownMs_ = -1;
};

GLDrawing::~GLDrawing() {
  if (framesDrawn_ > 0)
    Debug::Log("Drawing: " + std::to_string(framesDrawn_) + " frames shown, the scene drawn in " + std::to_string(scenesDrawn_) +
               " of them; " + std::to_string(Counters().draws / framesDrawn_) + " draws and " +
               std::to_string(Counters().triangles / framesDrawn_) + " triangles a frame shown" +
               (firstShownMs_ >= 0 ? "; the first shown " + std::to_string(firstShownMs_) + " ms after the program loaded" : ""));
  whole_.Free();
  resolved_.Free();
  scene_.Free();
  sceneImage_.Free();
  frame_.Free();
  ReleaseFonts();
  Display().window = false;
}

bool GLDrawing::Open(std::string& error) {
  // A window small enough to draw its scene at its own size takes a moving scene straight, so it has
  // depth; a larger one draws the scene into a target of its own and would only carry the memory.
  const long long straightUpTo = offscreen_ ? 0 : options_.renderScale >= 1 ? (1LL << 62) : options_.renderScale > 0 ? 0 : kScenePixels;
  if (!window_.Open(straightUpTo, error)) return false;
  if (!programs_.Build(window_.es(), error)) return false;
  Counters() = DrawCounters{};

  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // Software GL (Mesa's llvmpipe and softpipe) spends twice the frame on four samples: a window drawn
  // that way goes without, unless asked; screenshots keep them. So does a screen of dense pixels (two or
  // more to a point), where an edge's steps are too small to see.
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string r = renderer ? renderer : "";
  const bool software = r.find("llvmpipe") != std::string::npos || r.find("softpipe") != std::string::npos ||
                        r.find("swrast") != std::string::npos;
  const glm::ivec2 points = window_.PointSize(), drawable = window_.DrawableSize();
  const bool dense = !offscreen_ && points.x > 0 && drawable.x >= 2 * points.x;
  const int wanted = options_.msaa >= 0 ? options_.msaa : ((software || dense) && !offscreen_ ? 0 : 4);
  samples_ = std::clamp(wanted, 0, int(maxSamples));
  layered_ = !offscreen_ || (options_.renderScale > 0 && options_.renderScale < 1);
  if (!TTF_WasInit()) TTF_Init();
  Display().window = true;
  UpdateSize();
  char scale[16];
  std::snprintf(scale, sizeof scale, "%.2f", scale_);
  Debug::Log(std::string("Drawing with ") + (const char*)glGetString(GL_VERSION) + (offscreen_ ? " (offscreen)" : "") + ", " +
             std::to_string(samples_) + "x anti-aliasing, the scene at " + scale + " of the screen");
  return true;
}

void GLDrawing::UpdateSize() {
  const glm::ivec2 points = window_.PointSize(), drawable = window_.DrawableSize();
  if (drawable.x <= 0 || drawable.y <= 0) return;  // minimised: keep the last size
  DisplayState& d = Display();
  d.windowPoints = points;
  d.drawable = drawable;
  // viewport_ is the whole screen (frames, the interface, screenshots); the scene is drawn on its game
  // area, which a banner's strip may leave smaller.
  d.screen = viewport_ = LetterboxViewport(drawable);
  Screen::SetSize(viewport_.z, viewport_.w);
  d.viewport = GameAreaIn(d.screen);
  if (!offscreen_) Screen::SetDpi(DesktopWindow::TouchScreenDpi(float(drawable.x) / float(std::max(points.x, 1))));
  // Software GL's cost grows with the pixels shaded: the scene keeps to about 1.3 million of them (a
  // 1080 x 2340 screen draws it at 0.72), scaled up smoothly under an interface that stays sharp.
  if (options_.renderScale > 0) scale_ = options_.renderScale;
  else if (offscreen_) scale_ = 1;
  else scale_ = std::clamp(std::sqrt(float(kScenePixels) / float(std::max(1, viewport_.z * viewport_.w))), 0.25f, 1.0f);
}

glm::ivec2 GLDrawing::SceneSize() const {
  const glm::ivec4 r = Screen::sceneArea();
  return glm::max(glm::ivec2(glm::round(glm::vec2(r.z, r.w) * scale_)), glm::ivec2(1));
}

glm::ivec4 GLDrawing::SceneRect(glm::ivec2 at) const {
  const glm::ivec4 r = Screen::sceneArea();
  return {at.x + r.x, at.y + r.y, r.z, r.w};
}

void GLDrawing::PollInput() { window_.PumpEvents([this] { UpdateSize(); }); }

void GLDrawing::TakeScreenshot(const std::string& file, int x, int y) {
  int w = viewport_.z, h = viewport_.w;
  std::vector<unsigned char> px(size_t(w) * size_t(h) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  // GL rows start at the bottom; PNG rows at the top. The screen is opaque.
  std::vector<unsigned char> flipped(px.size());
  for (int y = 0; y < h; ++y) {
    const unsigned char* src = px.data() + size_t(h - 1 - y) * size_t(w) * 4;
    unsigned char* dst = flipped.data() + size_t(y) * size_t(w) * 4;
    for (int x = 0; x < w; ++x) {
      dst[x * 4 + 0] = src[x * 4 + 0];
      dst[x * 4 + 1] = src[x * 4 + 1];
      dst[x * 4 + 2] = src[x * 4 + 2];
      dst[x * 4 + 3] = 255;
    }
  }
  // stb's own file writer checks only the open: a full disk would leave an empty file called a success.
  std::string png;
  auto append = [](void* to, void* data, int size) { static_cast<std::string*>(to)->append(static_cast<char*>(data), size_t(size)); };
  bool written = false;
  if (stbi_write_png_to_func(append, &png, w, h, 4, flipped.data(), w * 4) && !png.empty()) {
    if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
      written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
      written = (std::fclose(f) == 0) && written;
    }
  }
  if (written) {
    Debug::Log("Screenshot written to " + file);
  } else {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    MarkScreenshotFailed();
    Debug::LogError("cannot write the screenshot " + file + ": " + std::strerror(errno));
  }
}

// Clears what lies outside the game's rectangle (a banner's strip, letterbox bars) in the bound target of
// the given size, then limits drawing to the game's rectangle.
void ClearOutsideAndClip(glm::ivec2 size, glm::ivec4 game) {
  if (glm::ivec2(game.z, game.w) != size) {
    glViewport(0, 0, size.x, size.y);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glViewport(game.x, game.y, game.z, game.w);
  glScissor(game.x, game.y, game.z, game.w);
  glEnable(GL_SCISSOR_TEST);
}

void GLDrawing::DrawWhole() {
  const glm::ivec2 size(viewport_.z, viewport_.w);
  if (!whole_.Fits(size, samples_)) {
    whole_.Make(size, samples_, true, "multisampled");
    resolved_.Make(size, 0, false, "resolve");
  }
  cache_.NextFrame();
  glBindFramebuffer(GL_FRAMEBUFFER, whole_.fbo);
  const glm::ivec4 game = SceneRect({0, 0});
  ClearOutsideAndClip(size, game);
  const SceneView view = MakeSceneView(game, cache_.frame());
  DrawList list = CollectDrawList(view, cache_);
  DrawOpaquePass(view, list, programs_);
  DrawBlendedPass(view, list, programs_);
  DrawEffectsPass(view, list, programs_);
  ++scenesDrawn_;
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, size.x, size.y);
  DrawOverlayPass(viewport_, CollectOverlayItems(), programs_, cache_);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, whole_.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved_.fbo);
  glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, resolved_.fbo);
}

bool GLDrawing::DrawLayered(bool mustShow) {
  const glm::ivec2 sceneSize = SceneSize();
  // The scene's target is made when a scene is first drawn into it: under a menu's background none is.
  if (!scene_.Fits(sceneSize, samples_)) sceneValid_ = false;
  if (offscreen_ && !frame_.Fits({viewport_.z, viewport_.w}, 0)) frame_.Make({viewport_.z, viewport_.w}, 0, false, "frame");
  cache_.NextFrame();
  std::vector<OverlayItem> items = CollectOverlayItems();
  std::vector<uint32_t> overlaySig = OverlaySignature(items);
  // Under a menu's opaque background the scene does not show: it is neither drawn nor shown.
  const std::optional<size_t> cover = CoveringItem(viewport_, items, cache_);
  const bool hidden = cover.has_value();
  // A panel's backdrop over everything is folded into the scene's picture and what lies between: one
  // pass over the screen less. Drawn straight, the scene has nothing to fold it into.
  std::optional<size_t> dimmer = hidden ? std::nullopt : DimmingItem(viewport_, items);
  SceneView view = MakeSceneView({0, 0, sceneSize.x, sceneSize.y}, cache_.frame());
  DrawList list = hidden ? DrawList{} : CollectDrawList(view, cache_);
  std::vector<uint32_t> sceneSig = SceneSignature(view, list);
  sceneSig.push_back(hidden ? 1u : 0u);
  const bool moving = sceneSig != lastSig_;  // it differs from the last frame shown
  // Rest: a still scene under an unchanged interface shows nothing new; under a changing one (a menu,
  // a panel) it is shown at most 30 times a second, and only once the change can be seen.
  if (!mustShow && !moving && !options_.uncapped && !options_.testDrive) {
    const unsigned long long now = SDL_GetTicks64();
    const bool stale = now - lastShownMs_ >= 1000;  // shown again now and then, whatever happened to the window
    if ((overlaySig == overlaySig_ && !stale) || now - lastShownMs_ < 33) return false;
    // A slow pulse (a menu's breathing button) is shown once it has changed enough to see.
    if (!stale && ChangesLittle(shownItems_, items)) return false;
  }
  // Under a panel's opaque face the scene never shows: its picture is not copied there, and a moving
  // scene (drawn again next frame anyway) is not shaded there.
  const glm::ivec4 sceneArea = Screen::sceneArea();
  const std::optional<glm::vec4> box = hidden ? std::nullopt : OpaqueBox(sceneArea, items, cache_);
  glm::vec4 hole(0);        // the box in the scene's -1..1
  glm::ivec4 unseen(0);     // the box in the scene target's pixels, a filter's reach in from its edges
  if (box) {
    const glm::vec2 at(sceneArea.x, sceneArea.y), size(sceneArea.z, sceneArea.w), toTarget = glm::vec2(sceneSize) / size;
    const glm::vec2 lo = glm::vec2(box->x, box->y) - at, hi = glm::vec2(box->z, box->w) - at;
    hole = glm::vec4(lo / size * 2.0f - 1.0f, hi / size * 2.0f - 1.0f);
    unseen = glm::ivec4(glm::ceil(lo * toTarget) + 2.0f, glm::floor(hi * toTarget) - 2.0f);
  }
  // The target holds this very scene, but for a part left unshaded that the interface still covers.
  const bool holeCovered = sceneHole_.z <= sceneHole_.x || (box && glm::all(glm::lessThanEqual(glm::vec2(box->x, box->y), glm::vec2(sceneHole_))) &&
                                                            glm::all(glm::greaterThanEqual(glm::vec2(box->z, box->w), glm::vec2(sceneHole_.z, sceneHole_.w))));
  const bool sceneStill = sceneValid_ && sceneSig == sceneSig_ && holeCovered;
  const DisplayState& d = Display();
  const GLuint frameFbo = offscreen_ ? frame_.fbo : 0;
  const glm::ivec4 area = offscreen_ ? glm::ivec4(0, 0, viewport_.z, viewport_.w) : viewport_;
  // At the screen's own size and without samples, a moving scene is drawn straight into the frame (no
  // picture to copy); once it stands still it goes through its target, and the frames after reuse that.
  const glm::ivec4 game = SceneRect({area.x, area.y});  // the scene's part of the frame
  const bool straight = !hidden && !sceneStill && moving && samples_ == 0 && !offscreen_ &&
                        sceneSize == glm::ivec2(game.z, game.w) && window_.DepthBits() >= 24;
  lastSig_ = sceneSig;
  auto drawScene = [&] {
    DrawOpaquePass(view, list, programs_);
    DrawBlendedPass(view, list, programs_);
    DrawEffectsPass(view, list, programs_);
    ++scenesDrawn_;
  };
  if (!hidden && !sceneStill && !straight) {
    if (!scene_.Fits(sceneSize, samples_)) {
      scene_.Make(sceneSize, samples_, true, "scene", true);
      if (samples_ > 0) sceneImage_.Make(sceneSize, 0, false, "scene picture", true);
      else sceneImage_.Free();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, scene_.fbo);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, sceneSize.x, sceneSize.y);
    // A scene that stands still is drawn whole, to be reused under whatever comes.
    if (moving && box) {
      view.unseen = unseen;
      sceneHole_ = *box;
    } else {
      sceneHole_ = glm::vec4(0);
    }
    drawScene();
    if (samples_ > 0) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_.fbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, sceneImage_.fbo);
      glBlitFramebuffer(0, 0, sceneSize.x, sceneSize.y, 0, 0, sceneSize.x, sceneSize.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    sceneSig_ = sceneSig;
    sceneValid_ = true;
  }
  if (straight) {
    sceneValid_ = false;
    dimmer.reset();
  }
  glBindFramebuffer(GL_FRAMEBUFFER, frameFbo);
  glDisable(GL_SCISSOR_TEST);
  const glm::ivec2 frameSize = offscreen_ ? glm::ivec2(viewport_.z, viewport_.w) : d.drawable;
  ClearOutsideAndClip(frameSize, game);
  if (hidden) {
    // Only the background's part-covered edge shows what is under it.
    const Color c = view.camera ? view.camera->backgroundColor : Color{0, 0, 0, 1};
    glClearColor(c.r, c.g, c.b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  } else if (straight) {
    drawScene();
  } else {
    // The scene's picture scaled into the frame. Software GL copies a blit pixel by pixel; a drawn
    // picture goes through its fast raster path.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    programs_.DrawPicture(samples_ > 0 ? sceneImage_.tex : scene_.tex, dimmer ? DimOf(items[*dimmer]) : glm::vec4(0), hole);
  }
  // The interface at the frame's own pixels, from the menu background that hides what is under it.
  glViewport(area.x, area.y, area.z, area.w);
  glScissor(area.x, area.y, area.z, area.w);
  DrawOverlayPass(viewport_, items, programs_, cache_, cover, dimmer);
  glDisable(GL_SCISSOR_TEST);
  overlaySig_ = std::move(overlaySig);
  shownItems_ = std::move(items);
  lastShownMs_ = SDL_GetTicks64();
  if (offscreen_) glBindFramebuffer(GL_READ_FRAMEBUFFER, frameFbo);
  else glReadBuffer(GL_BACK);
  return true;
}

void GLDrawing::Render() {
  std::string asked = TakeAskedScreenshot();
  bool runShotDue = !options_.screenshot.empty() && !ScreenshotDone() && Time::unscaledTimeAsDouble() + 1e-9 >= options_.screenshotAt;
  bool shotDue = runShotDue || !asked.empty();
  // Offscreen nobody looks: only the screenshot's frame is drawn. A test drive runs faster than anyone
  // watches: one frame in ten.
  if (offscreen_ && !shotDue) return;
  if (options_.testDrive && Engine::Get().frameCount() % 10 != 0) return;
  // A minimised or hidden window shows nothing and vsync no longer paces the loop: wait a frame instead.
  if (window_.Concealed()) {
    window_.IdleAFrame();
    return;
  }
  UpdateSize();
  const bool exposed = window_.TakeExposed();
  glm::ivec2 shotFrom(0, 0);
  if (layered_) {
    if (!DrawLayered(shotDue || exposed)) {
      window_.Pace();
      return;
    }
    if (!offscreen_) shotFrom = {viewport_.x, viewport_.y};
  } else {
    DrawWhole();
  }
  ++framesDrawn_;
  if (runShotDue) {
    MarkScreenshotDone();
    TakeScreenshot(options_.screenshot, shotFrom.x, shotFrom.y);
  }
  if (!asked.empty()) TakeScreenshot(asked, shotFrom.x, shotFrom.y);
  if (!offscreen_) {
    window_.Present();
    if (framesDrawn_ == 1)
      firstShownMs_ = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - kLoaded).count();
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (cache_.frame() - lastPurge_ >= 30) {
    cache_.PurgeTextures();
    lastPurge_ = cache_.frame();
  }
}

}  // namespace

std::unique_ptr<Module> CreateGLDrawing(const RunOptions& options, bool offscreen, std::string& error) {
  auto m = std::make_unique<GLDrawing>(options, offscreen);
  if (!m->Open(error)) return nullptr;
  return m;
}

}  // namespace jp
