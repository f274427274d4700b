#include "platform/render/gl_backend.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/debug.h"
#include "platform/core/input.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/render/desktop_window.h"
#include "platform/render/gl_api.h"
#include "platform/render/mesh_data.h"
#include "platform/render/overlay.h"
#include "platform/render/renderers.h"
#include "platform/render/rich_text.h"
#include "platform/render/install.h"
#include "platform/render/text_raster.h"

#include "platform/input/sdl_input.h"

namespace jp {
namespace {

// ---------------------------------------------------------------------------------------------------
// Shaders, written to the common subset of GLSL 3.30 core and GLSL ES 3.00; only the first line differs.

const char* kMeshVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = uNormalMat * aNormal;
  vUV = aUV;
  gl_Position = uViewProj * w;
}
)";

const char* kMeshFS = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform sampler2D uTex;
uniform float uUseTex;
uniform float uSmooth;
uniform float uUnlit;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uSkyColor;
uniform vec3 uCamPos;
uniform float uFogOn;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 fragColor;
void main() {
  vec4 tex = uUseTex > 0.5 ? texture(uTex, vec2(vUV.x, 1.0 - vUV.y)) : vec4(1.0);
  vec4 base = vec4(uColor.rgb * uColor.a, uColor.a) * tex;  // premultiplied
  vec3 rgb;
  vec3 V = normalize(uCamPos - vWorld);
  if (uUnlit > 0.5) {
    rgb = base.rgb;
  } else {
    vec3 N = normalize(vNormal);
    if (dot(N, V) < 0.0) N = -N;
    vec3 L = -normalize(uLightDir);
    float ndl = max(dot(N, L), 0.0);
    float wrap = max((dot(N, L) + 0.3) / 1.3, 0.0) * 0.15;
    vec3 ambient = uAmbient * (0.8 + 0.2 * N.y);
    vec3 H = normalize(L + V);
    float shininess = mix(8.0, 128.0, uSmooth);
    float specular = ndl > 0.0 ? pow(max(dot(N, H), 0.0), shininess) * (0.08 + 0.6 * uSmooth * uSmooth) : 0.0;
    float rim = pow(1.0 - max(dot(N, V), 0.0), 3.0) * 0.25;
    rgb = base.rgb * (ambient + uLightColor * (ndl + wrap)) + (uLightColor * specular + uSkyColor * rim * 0.5) * base.a;
  }
  rgb += uEmission * base.a;
  if (uFogOn > 0.5) {
    float d = length(uCamPos - vWorld);
    float f = clamp((d - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
    rgb = mix(rgb, uFogColor * base.a, f);
  }
  fragColor = vec4(rgb, base.a);
}
)";

// Flat geometry: the interface, particles. Vertex colours are premultiplied.
const char* kFlatVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uMVP;
out vec2 vUV;
out vec4 vColor;
void main() {
  vUV = aUV;
  vColor = aColor;
  gl_Position = uMVP * vec4(aPos, 1.0);
}
)";

const char* kFlatFS = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
uniform int uMode;      // 0 plain, 1 textured, 2 soft round dot
uniform vec4 uRadial;   // x on, y amount, z start angle (radians), w direction (1 clockwise, -1 not)
out vec4 fragColor;
void main() {
  vec4 c = vColor;
  if (uMode == 1) c *= texture(uTex, vUV);
  if (uMode == 2) {
    float r = length(vUV - vec2(0.5)) * 2.0;
    float a = 1.0 - smoothstep(0.35, 1.0, r);
    c *= a;
  }
  if (uRadial.x > 0.5) {
    vec2 d = vec2(vUV.x, 1.0 - vUV.y) - vec2(0.5);
    float ang = atan(d.y, d.x);
    float rel = uRadial.w > 0.0 ? uRadial.z - ang : ang - uRadial.z;
    rel = mod(rel, 6.2831853);
    if (rel > uRadial.y * 6.2831853) discard;
  }
  if (c.a <= 0.0) discard;
  fragColor = c;
}
)";

// The sky: a gradient by the height of the view direction through each pixel.
const char* kSkyVS = R"(
layout(location = 0) in vec2 aPos;
out vec2 vNdc;
void main() {
  vNdc = aPos;
  gl_Position = vec4(aPos, 1.0, 1.0);  // on the far plane: drawn only where nothing else is
}
)";

const char* kSkyFS = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
out vec4 fragColor;
void main() {
  vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
  vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
  float h = dir.y;
  vec3 c = h > 0.0 ? mix(uHorizon, uTop, pow(smoothstep(0.0, 0.7, h), 0.8)) : mix(uHorizon, uGround, smoothstep(0.0, 0.4, -h));
  fragColor = vec4(c, 1.0);
}
)";

struct FlatVertex {
  glm::vec3 pos;
  glm::vec2 uv;
  glm::vec4 color;
};

glm::vec4 Premul(const Color& c, float alphaScale = 1) {
  float a = c.a * alphaScale;
  return {c.r * a, c.g * a, c.b * a, a};
}
glm::vec3 Rgb(const Color& c) { return {c.r, c.g, c.b}; }

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ebo = 0;
  GLsizei count = 0;
};

struct Texture {
  GLuint id = 0;
  int width = 0, height = 0;
  long long lastUsed = 0;
  int lineHeight = 0;
};

class GLDrawing : public Module {
public:
  GLDrawing(const RunOptions& o, bool offscreen) : options_(o), offscreen_(offscreen) {}
  ~GLDrawing() override;
  bool Open(std::string& error);

  void PollInput() override;
  void Render() override;

private:
  GLuint Compile(const char* vs, const char* fs, std::string& error);
  void UpdateSize();
  void MakeTargets();
  void FreeTargets();
  // The named primitive at a level of detail (mesh_data.h), built on first use.
  const GpuMesh* Mesh(const std::string& name, int detail = kMeshDetailLevels - 1);
  Texture* SpriteTexture(const Sprite& s, int w, int h);
  Texture* TextTexture(const std::string& key, const std::vector<TextRun>& runs, int wrap, int align);
  Texture* Upload(const std::string& key, const Image32& img, int lineHeight);
  void PurgeTextures();
  void DrawScene();
  void DrawOverlay();
  void DrawFlat(const std::vector<FlatVertex>& v, GLenum prim, int mode, GLuint tex, glm::vec4 radial, const glm::mat4& mvp);
  void TakeScreenshot(const std::string& file);

  RunOptions options_;
  bool offscreen_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool es_ = false;
  bool vsync_ = false;
  bool ownsSdl_ = false;
  GLuint meshProg_ = 0, flatProg_ = 0, skyProg_ = 0;
  GLuint flatVao_ = 0, flatVbo_ = 0, skyVao_ = 0, skyVbo_ = 0;
  GLuint msFbo_ = 0, msColor_ = 0, msDepth_ = 0, resolveFbo_ = 0, resolveColor_ = 0;
  int samples_ = 4;
  glm::ivec4 viewport_{0, 0, 0, 0};
  glm::ivec2 targetSize_{0, 0};
  std::map<std::string, GpuMesh> meshes_;
  std::unordered_map<std::string, Texture> textures_;
  long long frame_ = 0;
  GLuint white_ = 0;
  GLint U(GLuint prog, const char* name) { return glGetUniformLocation(prog, name); }
};

GLDrawing::~GLDrawing() {
  if (context_) {
    for (auto& [k, m] : meshes_) {
      glDeleteVertexArrays(1, &m.vao);
      glDeleteBuffers(1, &m.vbo);
      glDeleteBuffers(1, &m.ebo);
    }
    for (auto& [k, t] : textures_) glDeleteTextures(1, &t.id);
    FreeTargets();
    glDeleteTextures(1, &white_);
    glDeleteVertexArrays(1, &flatVao_);
    glDeleteBuffers(1, &flatVbo_);
    glDeleteVertexArrays(1, &skyVao_);
    glDeleteBuffers(1, &skyVbo_);
    glDeleteProgram(meshProg_);
    glDeleteProgram(flatProg_);
    glDeleteProgram(skyProg_);
    SDL_GL_DeleteContext(context_);
  }
  ReleaseFonts();
  if (window_) SDL_DestroyWindow(window_);
  if (ownsSdl_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  Display().window = false;
}

bool GLDrawing::Open(std::string& error) {
  if (offscreen_) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  // The mouse is the finger (the input backend counts a press once, see sdl_input.h).
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("SDL video: ") + SDL_GetError();
    return false;
  }
  ownsSdl_ = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!offscreen_ && driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy")) {
    error = "no display to open a window on";
    return false;
  }
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= offscreen_ ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  int w = options_.windowWidth > 0 ? options_.windowWidth : 540;
  int h = options_.windowHeight > 0 ? options_.windowHeight : 1170;
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  // Desktop GL 3.3 core first, then OpenGL ES 3.0 (the phone's API).
  // A browser has only the second: WebGL2.
#ifdef __EMSCRIPTEN__
  const int attempts[1][3] = {{SDL_GL_CONTEXT_PROFILE_ES, 3, 0}};
#else
  const int attempts[2][3] = {{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3}, {SDL_GL_CONTEXT_PROFILE_ES, 3, 0}};
#endif
  for (auto& a : attempts) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a[0]);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a[1]);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a[2]);
    if (!window_) {
      if (offscreen_)
        window_ = SDL_CreateWindow("Jollyport", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
      else
        window_ = static_cast<SDL_Window*>(DesktopWindow::Create(options_, flags, error));
    }
    if (!window_) {
      if (offscreen_) error = std::string("window: ") + SDL_GetError();
      return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (context_) {
      es_ = a[0] == SDL_GL_CONTEXT_PROFILE_ES;
      break;
    }
    // A window made for one profile may not take the other: start again.
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  if (!context_) {
    error = std::string("OpenGL context: ") + SDL_GetError();
    return false;
  }
  SDL_GL_MakeCurrent(window_, context_);
#ifdef __EMSCRIPTEN__
  vsync_ = true;  // the browser's animation frames pace the loop
#else
  if (!offscreen_) vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
  if (offscreen_) SDL_GL_SetSwapInterval(0);
#endif
  if (GLVersionTimesTen() < 30) {
    error = "OpenGL 3.3 or OpenGL ES 3.0 is needed";
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 180, 390);
  if (!offscreen_) DesktopWindow::Settle(window_, options_);

  meshProg_ = Compile(kMeshVS, kMeshFS, error);
  if (meshProg_) flatProg_ = Compile(kFlatVS, kFlatFS, error);
  if (flatProg_) skyProg_ = Compile(kSkyVS, kSkyFS, error);
  if (!skyProg_) return false;

  glGenVertexArrays(1, &flatVao_);
  glGenBuffers(1, &flatVbo_);
  glBindVertexArray(flatVao_);
  glBindBuffer(GL_ARRAY_BUFFER, flatVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(FlatVertex), (void*)offsetof(FlatVertex, pos));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(FlatVertex), (void*)offsetof(FlatVertex, uv));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(FlatVertex), (void*)offsetof(FlatVertex, color));

  const float sky[] = {-1, -1, 3, -1, -1, 3};
  glGenVertexArrays(1, &skyVao_);
  glGenBuffers(1, &skyVbo_);
  glBindVertexArray(skyVao_);
  glBindBuffer(GL_ARRAY_BUFFER, skyVbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof(sky), sky, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glBindVertexArray(0);

  const unsigned char white[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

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
  if (!TTF_WasInit()) TTF_Init();
  Display().window = true;
  UpdateSize();
  Debug::Log(std::string("Drawing with ") + (const char*)glGetString(GL_VERSION) + (offscreen_ ? " (offscreen)" : "") +
             ", " + std::to_string(samples_) + "x anti-aliasing");
  return true;
}

GLuint GLDrawing::Compile(const char* vs, const char* fs, std::string& error) {
  std::string head = es_ ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
  auto stage = [&](GLenum type, const char* src) -> GLuint {
    GLuint s = glCreateShader(type);
    std::string full = head + src;
    const char* p = full.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char log[2048];
      glGetShaderInfoLog(s, sizeof(log), nullptr, log);
      error = std::string("shader: ") + log;
      glDeleteShader(s);
      return 0;
    }
    return s;
  };
  GLuint v = stage(GL_VERTEX_SHADER, vs);
  if (!v) return 0;
  GLuint f = stage(GL_FRAGMENT_SHADER, fs);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(p, sizeof(log), nullptr, log);
    error = std::string("shader link: ") + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

void GLDrawing::UpdateSize() {
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  if (dw <= 0 || dh <= 0) return;  // minimised: keep the last size
  DisplayState& d = Display();
  d.windowPoints = {ww, wh};
  d.drawable = {dw, dh};
  d.viewport = LetterboxViewport({dw, dh});
  viewport_ = d.viewport;
  Screen::SetSize(viewport_.z, viewport_.w);
  if (!offscreen_) Screen::SetDpi(DesktopWindow::TouchScreenDpi(float(dw) / float(std::max(ww, 1))));
  if (targetSize_ != glm::ivec2(viewport_.z, viewport_.w)) MakeTargets();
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
  targetSize_ = {viewport_.z, viewport_.w};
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

void GLDrawing::PollInput() {
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    if (ev.type == SDL_QUIT) RequestQuit();
    if (!offscreen_ && DesktopWindow::HandleEvent(window_, &ev)) continue;
    if (ev.type == SDL_WINDOWEVENT &&
        (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || ev.window.event == SDL_WINDOWEVENT_RESIZED))
      UpdateSize();
    HandleInputEvent(&ev);
  }
}

const GpuMesh* GLDrawing::Mesh(const std::string& name, int detail) {
  const std::string key = name + "#" + std::to_string(detail);
  if (auto it = meshes_.find(key); it != meshes_.end()) return it->second.count ? &it->second : nullptr;
  MeshData d = BuildPrimitive(name, detail);
  GpuMesh g;
  if (!d.indices.empty()) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ebo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(d.vertices.size() * sizeof(MeshVertex)), d.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(d.indices.size() * sizeof(uint32_t)), d.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, normal));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, uv));
    glBindVertexArray(0);
    g.count = GLsizei(d.indices.size());
  } else {
    Debug::LogWarning("unknown mesh \"" + name + "\" is not drawn");
  }
  auto& slot = meshes_[key] = g;
  return slot.count ? &slot : nullptr;
}

Texture* GLDrawing::Upload(const std::string& key, const Image32& img, int lineHeight) {
  if (img.width <= 0 || img.height <= 0) return nullptr;
  Texture t;
  t.width = img.width;
  t.height = img.height;
  t.lineHeight = lineHeight;
  glGenTextures(1, &t.id);
  glBindTexture(GL_TEXTURE_2D, t.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  t.lastUsed = frame_;
  return &(textures_[key] = t);
}

Texture* GLDrawing::SpriteTexture(const Sprite& s, int w, int h) {
  w = std::clamp(w, 1, 2048);
  h = std::clamp(h, 1, 2048);
  std::string key = "s" + std::to_string(s.id()) + "@" + std::to_string(w) + "x" + std::to_string(h);
  if (auto it = textures_.find(key); it != textures_.end()) {
    it->second.lastUsed = frame_;
    return &it->second;
  }
  return Upload(key, RasterizeSprite(s, w, h), 0);
}

Texture* GLDrawing::TextTexture(const std::string& key, const std::vector<TextRun>& runs, int wrap, int align) {
  if (auto it = textures_.find(key); it != textures_.end()) {
    it->second.lastUsed = frame_;
    return &it->second;
  }
  TextBlock b = RasterizeText(runs, wrap, align, Font::Default()->file, Font::DefaultBold()->file);
  return Upload(key, b.image, b.lineHeight);
}

void GLDrawing::PurgeTextures() {
  // Text that changes every frame (countdowns) must not pile up textures.
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (frame_ - it->second.lastUsed > 90) {
      glDeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

std::string RunsKey(const std::vector<TextRun>& runs) {
  std::string k;
  for (const TextRun& r : runs) {
    char buf[96];
    std::snprintf(buf, sizeof(buf), "|%.3f,%.3f,%.3f,%.3f,%d,%.1f,%d|", r.color.r, r.color.g, r.color.b, r.color.a,
                  int(r.bold), r.size, int(r.lineBreak));
    k += buf;
    k += r.text;
  }
  return k;
}

void GLDrawing::DrawFlat(const std::vector<FlatVertex>& v, GLenum prim, int mode, GLuint tex, glm::vec4 radial,
                         const glm::mat4& mvp) {
  if (v.empty()) return;
  glUseProgram(flatProg_);
  glUniformMatrix4fv(U(flatProg_, "uMVP"), 1, GL_FALSE, glm::value_ptr(mvp));
  glUniform1i(U(flatProg_, "uMode"), mode);
  glUniform4fv(U(flatProg_, "uRadial"), 1, glm::value_ptr(radial));
  glUniform1i(U(flatProg_, "uTex"), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, tex ? tex : white_);
  glBindVertexArray(flatVao_);
  glBindBuffer(GL_ARRAY_BUFFER, flatVbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(FlatVertex)), v.data(), GL_STREAM_DRAW);
  glDrawArrays(prim, 0, GLsizei(v.size()));
}

void GLDrawing::DrawScene() {
  Camera* cam = Camera::main();
  RenderSettings* rs = RenderSettings::current();
  Color clear = cam ? cam->backgroundColor : Color{0.08f, 0.08f, 0.1f, 1};
  glClearColor(clear.r, clear.g, clear.b, 1);
  glClearDepthf(1.0f);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!cam) return;

  glm::mat4 viewProj = cam->viewProjectionMatrix();
  glm::vec3 camPos = cam->transform().position();
  glm::vec3 camFwd = cam->forward();

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

  Light* light = Light::main();
  glm::vec3 lightDir = light ? light->transform().forward() : glm::normalize(glm::vec3(0.3f, -1.0f, 0.5f));
  glm::vec3 lightColor = light ? Rgb(light->color) * light->intensity : glm::vec3(0.9f);
  glm::vec3 ambient = rs ? Rgb(rs->ambientColor) : glm::vec3(0.42f, 0.45f, 0.52f);
  glm::vec3 skyColor = rs ? Rgb(rs->skyTopColor) : glm::vec3(0.6f, 0.7f, 0.9f);

  glUseProgram(meshProg_);
  glUniformMatrix4fv(U(meshProg_, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniform3fv(U(meshProg_, "uLightDir"), 1, glm::value_ptr(lightDir));
  glUniform3fv(U(meshProg_, "uLightColor"), 1, glm::value_ptr(lightColor));
  glUniform3fv(U(meshProg_, "uAmbient"), 1, glm::value_ptr(ambient));
  glUniform3fv(U(meshProg_, "uSkyColor"), 1, glm::value_ptr(skyColor));
  glUniform3fv(U(meshProg_, "uCamPos"), 1, glm::value_ptr(camPos));
  glUniform1f(U(meshProg_, "uFogOn"), rs && rs->fog ? 1.0f : 0.0f);
  if (rs) {
    glUniform3fv(U(meshProg_, "uFogColor"), 1, glm::value_ptr(Rgb(rs->fogColor)));
    glUniform2f(U(meshProg_, "uFogRange"), rs->fogStart, rs->fogEnd);
  }
  glUniform1i(U(meshProg_, "uTex"), 0);

  // The sky after the opaque meshes, behind them: software GL shades only the pixels they leave.
  auto drawSky = [&] {
    if (!rs || !rs->sky) return;
    glDepthMask(GL_FALSE);
    glUseProgram(skyProg_);
    glm::mat4 inv = glm::inverse(viewProj);
    glUniformMatrix4fv(U(skyProg_, "uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
    glUniform3fv(U(skyProg_, "uTop"), 1, glm::value_ptr(Rgb(rs->skyTopColor)));
    glUniform3fv(U(skyProg_, "uHorizon"), 1, glm::value_ptr(Rgb(rs->skyHorizonColor)));
    glm::vec3 ground = Rgb(rs->skyHorizonColor) * 0.55f + Rgb(rs->ambientColor) * 0.2f;
    glUniform3fv(U(skyProg_, "uGround"), 1, glm::value_ptr(ground));
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
  };

  const GpuMesh* quad = Mesh("quad");
  struct Item {
    float depth;
    glm::mat4 model;
    const GpuMesh* mesh;
    glm::vec4 color;  // straight alpha
    glm::vec3 emission;
    GLuint tex;
    float smooth;
    bool unlit;
    int order;
  };
  std::vector<Item> opaque, blended;
  float tanHalf = std::tan(glm::radians(cam->fieldOfView) * 0.5f);
  auto pixelsPerMetre = [&](const glm::vec3& p) {
    if (cam->orthographic) return float(viewport_.w) / (2 * std::max(cam->orthographicSize, 1e-3f));
    float d = std::max(glm::dot(p - camPos, camFwd), 0.05f);
    return float(viewport_.w) / (2 * d * tanHalf);
  };

  for (Component* c : Engine::Get().allComponents()) {
    if (!c || !c->isActiveAndEnabled() || c->destroying()) continue;
    if (auto* mr = dynamic_cast<MeshRenderer*>(c)) {
      glm::mat4 model = mr->transform().localToWorldMatrix();
      // As many triangles as the size it covers on screen shows: a plush's eye needs no 1,920.
      const float across = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                      glm::length(glm::vec3(model[2]))}) * pixelsPerMetre(glm::vec3(model[3]));
      const GpuMesh* m = Mesh(mr->mesh, MeshDetailFor(across));
      if (!m) continue;
      const Material& mat = mr->material;
      GLuint tex = 0;
      if (mat.texture) {
        int w = std::min(1024, std::max(64, mat.texture->width()));
        int h = std::max(1, int(std::lround(float(w) * float(mat.texture->height()) / float(std::max(1, mat.texture->width())))));
        if (Texture* t = SpriteTexture(*mat.texture, w, h)) tex = t->id;
      }
      Item it{glm::dot(glm::vec3(model[3]) - camPos, camFwd), model, m, mat.color.vec(), Rgb(mat.emission), tex,
              mat.smoothness, false, 0};
      (mat.color.a < 0.999f ? blended : opaque).push_back(it);
    } else if (auto* sr = dynamic_cast<SpriteRenderer*>(c)) {
      if (!sr->sprite || !quad) continue;
      const Sprite& s = *sr->sprite;
      float ppu = s.pixelsPerUnit > 0 ? s.pixelsPerUnit : 100;
      glm::vec2 size(float(s.width()) / ppu, float(s.height()) / ppu);
      glm::mat4 world = sr->transform().localToWorldMatrix();
      glm::vec3 pos(world[3]);
      float scaleY = glm::length(glm::vec3(world[1]));
      // Rasterised near the size it covers on screen, in steps so that small motion reuses the texture.
      float need = size.y * scaleY * pixelsPerMetre(pos);
      int h = 32;
      while (h < need && h < 1024) h *= 2;
      int w = std::max(1, int(std::lround(float(h) * size.x / std::max(size.y, 1e-4f))));
      Texture* t = SpriteTexture(s, w, h);
      if (!t) continue;
      glm::mat4 model = world * glm::scale(glm::mat4(1), glm::vec3(size.x * (sr->flipX ? -1.f : 1.f), size.y * (sr->flipY ? -1.f : 1.f), 1));
      blended.push_back({glm::dot(pos - camPos, camFwd), model, quad, sr->color.vec(), glm::vec3(0), t->id, 0, true, sr->sortingOrder});
    } else if (auto* tm = dynamic_cast<TextMesh*>(c)) {
      if (tm->text.empty() || !quad) continue;
      const float rasterPx = 72;
      auto runs = ParseRichText(tm->text, Color{tm->color.r, tm->color.g, tm->color.b, 1}, rasterPx);
      if (tm->bold)
        for (auto& r : runs) r.bold = true;
      std::string key = "t3|" + std::to_string(tm->alignment) + RunsKey(runs);
      Texture* t = TextTexture(key, runs, 0, tm->alignment);
      if (!t || t->lineHeight <= 0) continue;
      float mpp = tm->characterSize / float(t->lineHeight);
      if (tm->maxWidth > 0 && float(t->width) * mpp > tm->maxWidth) mpp = tm->maxWidth / float(t->width);
      glm::vec2 size(float(t->width) * mpp, float(t->height) * mpp);
      int a = int(tm->anchor);
      glm::vec2 off((a % 3 == 0) ? size.x / 2 : (a % 3 == 2) ? -size.x / 2 : 0, (a / 3 == 0) ? -size.y / 2 : (a / 3 == 2) ? size.y / 2 : 0);
      glm::mat4 world = tm->transform().localToWorldMatrix();
      glm::mat4 model = world * glm::translate(glm::mat4(1), glm::vec3(off, 0)) * glm::scale(glm::mat4(1), glm::vec3(size, 1));
      blended.push_back({glm::dot(glm::vec3(world[3]) - camPos, camFwd), model, quad, glm::vec4(1, 1, 1, tm->color.a), glm::vec3(0),
                         t->id, 0, true, 0});
    }
  }

  auto draw = [&](const Item& it) {
    glUniformMatrix4fv(U(meshProg_, "uModel"), 1, GL_FALSE, glm::value_ptr(it.model));
    glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(it.model)));
    glUniformMatrix3fv(U(meshProg_, "uNormalMat"), 1, GL_FALSE, glm::value_ptr(nm));
    glUniform4fv(U(meshProg_, "uColor"), 1, glm::value_ptr(it.color));
    glUniform3fv(U(meshProg_, "uEmission"), 1, glm::value_ptr(it.emission));
    glUniform1f(U(meshProg_, "uUseTex"), it.tex ? 1.0f : 0.0f);
    glUniform1f(U(meshProg_, "uSmooth"), it.smooth);
    glUniform1f(U(meshProg_, "uUnlit"), it.unlit ? 1.0f : 0.0f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, it.tex ? it.tex : white_);
    glBindVertexArray(it.mesh->vao);
    glDrawElements(GL_TRIANGLES, it.mesh->count, GL_UNSIGNED_INT, nullptr);
  };
  // Plain opaque meshes nearest first and unblended: what is hidden fails the depth test before it is
  // shaded. Textured ones may have see-through texels, so they come after the sky, blended, in their order.
  auto textured = std::stable_partition(opaque.begin(), opaque.end(), [](const Item& it) { return !it.tex; });
  std::stable_sort(opaque.begin(), textured, [](const Item& a, const Item& b) { return a.depth < b.depth; });
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  for (auto it = opaque.begin(); it != textured; ++it) draw(*it);
  drawSky();
  glEnable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glUseProgram(meshProg_);
  for (auto it = textured; it != opaque.end(); ++it) draw(*it);
  std::stable_sort(blended.begin(), blended.end(), [](const Item& a, const Item& b) {
    if (std::abs(a.depth - b.depth) > 1e-3f) return a.depth > b.depth;
    return a.order < b.order;
  });
  glDepthMask(GL_FALSE);
  glUseProgram(meshProg_);
  for (const Item& it : blended) draw(it);

  // Particles: camera-facing soft dots.
  std::vector<FlatVertex> dots;
  glm::vec3 right = cam->transform().right(), up = cam->transform().up();
  for (Component* c : Engine::Get().allComponents()) {
    auto* pb = dynamic_cast<ParticleBurst*>(c);
    if (!pb || pb->interfaceSpace || !pb->isActiveAndEnabled() || pb->destroying()) continue;
    for (int i = 0; i < pb->count; ++i) {
      glm::vec3 p;
      Color col;
      float d;
      if (!pb->Particle(i, p, col, d)) continue;
      glm::vec4 pc = Premul(col);
      glm::vec3 r = right * (d * 0.5f), u = up * (d * 0.5f);
      FlatVertex q[4] = {{p - r - u, {0, 0}, pc}, {p + r - u, {1, 0}, pc}, {p + r + u, {1, 1}, pc}, {p - r + u, {0, 1}, pc}};
      dots.insert(dots.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
    }
  }
  DrawFlat(dots, GL_TRIANGLES, 2, 0, glm::vec4(0), viewProj);
  glDepthMask(GL_TRUE);
}

void GLDrawing::DrawOverlay() {
  std::vector<OverlayItem> items;
  for (auto& m : Engine::Get().modules())
    if (auto* src = dynamic_cast<OverlaySource*>(m.get())) src->CollectOverlay(items);
  if (items.empty()) return;
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glm::mat4 ortho = glm::ortho(0.0f, float(viewport_.z), 0.0f, float(viewport_.w), -1.0f, 1.0f);

  for (const OverlayItem& it : items) {
    auto at = [&](float u, float v) {
      glm::vec3 p = it.toScreen * glm::vec3(u, v, 1);
      return glm::vec3(p.x, p.y, 0);
    };
    auto quadVerts = [&](glm::vec2 lo, glm::vec2 hi, glm::vec2 uvLo, glm::vec2 uvHi, glm::vec4 col) {
      FlatVertex a{at(lo.x, lo.y), {uvLo.x, 1 - uvLo.y}, col}, b{at(hi.x, lo.y), {uvHi.x, 1 - uvLo.y}, col};
      FlatVertex c{at(hi.x, hi.y), {uvHi.x, 1 - uvHi.y}, col}, d{at(lo.x, hi.y), {uvLo.x, 1 - uvHi.y}, col};
      return std::vector<FlatVertex>{a, b, c, a, c, d};
    };
    if (it.kind == OverlayItem::Kind::Picture) {
      glm::vec2 lo(0), hi(1);
      float amt = std::clamp(it.fillAmount, 0.0f, 1.0f);
      if (it.fill == FillMethod::Horizontal) {
        if (it.fillOrigin == 1) lo.x = 1 - amt;
        else hi.x = amt;
      } else if (it.fill == FillMethod::Vertical) {
        if (it.fillOrigin == 1) lo.y = 1 - amt;
        else hi.y = amt;
      }
      if (hi.x <= lo.x || hi.y <= lo.y || (it.fill == FillMethod::Radial && amt <= 0)) continue;
      GLuint tex = 0;
      if (it.sprite) {
        Texture* t = SpriteTexture(*it.sprite, int(std::ceil(std::abs(it.sizePixels.x))), int(std::ceil(std::abs(it.sizePixels.y))));
        if (!t) continue;
        tex = t->id;
      }
      glm::vec4 radial(0);
      if (it.fill == FillMethod::Radial && amt < 1) {
        const float starts[4] = {-1.5707963f, 0.0f, 1.5707963f, 3.1415926f};
        radial = {1, amt, starts[std::clamp(it.fillOrigin, 0, 3)], it.fillClockwise ? 1.0f : -1.0f};
      }
      DrawFlat(quadVerts(lo, hi, lo, hi, Premul(it.color)), GL_TRIANGLES, tex ? 1 : 0, tex, radial, ortho);
    } else if (it.kind == OverlayItem::Kind::Text) {
      if (it.text.empty() || it.sizePixels.x <= 0 || it.sizePixels.y <= 0) continue;
      Color base{it.color.r, it.color.g, it.color.b, 1};
      std::vector<TextRun> runs = LabelRuns(it.text, it.richText, it.bold, base, it.fontPixels);
      int col = it.alignment % 3, row = it.alignment / 3;
      int wrap = it.wrap ? int(std::floor(it.sizePixels.x)) : 0;
      std::string key = "t2|" + std::to_string(wrap) + "|" + std::to_string(col) + RunsKey(runs);
      Texture* t = TextTexture(key, runs, wrap, col);
      if (!t) continue;
      glm::vec2 rect = it.sizePixels;
      float x0 = col == 0 ? 0 : col == 1 ? (rect.x - float(t->width)) / 2 : rect.x - float(t->width);
      float y0 = row == 0 ? rect.y - float(t->height) : row == 1 ? (rect.y - float(t->height)) / 2 : 0;
      // Whole pixels keep the glyphs as sharp as they were rasterised.
      glm::vec3 origin = it.toScreen * glm::vec3(x0 / rect.x, y0 / rect.y, 1);
      glm::vec2 snap = glm::round(glm::vec2(origin)) - glm::vec2(origin);
      glm::vec2 lo(x0 / rect.x, y0 / rect.y), hi((x0 + float(t->width)) / rect.x, (y0 + float(t->height)) / rect.y);
      // Text that does not fit its rectangle is cut at the rectangle's edges, never drawn outside it.
      glm::vec2 span = hi - lo;
      glm::vec2 clo = glm::max(lo, glm::vec2(0)), chi = glm::min(hi, glm::vec2(1));
      if (chi.x <= clo.x || chi.y <= clo.y) continue;
      glm::vec2 uvLo = (clo - lo) / span, uvHi = (chi - lo) / span;
      auto v = quadVerts(clo, chi, uvLo, uvHi, glm::vec4(it.color.a));
      for (auto& fv : v) fv.pos += glm::vec3(snap, 0);
      DrawFlat(v, GL_TRIANGLES, 1, t->id, glm::vec4(0), ortho);
    } else {
      DrawFlat(quadVerts({0, 0}, {1, 1}, {0, 0}, {1, 1}, Premul(it.color)), GL_TRIANGLES, 2, 0, glm::vec4(0), ortho);
    }
  }
}

void GLDrawing::TakeScreenshot(const std::string& file) {
  int w = targetSize_.x, h = targetSize_.y;
  std::vector<unsigned char> px(size_t(w) * size_t(h) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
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
  if (stbi_write_png(file.c_str(), w, h, 4, flipped.data(), w * 4))
    Debug::Log("Screenshot written to " + file);
  else
    Debug::LogError("cannot write the screenshot " + file);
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
  if (!offscreen_ && (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN))) {
#ifndef __EMSCRIPTEN__
    SDL_Delay(16);  // a browser stops calling a hidden page's frames by itself
#endif
    return;
  }
  ++frame_;
  UpdateSize();
  if (!msFbo_) return;
  glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
  glViewport(0, 0, targetSize_.x, targetSize_.y);
  DrawScene();
  DrawOverlay();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
  glBlitFramebuffer(0, 0, targetSize_.x, targetSize_.y, 0, 0, targetSize_.x, targetSize_.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  if (runShotDue) {
    MarkScreenshotDone();
    TakeScreenshot(options_.screenshot);
  }
  if (!asked.empty()) TakeScreenshot(asked);
  if (!offscreen_) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    const DisplayState& d = Display();
    glViewport(0, 0, d.drawable.x, d.drawable.y);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBlitFramebuffer(0, 0, targetSize_.x, targetSize_.y, viewport_.x, viewport_.y, viewport_.x + targetSize_.x,
                      viewport_.y + targetSize_.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    Uint64 before = SDL_GetTicks64();
    SDL_GL_SwapWindow(window_);
    // Without vsync (some drivers refuse it) the loop would spin: keep to about 60 frames a second.
    if (!vsync_) {
      Uint64 spent = SDL_GetTicks64() - before;
      if (spent < 16) SDL_Delay(Uint32(16 - spent));
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (frame_ % 30 == 0) PurgeTextures();
}

}  // namespace

std::unique_ptr<Module> CreateGLDrawing(const RunOptions& options, bool offscreen, std::string& error) {
  auto m = std::make_unique<GLDrawing>(options, offscreen);
  if (!m->Open(error)) return nullptr;
  return m;
}

}  // namespace jp
