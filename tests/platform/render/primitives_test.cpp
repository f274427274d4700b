#include "platform/render/mesh_data.h"

#include <gtest/gtest.h>

#include <glm/gtx/norm.hpp>

namespace jp {
namespace {

// Every primitive is drawable: triangles index real vertices, normals are unit length, and its extent is
// the size the scenes are laid out with.
TEST(Primitives, AreWellFormedAndSized) {
  struct Case {
    const char* name;
    glm::vec3 extent;
  };
  const Case cases[] = {{"box", {1, 1, 1}},     {"sphere", {1, 1, 1}}, {"cylinder", {1, 2, 1}}, {"capsule", {1, 2, 1}},
                        {"cone", {1, 1, 1}},    {"plane", {10, 0, 10}}, {"quad", {1, 1, 0}},   {"torus", {1, 0.3f, 1}}};
  for (const Case& c : cases) {
    MeshData m = BuildPrimitive(c.name);
    ASSERT_FALSE(m.indices.empty()) << c.name;
    EXPECT_EQ(m.indices.size() % 3, 0u) << c.name;
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const MeshVertex& v : m.vertices) {
      EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f) << c.name;
      lo = glm::min(lo, v.position);
      hi = glm::max(hi, v.position);
    }
    for (uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size()) << c.name;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(hi[k] - lo[k], c.extent[k], 1e-3f) << c.name << " axis " << k;
  }
  EXPECT_TRUE(BuildPrimitive("teapot").indices.empty());
}

}  // namespace
}  // namespace jp
