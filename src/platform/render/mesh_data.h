#pragma once
// Vertex data of the primitive meshes (positions in metres, unit normals, texture coordinates).
#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace jp {

struct MeshVertex {
  glm::vec3 position;
  glm::vec3 normal;
  glm::vec2 uv;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;  // triangles, counter-clockwise seen from where their normals point
  // A closed surface: seen from outside, its back faces are always behind its front faces.
  bool closed = false;
  glm::vec3 lo{0}, hi{0};  // the box that holds every vertex, metres
};

// Levels of detail of the round primitives: 0 the coarsest, kMeshDetailLevels - 1 the finest (a sphere of
// 1,920 triangles); the box, plane and quad are the same at every level.
inline constexpr int kMeshDetailLevels = 4;
// The level that looks round at a size on screen, in pixels across.
int MeshDetailFor(float pixels);
// The named primitive (see MeshRenderer) at a level of detail; empty for an unknown name.
MeshData BuildPrimitive(std::string_view name, int detail = kMeshDetailLevels - 1);
// Every name BuildPrimitive knows.
const std::vector<std::string_view>& PrimitiveNames();

}  // namespace jp
