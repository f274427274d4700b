/*
 * Compiles the shader programs the drawing passes use, owns the vertex arrays, buffers, white
 * texture and sampler they share, and issues the flat, full-screen and picture draws. Build runs
 * first, with the context current, because it sets head_, the text put before each shader. Mesh
 * and Flat then compile a variant when it is first asked for and keep it; a failure is logged
 * once, marked as a bit in failed_, and gives null from then on. Colours are premultiplied by
 * alpha throughout. The draws made here add to Counters(), which the drawing module turns into
 * averages per frame.
 */
#include "platform/render/gl_programs.h"

#include <cstddef>

#include <glm/gtc/type_ptr.hpp>

#include "platform/core/debug.h"

namespace jp {
namespace {

// Shaders, written to the common subset of GLSL 3.30 core and GLSL ES 3.00; only the first line differs.

const char* kMeshVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
uniform mat4 uViewProj;
#ifdef INSTANCED
layout(location = 3) in mat4 iModel;  // locations 3 to 6
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iEmissionSmooth;
flat out vec4 vColor;
flat out vec4 vEmissionSmooth;
#else
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform float uSmooth;
#endif
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
#ifdef VERTEX_LIT
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uSkyColor;
uniform vec3 uCamPos;
uniform vec2 uFogRange;
out vec3 vLight;
out vec3 vShine;
out float vFog;
#endif
void main() {
#ifdef INSTANCED
  mat4 model = iModel;
  mat3 normalMat = transpose(inverse(mat3(iModel)));
  float smoothness = iEmissionSmooth.w;
  vColor = iColor;
  vEmissionSmooth = iEmissionSmooth;
#else
  mat4 model = uModel;
  mat3 normalMat = uNormalMat;
  float smoothness = uSmooth;
#endif
  vec4 w = model * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = normalMat * aNormal;
  vUV = aUV;
#ifdef VERTEX_LIT
  // The same light as per pixel, worked out at the vertices: exact for a flat face's diffuse light.
  vec3 V = normalize(uCamPos - w.xyz);
  vec3 N = normalize(vNormal);
  if (dot(N, V) < 0.0) N = -N;
  vec3 L = -normalize(uLightDir);
  float ndl = max(dot(N, L), 0.0);
  float wrap = max((dot(N, L) + 0.3) / 1.3, 0.0) * 0.15;
  vec3 H = normalize(L + V);
  float shininess = mix(8.0, 128.0, smoothness);
  float specular = ndl > 0.0 ? pow(max(dot(N, H), 0.0), shininess) * (0.08 + 0.6 * smoothness * smoothness) : 0.0;
  float rim = pow(1.0 - max(dot(N, V), 0.0), 3.0) * 0.25;
  vLight = uAmbient * (0.8 + 0.2 * N.y) + uLightColor * (ndl + wrap);
  vShine = uLightColor * specular + uSkyColor * rim * 0.5;
  vFog = clamp((length(uCamPos - w.xyz) - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
#endif
  gl_Position = uViewProj * w;
}
)";

// UNLIT wins over VERTEX_LIT, and without either the light is worked out per pixel. A normal
// facing away from the camera is turned round, so both sides of a face are lit. Shine, emission
// and fog colour are each multiplied by base.a, which keeps the result premultiplied. Fog grows
// linearly with distance: with a range of 10 to 30, a point 20 away is half fog. The 0.001 floor
// avoids a division by zero when both ends of the range are equal.
const char* kMeshFS = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
#ifdef VERTEX_LIT
in vec3 vLight;
in vec3 vShine;
in float vFog;
#endif
#ifdef INSTANCED
flat in vec4 vColor;
flat in vec4 vEmissionSmooth;
#define COLOR vColor
#define EMISSION vEmissionSmooth.xyz
#define SMOOTH vEmissionSmooth.w
#else
uniform vec4 uColor;
uniform vec3 uEmission;
uniform float uSmooth;
#define COLOR uColor
#define EMISSION uEmission
#define SMOOTH uSmooth
#endif
uniform sampler2D uTex;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uSkyColor;
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 fragColor;
void main() {
#ifdef TEXTURED
  vec4 tex = texture(uTex, vec2(vUV.x, 1.0 - vUV.y));
#else
  vec4 tex = vec4(1.0);
#endif
  vec4 base = vec4(COLOR.rgb * COLOR.a, COLOR.a) * tex;  // premultiplied
  vec3 rgb;
#if defined(UNLIT)
  rgb = base.rgb;
#elif defined(VERTEX_LIT)
  rgb = base.rgb * vLight + vShine * base.a;
#else
  vec3 V = normalize(uCamPos - vWorld);
  vec3 N = normalize(vNormal);
  if (dot(N, V) < 0.0) N = -N;
  vec3 L = -normalize(uLightDir);
  float ndl = max(dot(N, L), 0.0);
  float wrap = max((dot(N, L) + 0.3) / 1.3, 0.0) * 0.15;
  vec3 ambient = uAmbient * (0.8 + 0.2 * N.y);
  vec3 H = normalize(L + V);
  float shininess = mix(8.0, 128.0, SMOOTH);
  float specular = ndl > 0.0 ? pow(max(dot(N, H), 0.0), shininess) * (0.08 + 0.6 * SMOOTH * SMOOTH) : 0.0;
  float rim = pow(1.0 - max(dot(N, V), 0.0), 3.0) * 0.25;
  rgb = base.rgb * (ambient + uLightColor * (ndl + wrap)) + (uLightColor * specular + uSkyColor * rim * 0.5) * base.a;
#endif
  rgb += EMISSION * base.a;
#if defined(FOG) && defined(VERTEX_LIT)
  rgb = mix(rgb, uFogColor * base.a, vFog);
#elif defined(FOG)
  float d = length(uCamPos - vWorld);
  float f = clamp((d - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
  rgb = mix(rgb, uFogColor * base.a, f);
#endif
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

// MODE 0 plain, 1 textured, 2 soft round dot. A fragment without alpha is premultiplied black, which the
// blend leaves unseen, so only the radial cut discards.
const char* kFlatFS = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
uniform vec4 uRadial;   // y amount, z start angle (radians), w direction (1 clockwise, -1 not)
uniform vec4 uDim;      // a dimmer drawn over this later, folded in: premultiplied colour, alpha
out vec4 fragColor;
void main() {
  vec4 c = vColor;
#if MODE == 1
  c *= texture(uTex, vUV);
#elif MODE == 2
  float r = length(vUV - vec2(0.5)) * 2.0;
  c *= 1.0 - smoothstep(0.35, 1.0, r);
#endif
#ifdef RADIAL
  vec2 d = vec2(vUV.x, 1.0 - vUV.y) - vec2(0.5);
  float ang = atan(d.y, d.x);
  float rel = uRadial.w > 0.0 ? uRadial.z - ang : ang - uRadial.z;
  rel = mod(rel, 6.2831853);
  if (rel > uRadial.y * 6.2831853) discard;
#endif
  c.rgb = c.rgb * (1.0 - uDim.a) + uDim.rgb * c.a;
  fragColor = c;
}
)";

// The sky: a gradient by the height of the view direction through each pixel. The near and far points
// under a pixel are linear in its screen position before the divide, so the vertices work them out.
const char* kSkyVS = R"(
layout(location = 0) in vec2 aPos;
uniform mat4 uInvViewProj;
out vec4 vNear;
out vec4 vFar;
void main() {
  vNear = uInvViewProj * vec4(aPos, -1.0, 1.0);
  vFar = uInvViewProj * vec4(aPos, 1.0, 1.0);
  gl_Position = vec4(aPos, 1.0, 1.0);  // on the far plane: drawn only where nothing else is
}
)";

const char* kSkyFS = R"(
in vec4 vNear;
in vec4 vFar;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
out vec4 fragColor;
void main() {
  vec3 dir = normalize(vFar.xyz / vFar.w - vNear.xyz / vNear.w);
  float h = dir.y;
  vec3 c = h > 0.0 ? mix(uHorizon, uTop, pow(smoothstep(0.0, 0.7, h), 0.8)) : mix(uHorizon, uGround, smoothstep(0.0, 0.4, -h));
  fragColor = vec4(c, 1.0);
}
)";

// A picture over the whole viewport (the 3D scene drawn at the render scale), filtered as it is scaled.
const char* kPictureVS = R"(
layout(location = 0) in vec2 aPos;
out vec2 vUV;
void main() {
  vUV = aPos * 0.5 + 0.5;
  gl_Position = vec4(aPos, 0.0, 1.0);
}
)";

// uDim is a premultiplied colour with its alpha, blended over the picture here instead of in a
// pass of its own. Black at alpha 0.5 turns 0.8 into 0.4; an all-zero uDim leaves the picture as
// it is. The output alpha is 1 whatever the picture holds.
const char* kPictureFS = R"(
in vec2 vUV;
uniform sampler2D uTex;
uniform vec4 uDim;
out vec4 fragColor;
void main() {
  fragColor = vec4(texture(uTex, vUV).rgb * (1.0 - uDim.a) + uDim.rgb, 1.0);
}
)";

// Returns a linked program that the caller owns, or 0 with the driver's log in error. Each failure
// path deletes what was made before it, so nothing is left behind.
GLuint Compile(const std::string& head, const char* vs, const char* fs, std::string& error) {
  auto stage = [&](GLenum type, const char* src) -> GLuint {
    GLuint s = glCreateShader(type);
    // head must come first: #version has to precede all other code, and the defines must stand
    // before the #ifdefs that test them.
    std::string full = head + src;
    const char* p = full.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      // GL cuts a longer log to fit and still ends it with a null, so only the start of a long
      // message is kept.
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
  // Deleting an attached shader only marks it; GL frees it together with the program. Doing it
  // here covers both the success and the failed link.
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

// Indexed by the numeric value of FlatMode, so the enum's order must match the MODE numbers tested
// in kFlatFS.
const char* const kFlatModeDefine[3] = {"#define MODE 0\n", "#define MODE 1\n", "#define MODE 2\n"};

}  // namespace

// Needs the context still current, which is why GLDrawing declares its window before this object.
// If Build never ran there may be no context at all, so no GL call is made.
GlPrograms::~GlPrograms() {
  if (!built_) return;
  glDeleteTextures(1, &white_);
  glDeleteSamplers(1, &nearest_);
  glDeleteVertexArrays(1, &flatVao_);
  glDeleteBuffers(1, &flatVbo_);
  glDeleteVertexArrays(1, &skyVao_);
  glDeleteBuffers(1, &skyVbo_);
  glDeleteVertexArrays(1, &bandsVao_);
  glDeleteBuffers(1, &bandsVbo_);
  for (const MeshProgram& m : mesh_)
    if (m.id) glDeleteProgram(m.id);
  for (const FlatProgram& f : flat_)
    if (f.id) glDeleteProgram(f.id);
  if (sky_) glDeleteProgram(sky_);
  if (picture_) glDeleteProgram(picture_);
}

// Returns null for a variant that failed. The first request for a variant also leaves its program
// in use, so a caller must bind the program it wants after asking, not before.
MeshProgram* GlPrograms::Mesh(unsigned features) const {
  // Works as a mask only while kMeshVariants is a power of two; it keeps the index inside mesh_.
  features &= kMeshVariants - 1;
  MeshProgram& m = mesh_[features];
  // Mesh failures take the low 32 bits of failed_ and flat ones start at bit 32, so a mesh index
  // must stay below 32.
  if (m.id || (failed_ & (1ull << features))) return m.id ? &m : nullptr;
  std::string head = head_;
  if (features & kMeshTextured) head += "#define TEXTURED\n";
  if (features & kMeshUnlit) head += "#define UNLIT\n";
  if (features & kMeshFog) head += "#define FOG\n";
  // An unlit fragment shader ignores vertex light, so the vertex shader is spared working it out.
  if ((features & kMeshVertexLit) && !(features & kMeshUnlit)) head += "#define VERTEX_LIT\n";
  if (features & kMeshInstanced) head += "#define INSTANCED\n";
  std::string error;
  m.id = Compile(head, kMeshVS, kMeshFS, error);
  if (!m.id) {
    // Without this mark a broken variant would be compiled and logged again at each request.
    failed_ |= 1ull << features;
    Debug::LogError("mesh program variant " + std::to_string(features) + ": " + error);
    return nullptr;
  }
  // GL reports -1 for a uniform the variant does not use, such as uModel when instanced, and
  // setting location -1 does nothing.
  auto u = [&](const char* name) { return U(m.id, name); };
  m.model = u("uModel");
  m.normalMat = u("uNormalMat");
  m.color = u("uColor");
  m.emission = u("uEmission");
  m.smooth = u("uSmooth");
  m.viewProj = u("uViewProj");
  m.lightDir = u("uLightDir");
  m.lightColor = u("uLightColor");
  m.ambient = u("uAmbient");
  m.skyColor = u("uSkyColor");
  m.camPos = u("uCamPos");
  m.fogColor = u("uFogColor");
  m.fogRange = u("uFogRange");
  m.tex = u("uTex");
  // The sampler's unit is stored in the program, so setting it once is enough, but the program
  // must be in use at that moment.
  glUseProgram(m.id);
  glUniform1i(m.tex, 0);
  return &m;
}

// Each mode takes two neighbouring slots, plain then radial: mode 1 with a radial cut is index 3,
// and its failure is bit 35. As with Mesh, a first request leaves the new program in use.
const GlPrograms::FlatProgram* GlPrograms::Flat(FlatMode mode, bool radial) const {
  const unsigned index = unsigned(mode) * 2 + (radial ? 1 : 0);
  FlatProgram& f = flat_[index];
  if (f.id || (failed_ & (1ull << (32 + index)))) return f.id ? &f : nullptr;
  std::string head = head_ + kFlatModeDefine[int(mode)];
  if (radial) head += "#define RADIAL\n";
  std::string error;
  f.id = Compile(head, kFlatVS, kFlatFS, error);
  if (!f.id) {
    failed_ |= 1ull << (32 + index);
    Debug::LogError("flat program variant " + std::to_string(index) + ": " + error);
    return nullptr;
  }
  f.mvp = U(f.id, "uMVP");
  f.radial = U(f.id, "uRadial");
  f.tex = U(f.id, "uTex");
  f.dim = U(f.id, "uDim");
  glUseProgram(f.id);
  glUniform1i(f.tex, 0);
  return &f;
}

// On false, error holds a message and the object is good only for destruction. Sky and picture
// programs are compiled here, while other flat variants wait until they are drawn.
bool GlPrograms::Build(bool es, std::string& error) {
  // Set before the first GL object is made, so the destructor also releases what a failed build
  // left.
  built_ = true;
  // GLSL ES fragment shaders have no default precision for floats, so the ES head must state one.
  head_ = es ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
  sky_ = Compile(head_, kSkyVS, kSkyFS, error);
  if (!sky_) return false;
  picture_ = Compile(head_, kPictureVS, kPictureFS, error);
  if (!picture_) return false;
  glUseProgram(picture_);
  glUniform1i(U(picture_, "uTex"), 0);
  // The interface's variant now, so that a driver that cannot take the shaders says so while the window
  // opens; the mesh variants wait for the first frame that draws them (a menu or the splash draws none).
  if (!Flat(FlatMode::Textured, false)) {
    // Flat has already logged the driver's own message and does not pass it on, hence the pointer
    // to the log.
    error = "the interface shaders do not compile (the log has the compiler's message)";
    return false;
  }

  // The attribute numbers match the layout locations in kFlatVS. The vertex array remembers the
  // buffer and offsets, so DrawFlatRuns can refill flatVbo_ without describing it again.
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

  // One triangle reaching to 3 covers the whole -1..1 square: its long edge passes exactly through
  // the corner (1, 1), and the rest is clipped.
  const float sky[] = {-1, -1, 3, -1, -1, 3};
  glGenVertexArrays(1, &skyVao_);
  glGenBuffers(1, &skyVbo_);
  glBindVertexArray(skyVao_);
  glBindBuffer(GL_ARRAY_BUFFER, skyVbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof(sky), sky, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  // Only the layout is set here; DrawPicture fills the buffer when there is a hole to leave out.
  glGenVertexArrays(1, &bandsVao_);
  glGenBuffers(1, &bandsVbo_);
  glBindVertexArray(bandsVao_);
  glBindBuffer(GL_ARRAY_BUFFER, bandsVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glBindVertexArray(0);

  // Stands in when a run has no texture: multiplying by white leaves the vertex colour unchanged.
  const unsigned char white[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // A sampler bound to a unit overrides the texture's own filtering, so one texture can be drawn
  // sharp in one run and smooth in another.
  glGenSamplers(1, &nearest_);
  glSamplerParameteri(nearest_, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glSamplerParameteri(nearest_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glSamplerParameteri(nearest_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(nearest_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return true;
}


void GlPrograms::DrawFlat(const std::vector<FlatVertex>& v, FlatMode mode, GLuint tex, glm::vec4 radial,
                          const glm::mat4& mvp) const {
  DrawFlatRuns(v, {FlatRun{mode, tex, radial, 0, v.size()}}, mvp);
}

// Uploads the vertices once and draws the runs in the order given, which blending depends on.
// Blending must be on at entry, since an unblended run turns it off and then on again. Program,
// texture and vertex array stay bound afterwards.
void GlPrograms::DrawFlatRuns(const std::vector<FlatVertex>& v, const std::vector<FlatRun>& runs, const glm::mat4& mvp) const {
  if (v.empty() || runs.empty()) return;
  glBindVertexArray(flatVao_);
  glBindBuffer(GL_ARRAY_BUFFER, flatVbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(FlatVertex)), v.data(), GL_STREAM_DRAW);
  glActiveTexture(GL_TEXTURE0);
  const FlatProgram* current = nullptr;
  GLuint bound = 0;
  bool nearest = false;
  for (size_t i = 0; i < runs.size();) {
    const FlatRun& r = runs[i];
    const bool radial = r.radial.x > 0.5f;
    // Neighbours with the same program, texture and no radial cut of their own join this draw.
    size_t end = r.first + r.count, j = i + 1;
    // The vertices must also follow on without a gap. Runs {first 0, count 6} and {first 6, count
    // 12} become one draw of 18 vertices, or 6 triangles; had the second started at 12, it would
    // be drawn apart. A radial run has its own uRadial and so stands alone.
    while (!radial && j < runs.size() && runs[j].mode == r.mode && runs[j].tex == r.tex && runs[j].radial.x <= 0.5f &&
           runs[j].unblended == r.unblended && runs[j].nearest == r.nearest && runs[j].dim == r.dim && runs[j].first == end) {
      end += runs[j].count;
      ++j;
    }
    // Advanced before the skip below, or a run without a program would loop for ever.
    i = j;
    const FlatProgram* f = Flat(r.mode, radial);
    if (!f || end == r.first) continue;
    // uMVP belongs to each program, so it is set again at every switch.
    if (f != current) {
      glUseProgram(f->id);
      glUniformMatrix4fv(f->mvp, 1, GL_FALSE, glm::value_ptr(mvp));
      current = f;
    }
    if (f->radial >= 0) glUniform4fv(f->radial, 1, glm::value_ptr(r.radial));
    glUniform4fv(f->dim, 1, glm::value_ptr(r.dim));
    if (r.unblended) glDisable(GL_BLEND);
    // The resolved name is compared, not r.tex, so runs without a texture share one binding of
    // white_. As bound starts at 0, the first run drawn binds its texture.
    const GLuint tex = r.tex ? r.tex : white_;
    if (tex != bound) {
      glBindTexture(GL_TEXTURE_2D, tex);
      bound = tex;
    }
    if (r.nearest != nearest) {
      glBindSampler(0, r.nearest ? nearest_ : 0);
      nearest = r.nearest;
    }
    glDrawArrays(GL_TRIANGLES, GLint(r.first), GLsizei(end - r.first));
    if (r.unblended) glEnable(GL_BLEND);
    ++Counters().draws;
    Counters().triangles += (long long)(end - r.first) / 3;
  }
  // The sampler would otherwise stay on unit 0 and override the filtering of whatever is drawn
  // from it next.
  if (nearest) glBindSampler(0, 0);
}

// The caller puts its program in use and sets the uniforms first. It suits the sky and picture
// shaders alike, as both take a vec2 position at location 0.
void GlPrograms::DrawScreenTriangle() const {
  glBindVertexArray(skyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++Counters().draws;
  ++Counters().triangles;
}

// hole is left, bottom, right, top in -1..1 and is left undrawn because the interface covers it.
// Depth test and blending are the caller's to switch off, as DrawLayered does.
void GlPrograms::DrawPicture(GLuint tex, glm::vec4 dim, glm::vec4 hole) const {
  glUseProgram(picture_);
  glUniform4fv(U(picture_, "uDim"), 1, glm::value_ptr(dim));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, tex);
  // An all-zero hole has no width, so it means the whole picture is drawn.
  if (hole.z <= hole.x || hole.w <= hole.y) {
    DrawScreenTriangle();
    return;
  }
  // The bands around the hole: below and above it across the whole width, left and right of it.
  const glm::vec4 bands[4] = {{-1, -1, 1, hole.y}, {-1, hole.w, 1, 1}, {-1, hole.y, hole.x, hole.w}, {hole.z, hole.y, 1, hole.w}};
  std::vector<glm::vec2> v;
  v.reserve(24);
  for (const glm::vec4& b : bands) {
    // A hole that touches or passes an edge leaves no band there. With {-0.5, -1, 0.5, 0.2} the
    // band below has no height and is dropped, leaving three bands: 18 vertices, 6 triangles.
    if (b.z <= b.x || b.w <= b.y) continue;
    v.insert(v.end(), {{b.x, b.y}, {b.z, b.y}, {b.z, b.w}, {b.x, b.y}, {b.z, b.w}, {b.x, b.w}});
  }
  // The hole takes in the whole view, so nothing of the picture would be seen.
  if (v.empty()) return;
  glBindVertexArray(bandsVao_);
  glBindBuffer(GL_ARRAY_BUFFER, bandsVbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(glm::vec2)), v.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(v.size()));
  ++Counters().draws;
  Counters().triangles += (long long)v.size() / 3;
}

// One set of totals for the whole program: GLDrawing::Open sets it back to zero, and its
// destructor divides it by the frames shown.
DrawCounters& Counters() {
  static DrawCounters c;
  return c;
}

}  // namespace jp
