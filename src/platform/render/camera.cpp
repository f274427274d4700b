/*
 * Keeps a sorted list of the enabled cameras, from which the main one is picked, and converts
 * between world points and screen pixels. Both directions go through the same product of
 * projection and view matrices: Projection() captures it for world to screen, and ScreenPointToRay
 * inverts it for screen to world. The depth and plane look-ups then walk along that ray. View size
 * and left edge are read from Screen at each call, so a captured ScreenProjection goes stale when
 * the screen or camera changes.
 */
#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/input.h"

namespace jp {
namespace {
// Enabled cameras, in creation order so that "the first" does not depend on activation order.
std::vector<Camera*>& Enabled() {
  // Non-owning pointers: OnDisable has to take a camera out before it dies, or main() would read a
  // dead object.
  static std::vector<Camera*> list;
  return list;
}
}  // namespace

void Camera::Reflect(Reflector& r) {
  r.Field("fieldOfView", fieldOfView);
  r.Field("nearClipPlane", nearClipPlane);
  r.Field("farClipPlane", farClipPlane);
  r.Field("orthographic", orthographic);
  r.Field("orthographicSize", orthographicSize);
  r.Field("backgroundColor", backgroundColor);
  r.Field("depth", depth);
}

void Camera::OnEnable() {
  auto& l = Enabled();
  // A repeated enable must not list the camera twice.
  if (std::find(l.begin(), l.end(), this) != l.end()) return;
  auto at = std::lower_bound(l.begin(), l.end(), this,
                             [](Camera* a, Camera* b) { return a->sequence() < b->sequence(); });
  l.insert(at, this);
}

void Camera::OnDisable() { std::erase(Enabled(), this); }

Camera* Camera::main() {
  // Tag and state are tested at each call, so retagging a camera takes effect without enabling it
  // again.
  for (Camera* c : Enabled())
    if (c->isActiveAndEnabled() && !c->destroying() && c->gameObject()->CompareTag("MainCamera")) return c;
  return nullptr;
}

// At least one pixel, so that aspect() and the divisions by width and height stay finite for an
// empty area.
int Camera::pixelWidth() const { return std::max(1, Screen::sceneArea().z); }
int Camera::pixelHeight() const { return std::max(1, Screen::sceneArea().w); }
float Camera::pixelLeft() const { return float(Screen::sceneArea().x - Screen::areaOrigin().x); }
float Camera::aspect() const { return float(pixelWidth()) / float(pixelHeight()); }

glm::vec3 Camera::forward() const { return transform().forward(); }

glm::mat4 Camera::worldToCameraMatrix() const {
  // Scale of the camera's object must not distort the view: use position and rotation only.
  glm::mat4 camToWorld = glm::translate(glm::mat4(1), transform().position()) * glm::mat4_cast(transform().rotation());
  // The flip comes after the inverse, in camera space: a point 5 m ahead ends at z = -5.
  return glm::scale(glm::mat4(1), glm::vec3(1, 1, -1)) * glm::inverse(camToWorld);
}

glm::mat4 Camera::projectionMatrix() const {
  float n = std::max(nearClipPlane, 1e-4f);
  // Far stays beyond near, since equal planes would divide by zero in either projection.
  float f = std::max(farClipPlane, n * 1.001f);
  if (orthographic) {
    float h = orthographicSize, w = h * aspect();
    return glm::ortho(-w, w, -h, h, n, f);
  }
  return glm::perspective(glm::radians(std::clamp(fieldOfView, 1e-3f, 179.0f)), aspect(), n, f);
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const { return Projection()(world); }

Camera::ScreenProjection Camera::Projection() const {
  return {viewProjectionMatrix(), transform().position(), forward(), pixelLeft(), float(pixelWidth()),
          float(pixelHeight())};
}

glm::vec3 Camera::ScreenProjection::operator()(const glm::vec3& world) const {
  glm::vec4 clip = viewProjection * glm::vec4(world, 1);
  float depthAlong = glm::dot(world - position, forward);
  float w = clip.w;
  // In perspective, w reaches 0 for points level with the camera; a tiny value of the same sign
  // keeps the division finite.
  if (std::fabs(w) < 1e-12f) w = w < 0 ? -1e-12f : 1e-12f;
  glm::vec2 ndc = glm::vec2(clip) / w;
  return {(ndc.x + 1) * 0.5f * width + left, (ndc.y + 1) * 0.5f * height, depthAlong};
}

Ray Camera::ScreenPointToRay(glm::vec2 screen) const {
  glm::mat4 inv = glm::inverse(viewProjectionMatrix());
  // Undoes ScreenProjection's mapping: with left -100 and width 1000, x = 650 gives nx = 0.5.
  float nx = (screen.x - pixelLeft()) / float(pixelWidth()) * 2 - 1, ny = screen.y / float(pixelHeight()) * 2 - 1;
  glm::vec4 a = inv * glm::vec4(nx, ny, -1, 1);
  glm::vec4 b = inv * glm::vec4(nx, ny, 1, 1);
  glm::vec3 pa = glm::vec3(a) / a.w, pb = glm::vec3(b) / b.w;
  return {pa, glm::normalize(pb - pa)};
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
  Ray r = ScreenPointToRay(glm::vec2(screen));
  glm::vec3 f = forward();
  // The ray starts on the near plane; walk on until the depth along forward is screen.z.
  float startDepth = glm::dot(r.origin - transform().position(), f);
  float along = glm::dot(r.direction, f);
  // Off-centre rays gain depth more slowly than length: for depth 10 from a start at 0.3 with
  // along = 0.8, the distance is 9.7 / 0.8 = 12.125.
  return r.GetPoint((screen.z - startDepth) / along);
}

std::optional<glm::vec3> Camera::ScreenPointToPlane(glm::vec2 screen, const glm::vec3& planePoint,
                                                    const glm::vec3& planeNormal) const {
  Ray r = ScreenPointToRay(screen);
  float denom = glm::dot(planeNormal, r.direction);
  if (std::fabs(denom) < 1e-8f) return std::nullopt;
  float t = glm::dot(planePoint - r.origin, planeNormal) / denom;
  // t counts from the near plane, so a plane met before it gives none too.
  if (t < 0) return std::nullopt;
  return r.GetPoint(t);
}

bool ScreenPointToWorldPointInPlane(const Camera* camera, glm::vec2 screen, const glm::vec3& planePoint,
                                    const glm::vec3& planeNormal, glm::vec3& world) {
  if (!camera) {
    world = glm::vec3(screen, planePoint.z);
    return true;
  }
  auto p = camera->ScreenPointToPlane(screen, planePoint, planeNormal);
  if (!p) return false;
  world = *p;
  return true;
}

}  // namespace jp
