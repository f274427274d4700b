#pragma once
// The GL programs of the drawing (lit meshes, flat geometry, the sky) and the small vertex arrays of their
// own geometry (internal to the layer). Every call needs the window's context current.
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

class GlPrograms {
public:
  GlPrograms() = default;
  ~GlPrograms();
  GlPrograms(const GlPrograms&) = delete;
  GlPrograms& operator=(const GlPrograms&) = delete;

  // Compiles and links the three programs for GLSL 3.30 core or GLSL ES 3.00 and makes the vertex arrays
  // and the white texture. False with the compiler's message.
  bool Build(bool es, std::string& error);

  GLuint mesh() const { return mesh_; }
  GLuint sky() const { return sky_; }
  // A 1 x 1 white texture: what an untextured draw samples.
  GLuint white() const { return white_; }
  // The location of a uniform of a program (-1 when the program has none by that name).
  static GLint U(GLuint program, const char* name) { return glGetUniformLocation(program, name); }

  // Draws flat triangles through mvp (tex 0: the white texture). radial: x on, y amount, z start angle
  // (radians), w direction (1 clockwise, -1 not).
  void DrawFlat(const std::vector<FlatVertex>& v, FlatMode mode, GLuint tex, glm::vec4 radial, const glm::mat4& mvp) const;
  // Draws the triangle that covers the screen, for the sky program.
  void DrawScreenTriangle() const;

private:
  GLuint mesh_ = 0, flat_ = 0, sky_ = 0;
  GLuint flatVao_ = 0, flatVbo_ = 0, skyVao_ = 0, skyVbo_ = 0;
  GLuint white_ = 0;
  bool built_ = false;
};

}  // namespace jp
