/*
 * Builds, by mesh name, a point set whose convex hull stands in for a primitive shape, stacking
 * horizontal rings for the round ones. The first request for a known name generates the points and
 * stores them in a function-local map; later requests return the stored vector.
 */
#include "platform/physics/primitive_hull.h"

#include <cmath>
#include <map>
#include <string>

namespace jp {
namespace {
constexpr float kPi = 3.14159265358979f;

// Few enough points to keep hull tests cheap, enough to roll like the drawn mesh.
constexpr int kSegments = 16;

void Ring(std::vector<glm::vec3>& out, float y, float radius) {
  for (int s = 0; s < kSegments; ++s) {
    float a = 2 * kPi * float(s) / float(kSegments);
    out.push_back({radius * std::cos(a), y, radius * std::sin(a)});
  }
}

std::vector<glm::vec3> Build(std::string_view name) {
  std::vector<glm::vec3> p;
  if (name == "box" || name == "cube") {
    // Bits 0, 1 and 2 of i pick the sign of x, y and z, so i = 5 gives (0.5, -0.5, 0.5).
    for (int i = 0; i < 8; ++i) p.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
  } else if (name == "sphere" || name == "capsule") {
    const int rings = 8;
    float half = name == "capsule" ? 0.5f : 0.0f;
    p.push_back({0, -0.5f - half, 0});
    p.push_back({0, 0.5f + half, 0});
    for (int r = 1; r < rings; ++r) {
      float th = kPi * float(r) / float(rings);
      float y = -0.5f * std::cos(th);
      if (2 * r == rings) {  // the equator: both ends of a capsule's straight side
        Ring(p, half, 0.5f);
        if (half > 0) Ring(p, -half, 0.5f);
      } else {
        // Pushes each hemisphere outward by half: for a capsule at r = 2, y goes from about -0.354
        // to -0.854.
        Ring(p, y + (y < 0 ? -half : half), 0.5f * std::sin(th));
      }
    }
  } else if (name == "cylinder") {
    Ring(p, -1, 0.5f);
    Ring(p, 1, 0.5f);
  } else if (name == "cone") {
    Ring(p, -0.5f, 0.5f);
    p.push_back({0, 0.5f, 0});
  } else if (name == "plane") {
    for (float x : {-5.0f, 5.0f})
      for (float z : {-5.0f, 5.0f}) p.push_back({x, 0, z});
  } else if (name == "quad") {
    for (float x : {-0.5f, 0.5f})
      for (float y : {-0.5f, 0.5f}) p.push_back({x, y, 0});
  } else if (name == "torus") {
    // The hull of a torus is the ring swept by the tube's outline seen side-on.
    const float R = 0.35f, r = 0.15f;
    // Sweeps only the tube's outer half, -90 to 90 degrees, since the inner half lies inside the
    // hull; ring radii run 0.35, about 0.456, 0.5 and back.
    for (int k = 0; k <= 4; ++k) {
      float th = kPi * float(k) / 4 - kPi / 2;
      Ring(p, r * std::sin(th), R + r * std::cos(th));
    }
  }
  return p;
}
}  // namespace

const std::vector<glm::vec3>* PrimitiveHullPoints(std::string_view mesh) {
  static std::map<std::string, std::vector<glm::vec3>, std::less<>> cache;
  auto it = cache.find(mesh);
  if (it == cache.end()) {
    std::vector<glm::vec3> pts = Build(mesh);
    if (pts.empty()) return nullptr;
    it = cache.emplace(std::string(mesh), std::move(pts)).first;
  }
  // Map nodes don't move on insertion, so pointers handed out earlier stay valid.
  return &it->second;
}

}  // namespace jp
