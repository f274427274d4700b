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
  std::vector<uint32_t> indices;  // triangles
};

// The named primitive (see MeshRenderer); empty for an unknown name.
MeshData BuildPrimitive(std::string_view name);
// Every name BuildPrimitive knows.
const std::vector<std::string_view>& PrimitiveNames();

}  // namespace jp
