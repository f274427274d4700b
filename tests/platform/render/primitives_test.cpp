#include "platform/render/mesh_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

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

// Every level of detail is as well formed and as large as the finest; coarser levels have fewer triangles,
// and the size on screen picks coarser levels for smaller sizes.
TEST(Primitives, CoarserLevelsAreWellFormedSmallerMeshes) {
  for (std::string_view name : PrimitiveNames()) {
    const MeshData finest = BuildPrimitive(name);
    glm::vec3 flo(1e9f), fhi(-1e9f);
    for (const MeshVertex& v : finest.vertices) flo = glm::min(flo, v.position), fhi = glm::max(fhi, v.position);
    size_t above = finest.indices.size();
    for (int level = kMeshDetailLevels - 2; level >= 0; --level) {
      MeshData m = BuildPrimitive(name, level);
      ASSERT_FALSE(m.indices.empty()) << name << " level " << level;
      EXPECT_EQ(m.indices.size() % 3, 0u);
      for (uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size()) << name;
      glm::vec3 lo(1e9f), hi(-1e9f);
      for (const MeshVertex& v : m.vertices) {
        EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f) << name;
        lo = glm::min(lo, v.position), hi = glm::max(hi, v.position);
      }
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(hi[k] - lo[k], fhi[k] - flo[k], 0.05f) << name << " level " << level;
      EXPECT_LE(m.indices.size(), above) << name << " level " << level;
      above = m.indices.size();
    }
  }
  EXPECT_EQ(BuildPrimitive("sphere").indices.size(), 1920u * 3);
  EXPECT_LT(BuildPrimitive("sphere", 0).indices.size(), 200u * 3);
  int last = 0;
  for (float px : {4.0f, 30.0f, 60.0f, 150.0f, 400.0f, 2000.0f}) {
    EXPECT_GE(MeshDetailFor(px), last) << px;
    last = MeshDetailFor(px);
  }
  EXPECT_EQ(MeshDetailFor(4), 0);
  EXPECT_EQ(MeshDetailFor(2000), kMeshDetailLevels - 1);
}

}  // namespace
// The drawing leaves out the back faces of a closed primitive seen from outside: that is only right when
// every triangle runs counter-clockwise seen from where its normals point, and the surface has no hole.
TEST(Primitives, TrianglesFaceTheirNormalsAndClosedOnesBoundTheirVolume) {
  for (std::string_view name : PrimitiveNames()) {
    for (int level = 0; level < kMeshDetailLevels; ++level) {
      const MeshData m = BuildPrimitive(name, level);
      for (const MeshVertex& v : m.vertices) {
        EXPECT_TRUE(glm::all(glm::lessThanEqual(m.lo, v.position)) && glm::all(glm::lessThanEqual(v.position, m.hi))) << name;
      }
      int against = 0;
      for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const MeshVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]], &c = m.vertices[m.indices[i + 2]];
        const glm::vec3 cross = glm::cross(b.position - a.position, c.position - a.position);
        if (glm::length(cross) < 1e-6f) continue;  // the slivers at a pole cover no pixel
        if (glm::dot(cross, a.normal + b.normal + c.normal) <= 0) ++against;
      }
      EXPECT_EQ(against, 0) << name << " level " << level;
      // Closed: every edge is shared by two triangles, once each way (welded by position).
      std::map<std::pair<std::array<long, 3>, std::array<long, 3>>, int> edges;
      auto key = [](glm::vec3 p) { return std::array<long, 3>{std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)}; };
      for (size_t i = 0; i + 2 < m.indices.size(); i += 3)
        for (int e = 0; e < 3; ++e) {
          auto p = key(m.vertices[m.indices[i + size_t(e)]].position), q = key(m.vertices[m.indices[i + size_t((e + 1) % 3)]].position);
          if (p == q) continue;
          ++edges[{p, q}];
        }
      bool watertight = true;
      for (const auto& [edge, count] : edges) {
        auto back = edges.find({edge.second, edge.first});
        if (back == edges.end() || back->second != count) watertight = false;
      }
      EXPECT_EQ(m.closed, watertight) << name << " level " << level;
    }
  }
  EXPECT_TRUE(BuildPrimitive("box").closed);
  EXPECT_FALSE(BuildPrimitive("plane").closed);
}

}  // namespace jp
