/*
 * Builds the primitive meshes as indexed triangles. BuildPrimitive picks a shape function by name;
 * flat shapes are put together from Quad, round ones from Grid with a surface function, and Disc
 * caps the cylinder and cone. The helpers append to the mesh and offset their indices by the
 * vertices already there, so parts can be combined in sequence. Bounds and the closed flag are
 * filled in last, from the finished mesh.
 */
#include "platform/render/mesh_data.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

namespace jp {
namespace {

constexpr float kPi = glm::pi<float>();

// The winding comes from u and v alone, so the caller must choose them with u x v pointing along
// n.
void Quad(MeshData& m, glm::vec3 origin, glm::vec3 u, glm::vec3 v, glm::vec3 n) {
  uint32_t b = uint32_t(m.vertices.size());
  m.vertices.push_back({origin, n, {0, 0}});
  m.vertices.push_back({origin + u, n, {1, 0}});
  m.vertices.push_back({origin + u + v, n, {1, 1}});
  m.vertices.push_back({origin + v, n, {0, 1}});
  m.indices.insert(m.indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
}

MeshData Box() {
  MeshData m;
  const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int a = 0; a < 3; ++a) {
    // The axes are taken in cyclic order so that u x v = n; for x, u is y and v is z. The opposite
    // face swaps u and v to match -n. Faces share no vertices, which keeps the edges sharp.
    glm::vec3 n = axes[a], u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
    Quad(m, 0.5f * n - 0.5f * u - 0.5f * v, u, v, n);
    Quad(m, -0.5f * n - 0.5f * u - 0.5f * v, v, u, -n);
  }
  return m;
}

// A grid of (rings+1) x (segments+1) vertices from a surface function, with its triangles.
template <class F>
void Grid(MeshData& m, int rings, int segments, F surface) {
  uint32_t b = uint32_t(m.vertices.size());
  for (int r = 0; r <= rings; ++r)
    for (int s = 0; s <= segments; ++s) {
      // The last column repeats the first one's position on a full turn but has u = 1 instead of
      // 0, so the texture does not run backwards across the seam.
      float fu = float(s) / float(segments), fv = float(r) / float(rings);
      MeshVertex vx{};
      surface(fu, fv, vx.position, vx.normal);
      vx.uv = {fu, fv};
      m.vertices.push_back(vx);
    }
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      // With 12 segments a row has 13 vertices, so cell r = 1, s = 0 gives 13, 26, 14 and 14, 26,
      // 27. These face outward only if the surface goes round from +x towards +z as u grows and,
      // on an outer wall, upwards as v grows.
      uint32_t i0 = b + uint32_t(r * (segments + 1) + s), i1 = i0 + 1;
      uint32_t i2 = i0 + uint32_t(segments + 1), i3 = i2 + 1;
      m.indices.insert(m.indices.end(), {i0, i2, i1, i1, i2, i3});
    }
}

// A fan around a centre vertex. It has its own rim vertices because the cap's normal differs from
// the side's; the segment count must match the side's for the edges to meet.
void Disc(MeshData& m, float y, float radius, bool up, int segments) {
  uint32_t c = uint32_t(m.vertices.size());
  glm::vec3 n(0, up ? 1 : -1, 0);
  m.vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
  for (int s = 0; s <= segments; ++s) {
    float a = 2 * kPi * float(s) / float(segments);
    m.vertices.push_back({{radius * std::cos(a), y, radius * std::sin(a)}, n, {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)}});
  }
  // The rim runs clockwise seen from above.
  for (int s = 0; s < segments; ++s) {
    const uint32_t a = c + 1 + uint32_t(s), b = a + 1;
    if (up) m.indices.insert(m.indices.end(), {c, b, a});
    else m.indices.insert(m.indices.end(), {c, a, b});
  }
}

// Segments around a round primitive at each detail level; rings follow at about half as many.
constexpr int kSegments[kMeshDetailLevels] = {12, 20, 30, 40};

MeshData Sphere(int detail) {
  MeshData m;
  // Integer division: 12 segments give 7 rings, 40 give 24. The first and last rows shrink to the
  // poles, from v = 0 at the bottom to v = 1 at the top.
  Grid(m, kSegments[detail] * 3 / 5, kSegments[detail], [](float u, float v, glm::vec3& p, glm::vec3& n) {
    float th = v * kPi, ph = u * 2 * kPi;
    n = {std::sin(th) * std::cos(ph), -std::cos(th), std::sin(th) * std::sin(ph)};
    p = 0.5f * n;
  });
  return m;
}

MeshData Cylinder(int detail) {
  MeshData m;
  const int segments = kSegments[detail];
  Grid(m, 1, segments, [](float u, float v, glm::vec3& p, glm::vec3& n) {
    float ph = u * 2 * kPi;
    n = {std::cos(ph), 0, std::sin(ph)};
    // Radius 0.5 and height 2, from y = -1 to 1.
    p = {0.5f * n.x, -1 + 2 * v, 0.5f * n.z};
  });
  Disc(m, 1, 0.5f, true, segments);
  Disc(m, -1, 0.5f, false, segments);
  return m;
}

MeshData Capsule(int detail) {
  MeshData m;
  // Lower hemisphere, side, upper hemisphere as one grid so the seams share normals.
  const int cap = kSegments[detail] * 3 / 10;
  Grid(m, 2 * cap + 1, kSegments[detail], [cap](float u, float v, glm::vec3& p, glm::vec3& n) {
    const float capRings = float(cap);
    // With cap = 3 there are 7 rings: rows 0 to 3 form the lower half ball and 4 to 7 the upper
    // one, each pushed 0.5 from the middle. Rows 3 and 4 both lie on an equator, and the cells
    // between them make the straight side.
    float ring = v * float(2 * capRings + 1);
    float ph = u * 2 * kPi;
    float th, yOff;
    if (ring <= capRings) {
      th = ring / capRings * (kPi / 2);
      yOff = -0.5f;
    } else if (ring >= capRings + 1) {
      th = kPi / 2 + (ring - capRings - 1) / capRings * (kPi / 2);
      yOff = 0.5f;
    } else {
      // Rows sit at whole ring numbers, so this branch only catches one that rounding puts just
      // between the two equators; the linear offset keeps it in place.
      th = kPi / 2;
      yOff = -0.5f + (ring - capRings);
    }
    n = {std::sin(th) * std::cos(ph), -std::cos(th), std::sin(th) * std::sin(ph)};
    p = 0.5f * n + glm::vec3(0, yOff, 0);
  });
  return m;
}

MeshData Cone(int detail) {
  MeshData m;
  const float slope = 0.5f;  // radius over height
  Grid(m, 1, kSegments[detail], [slope](float u, float v, glm::vec3& p, glm::vec3& n) {
    float ph = u * 2 * kPi;
    float r = 0.5f * (1 - v);
    p = {r * std::cos(ph), -0.5f + v, r * std::sin(ph)};
    // Tilting the normal up by radius over height makes it perpendicular to the side. The tip is
    // repeated for each column, so each copy can keep its own direction.
    n = glm::normalize(glm::vec3(std::cos(ph), slope, std::sin(ph)));
  });
  Disc(m, -0.5f, 0.5f, false, kSegments[detail]);
  return m;
}

MeshData Plane() {
  MeshData m;
  // u runs along z and v along x because z x x gives +y, the side the plane faces.
  Quad(m, {-5, 0, -5}, {0, 0, 10}, {10, 0, 0}, {0, 1, 0});
  return m;
}

MeshData QuadMesh() {
  MeshData m;
  Quad(m, {-0.5f, -0.5f, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});
  // Facing -z: the corners above run the other way round seen from there.
  for (size_t i = 0; i < m.indices.size(); i += 3) std::swap(m.indices[i + 1], m.indices[i + 2]);
  return m;
}

MeshData Torus(int detail) {
  MeshData m;
  const float R = 0.35f, r = 0.15f;
  // Here v goes round the tube and u round the ring. The outer radius is 0.35 + 0.15 = 0.5 and the
  // hole's is 0.2.
  Grid(m, kSegments[detail] * 3 / 5, kSegments[detail] * 6 / 5, [R, r](float u, float v, glm::vec3& p, glm::vec3& n) {
    float ph = u * 2 * kPi, th = v * 2 * kPi;
    glm::vec3 ringDir(std::cos(ph), 0, std::sin(ph));
    n = ringDir * std::cos(th) + glm::vec3(0, std::sin(th), 0);
    p = ringDir * R + r * n;
  });
  return m;
}

}  // namespace

const std::vector<std::string_view>& PrimitiveNames() {
  static const std::vector<std::string_view> names = {"box", "sphere", "cylinder", "capsule", "cone", "plane", "quad", "torus"};
  return names;
}

// The limits belong to the finer level: 39.9 pixels give level 0 and 40 give level 1.
int MeshDetailFor(float pixels) {
  if (pixels < 40) return 0;
  if (pixels < 120) return 1;
  if (pixels < 300) return 2;
  return kMeshDetailLevels - 1;
}

MeshData BuildPrimitive(std::string_view name, int detail) {
  // The shape functions index kSegments without a check, so the level must be in range from here
  // on.
  detail = std::clamp(detail, 0, kMeshDetailLevels - 1);
  MeshData m;
  bool closed = true;
  // "cube" is a second name for the box; PrimitiveNames lists only "box".
  if (name == "box" || name == "cube") m = Box();
  else if (name == "sphere") m = Sphere(detail);
  else if (name == "cylinder") m = Cylinder(detail);
  else if (name == "capsule") m = Capsule(detail);
  else if (name == "cone") m = Cone(detail);
  else if (name == "torus") m = Torus(detail);
  else {
    closed = false;
    if (name == "plane") m = Plane();
    else if (name == "quad") m = QuadMesh();
  }
  m.closed = closed && !m.indices.empty();
  // Starting from a real vertex keeps the box tight; an empty mesh keeps its zero bounds.
  if (!m.vertices.empty()) m.lo = m.hi = m.vertices[0].position;
  for (const MeshVertex& v : m.vertices) m.lo = glm::min(m.lo, v.position), m.hi = glm::max(m.hi, v.position);
  return m;
}

}  // namespace jp
