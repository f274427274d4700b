#pragma once
// Aiming a dart by the throw's own law, stepped as the physics steps it: where a pushed dart crosses a
// depth, and the flick from the dart in hand that lands it on a point. Shared by the darts play tests and
// the balance benchmark's darts player.
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include <glm/glm.hpp>

#include "booths/throwing/dart.h"
#include "booths/throwing/darts.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

namespace jp::test {

// Where a dart of `mass` pushed once with `force` from the world point `from` crosses the depth z (its x
// and y there); nullopt when it falls below the ground first.
inline std::optional<glm::vec2> DartLanding(float mass, glm::vec3 from, glm::vec3 force, float z) {
  const float dt = Time::fixedDeltaTime(), g = Physics::gravity().y;
  glm::vec3 p = from, v = force * dt / mass;
  for (int i = 0; i < 200; ++i) {
    v.y += g * dt;
    p += v * dt;
    if (p.z >= z) return glm::vec2(p.x, p.y);
    if (p.y < 0) return std::nullopt;
  }
  return std::nullopt;
}

// The release point (world) and the push of a drag throw whose stroke is v inches: the dart follows the
// finger 7 units an inch inside its drag box, and the release point across the box drifts it sideways.
inline std::pair<glm::vec3, glm::vec3> DartDragThrow(Ctrl_JuegoDardos* booth, glm::vec2 v) {
  auto* dart = booth->pfDardo->GetComponent<Ctrl_Dardo>();
  glm::vec3 p = booth->pfDardo->transform().localPosition() + glm::vec3(v * 7.0f, 0);
  p.x = std::clamp(p.x, dart->minX, dart->maxX);
  p.y = std::clamp(p.y, dart->minY, dart->maxY);
  float r = (p.x - dart->minX) / (dart->maxX - dart->minX) * 2 - 1;
  v = CapThrow(v);
  if (Transform* parent = booth->pfDardo->transform().parent()) p = parent->TransformPoint(p);
  return {p, {(v.x + 0.1f * r) * 2500, v.y * 0.75f * 2500, (v.y * 0.5f + 0.5f) * 2500}};
}

// The stroke (inches) that lands the dart in hand on the world point t: first along the direction u as
// long as it takes to reach t's height, then corrected for the sideways drift of a long throw.
inline glm::vec2 DartFlickTo(Ctrl_JuegoDardos* booth, glm::vec3 t, glm::vec2 u) {
  float mass = booth->pfDardo->GetComponent<Rigidbody>()->mass;
  auto land = [&](glm::vec2 v) {
    auto [p, f] = DartDragThrow(booth, v);
    return DartLanding(mass, p, f, t.z - 1.0f);
  };
  float lo = 0.2f, hi = 3.0f;
  for (int i = 0; i < 30; ++i) {
    float mid = (lo + hi) / 2;
    auto l = land(u * mid);
    (l && l->y > t.y ? hi : lo) = mid;
  }
  glm::vec2 v = u * ((lo + hi) / 2);
  for (int i = 0; i < 8; ++i) {
    auto l = land(v), lx = land(v + glm::vec2(0.01f, 0)), ly = land(v + glm::vec2(0, 0.01f));
    if (!l || !lx || !ly) break;
    glm::vec2 miss = glm::vec2(t.x, t.y) - *l;
    if (glm::length(miss) < 0.05f) break;
    glm::mat2 jac((*lx - *l) / 0.01f, (*ly - *l) / 0.01f);
    if (std::abs(glm::determinant(jac)) < 1e-6f) break;
    v += glm::inverse(jac) * miss;
  }
  return v;
}

}  // namespace jp::test
