#pragma once
// The GL programs of the drawing (lit meshes, flat geometry, the sky) and the small vertex arrays of their
// own geometry (internal to the layer). Every call needs the window's context current.
//
// Each program comes in variants that leave out what a draw does not use: software GL runs every line of
// a fragment shader for every pixel, whichever way a uniform sends it, so a branch on a uniform costs as
// much as both sides. Variants are compiled on first use.
#include <array>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/gl_api.h"

namespace jp {

// A vertex of flat geometry (the interface, particles); its colour premultiplied.
struct FlatVertex {
  glm::vec3 pos;
  glm::vec2 uv;
  glm::vec4 color;
};

// How the flat program colours a vertex's fragment.
enum class FlatMode { Plain = 0, Textured = 1, SoftDot = 2 };

// A run of flat triangles drawn with one program, texture and radial cut (see GlPrograms::DrawFlat).
struct FlatRun {
  FlatMode mode = FlatMode::Plain;
  GLuint tex = 0;
  glm::vec4 radial{0};
  size_t first = 0, count = 0;  // vertices
  bool unblended = false;       // written over what is under it (an opaque picture)
  // Texels lie one to a pixel on whole pixels: sampled nearest, the same picture for less work.
  bool nearest = false;
  // A dimmer drawn later over these, folded in: rgb the dimmer's premultiplied colour, a its alpha.
  glm::vec4 dim{0};
};

// Draw calls and triangles sent since the counters were cleared (what --verbose reports of a run).
struct DrawCounters {
  long long draws = 0, triangles = 0;
};
DrawCounters& Counters();

// What a variant of the mesh program does (bits).
// kMeshVertexLit: the light worked out at the vertices (matte or small things), a cheap fragment.
// kMeshInstanced: transform and colours per copy from the instance attributes (GpuMesh::instancedVao).
enum MeshFeature : unsigned { kMeshTextured = 1, kMeshUnlit = 2, kMeshFog = 4, kMeshVertexLit = 8, kMeshInstanced = 16 };
inline constexpr unsigned kMeshVariants = 32;

// A mesh program variant with its uniforms' locations.
struct MeshProgram {
  GLuint id = 0;
  GLint model = -1, normalMat = -1, color = -1, emission = -1, smooth = -1;          // per item
  GLint viewProj = -1, lightDir = -1, lightColor = -1, ambient = -1, skyColor = -1;  // per frame
  GLint camPos = -1, fogColor = -1, fogRange = -1, tex = -1;
  long long frameSet = -1;  // the drawn frame whose per-frame uniforms it holds
};

class GlPrograms {
public:
  GlPrograms() = default;
  ~GlPrograms();
  GlPrograms(const GlPrograms&) = delete;
  GlPrograms& operator=(const GlPrograms&) = delete;

  // Compiles the variants every frame needs for GLSL 3.30 core or GLSL ES 3.00 and makes the vertex
  // arrays and the white texture. False with the compiler's message.
  bool Build(bool es, std::string& error);

  // The mesh variant with these MeshFeature bits, compiled on first use; null when it does not compile
  // (logged once).
  MeshProgram* Mesh(unsigned features) const;
  GLuint sky() const { return sky_; }
  // A 1 x 1 white texture: what an untextured draw samples.
  GLuint white() const { return white_; }
  // The location of a uniform of a program (-1 when the program has none by that name).
  static GLint U(GLuint program, const char* name) { return glGetUniformLocation(program, name); }

  // Draws flat triangles through mvp (tex 0: the white texture). radial: x on, y amount, z start angle
  // (radians), w direction (1 clockwise, -1 not).
  void DrawFlat(const std::vector<FlatVertex>& v, FlatMode mode, GLuint tex, glm::vec4 radial, const glm::mat4& mvp) const;
  // Draws runs of v, all uploaded at once; neighbouring runs alike share one draw.
  void DrawFlatRuns(const std::vector<FlatVertex>& v, const std::vector<FlatRun>& runs, const glm::mat4& mvp) const;
  // Draws the triangle that covers the screen, for the sky program.
  void DrawScreenTriangle() const;
  // Draws the texture over the whole viewport, opaque, as its filters sample it, under a dimmer folded in
  // (see FlatRun::dim), leaving out the hole (x0, y0, x1, y1 in the viewport's -1..1; none when empty).
  void DrawPicture(GLuint tex, glm::vec4 dim = glm::vec4(0), glm::vec4 hole = glm::vec4(0)) const;

private:
  struct FlatProgram {
    GLuint id = 0;
    GLint mvp = -1, radial = -1, tex = -1, dim = -1;
  };
  // Plain, textured and soft-dot flat variants, each with and without the radial cut.
  const FlatProgram* Flat(FlatMode mode, bool radial) const;

  std::string head_;
  mutable std::array<MeshProgram, kMeshVariants> mesh_{};
  mutable std::array<FlatProgram, 6> flat_{};
  mutable unsigned long long failed_ = 0;  // bits: mesh variants (low 32) and flat variants (from bit 32) that failed
  GLuint sky_ = 0, picture_ = 0;
  GLuint flatVao_ = 0, flatVbo_ = 0, skyVao_ = 0, skyVbo_ = 0, bandsVao_ = 0, bandsVbo_ = 0;
  GLuint white_ = 0;
  GLuint nearest_ = 0;  // a sampler that takes the nearest texel
  bool built_ = false;
};

}  // namespace jp
