#include "platform/render/gl_backend.h"

#include <SDL_ttf.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cerrno>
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

// The drawing module: each drawn frame runs the passes into a target of our own (multisampled, then
// resolved), which the window shows and screenshots read back.
class GLDrawing : public Module {
public:
  GLDrawing(const RunOptions& o, bool offscreen) : options_(o), offscreen_(offscreen), window_(o, offscreen) {}
  ~GLDrawing() override;
  bool Open(std::string& error);

  void PollInput() override;
  void Render() override;

private:
  void UpdateSize();
  void MakeTargets();
  void FreeTargets();
  // Writes the game area of the bound read framebuffer, from (x, y), to a PNG file.
  void TakeScreenshot(const std::string& file, int x, int y);

  RunOptions options_;
  bool offscreen_;
  // Declared first: the context outlives the programs and the cache.
  GameWindow window_;
  GlPrograms programs_;
  GpuCache cache_;
  GLuint msFbo_ = 0, msColor_ = 0, msDepth_ = 0, resolveFbo_ = 0, resolveColor_ = 0;
  int samples_ = 4;
  bool direct_ = false;  // drawn into the window's back buffer, with no target of our own
  glm::ivec4 screen_{0, 0, 0, 0};    // the whole screen in the drawable
  glm::ivec4 viewport_{0, 0, 0, 0};  // the game area in the drawable
  glm::ivec2 targetSize_{0, 0};      // our own target holds the whole screen
};

GLDrawing::~GLDrawing() {
  FreeTargets();
  ReleaseFonts();
  Display().window = false;
}

bool GLDrawing::Open(std::string& error) {
  // Without anti-aliasing a window is drawn into straight, which needs depth; asked for samples it never is.
  if (!window_.Open(!offscreen_ && options_.msaa <= 0, error)) return false;
  if (!programs_.Build(window_.es(), error)) return false;

  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // Software GL (Mesa's llvmpipe and softpipe) spends twice the frame on four samples: a window drawn
  // that way goes without, unless asked; screenshots keep them.
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string r = renderer ? renderer : "";
  const bool software = r.find("llvmpipe") != std::string::npos || r.find("softpipe") != std::string::npos ||
                        r.find("swrast") != std::string::npos;
  const int wanted = options_.msaa >= 0 ? options_.msaa : (software && !offscreen_ ? 0 : 4);
  samples_ = std::clamp(wanted, 0, int(maxSamples));
  // Software GL copies every pixel twice more to resolve our own target and to bring it to the window:
  // without samples to resolve, the frame goes straight into the window's back buffer.
  direct_ = !offscreen_ && samples_ == 0 && window_.DepthBits() >= 24;
  if (!TTF_WasInit()) TTF_Init();
  Display().window = true;
  UpdateSize();
  Debug::Log(std::string("Drawing with ") + (const char*)glGetString(GL_VERSION) + (offscreen_ ? " (offscreen)" : "") +
             ", " + std::to_string(samples_) + "x anti-aliasing" + (direct_ ? ", straight into the window" : ""));
  return true;
}

void GLDrawing::UpdateSize() {
  const glm::ivec2 points = window_.PointSize(), drawable = window_.DrawableSize();
  if (drawable.x <= 0 || drawable.y <= 0) return;  // minimised: keep the last size
  DisplayState& d = Display();
  d.windowPoints = points;
  d.drawable = drawable;
  d.screen = LetterboxViewport(drawable);
  Screen::SetSize(d.screen.z, d.screen.w);
  d.viewport = viewport_ = GameAreaIn(d.screen);
  screen_ = d.screen;
  if (!offscreen_) Screen::SetDpi(DesktopWindow::TouchScreenDpi(float(drawable.x) / float(std::max(points.x, 1))));
  if (!direct_ && targetSize_ != glm::ivec2(screen_.z, screen_.w)) MakeTargets();
}

void GLDrawing::FreeTargets() {
  if (msFbo_) glDeleteFramebuffers(1, &msFbo_);
  if (resolveFbo_) glDeleteFramebuffers(1, &resolveFbo_);
  if (msColor_) glDeleteRenderbuffers(1, &msColor_);
  if (msDepth_) glDeleteRenderbuffers(1, &msDepth_);
  if (resolveColor_) glDeleteRenderbuffers(1, &resolveColor_);
  msFbo_ = resolveFbo_ = msColor_ = msDepth_ = resolveColor_ = 0;
}

void GLDrawing::MakeTargets() {
  FreeTargets();
  targetSize_ = {screen_.z, screen_.w};
  // The scene is drawn multisampled into our own target, the same windowed and offscreen, then resolved:
  // smooth edges and a picture to read back for screenshots.
  glGenRenderbuffers(1, &msColor_);
  glBindRenderbuffer(GL_RENDERBUFFER, msColor_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, targetSize_.x, targetSize_.y);
  glGenRenderbuffers(1, &msDepth_);
  glBindRenderbuffer(GL_RENDERBUFFER, msDepth_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH_COMPONENT24, targetSize_.x, targetSize_.y);
  glGenFramebuffers(1, &msFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) Debug::LogError("multisampled target incomplete");
  glGenRenderbuffers(1, &resolveColor_);
  glBindRenderbuffer(GL_RENDERBUFFER, resolveColor_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, targetSize_.x, targetSize_.y);
  glGenFramebuffers(1, &resolveFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor_);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GLDrawing::PollInput() { window_.PumpEvents([this] { UpdateSize(); }); }

void GLDrawing::TakeScreenshot(const std::string& file, int x, int y) {
  int w = screen_.z, h = screen_.w;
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
  cache_.NextFrame();
  UpdateSize();
  if (!direct_ && !msFbo_) return;
  const DisplayState& d = Display();
  // Where the screen and the game area lie in what is drawn into: the window's back buffer, or our own
  // target of the screen's size.
  const glm::ivec2 base = direct_ ? glm::ivec2(0) : glm::ivec2(screen_.x, screen_.y);
  const glm::ivec4 whole{screen_.x - base.x, screen_.y - base.y, screen_.z, screen_.w};
  const glm::ivec4 area{viewport_.x - base.x, viewport_.y - base.y, viewport_.z, viewport_.w};
  if (direct_) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
  }
  // The letterbox bars and a banner's strip, when there are any; the game area keeps to its rectangle.
  if (glm::ivec2(area.z, area.w) != (direct_ ? d.drawable : targetSize_)) {
    glDisable(GL_SCISSOR_TEST);
    if (direct_) glViewport(0, 0, d.drawable.x, d.drawable.y);
    else glViewport(0, 0, targetSize_.x, targetSize_.y);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glViewport(area.x, area.y, area.z, area.w);
  glScissor(area.x, area.y, area.z, area.w);
  glEnable(GL_SCISSOR_TEST);
  const SceneView view = MakeSceneView(viewport_, cache_.frame());
  DrawList list = CollectDrawList(view, cache_);
  DrawOpaquePass(view, list, programs_);
  DrawBlendedPass(view, list, programs_);
  DrawEffectsPass(view, list, programs_);
  DrawOverlayPass(area, whole, programs_, cache_);
  glDisable(GL_SCISSOR_TEST);
  glm::ivec2 shotFrom(0, 0);
  if (direct_) {
    glReadBuffer(GL_BACK);
    shotFrom = {screen_.x, screen_.y};
  } else {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
    glBlitFramebuffer(0, 0, targetSize_.x, targetSize_.y, 0, 0, targetSize_.x, targetSize_.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
  }
  if (runShotDue) {
    MarkScreenshotDone();
    TakeScreenshot(options_.screenshot, shotFrom.x, shotFrom.y);
  }
  if (!asked.empty()) TakeScreenshot(asked, shotFrom.x, shotFrom.y);
  if (!offscreen_ && !direct_) {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, d.drawable.x, d.drawable.y);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBlitFramebuffer(0, 0, targetSize_.x, targetSize_.y, screen_.x, screen_.y, screen_.x + targetSize_.x,
                      screen_.y + targetSize_.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  if (!offscreen_) window_.Present();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (cache_.frame() % 30 == 0) cache_.PurgeTextures();
}

}  // namespace

std::unique_ptr<Module> CreateGLDrawing(const RunOptions& options, bool offscreen, std::string& error) {
  auto m = std::make_unique<GLDrawing>(options, offscreen);
  if (!m->Open(error)) return nullptr;
  return m;
}

}  // namespace jp
