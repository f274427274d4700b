#pragma once
// Camera: the view of the 3D scene and the geometry between screen and world.
//
// The world is left-handed (+x right, +y up, +z forward) and the camera looks along its +z. The view
// matrix maps world to camera space and then flips z, so that the camera looks down -z as GL's
// right-handed convention expects; the projection is then the usual GL one (clip z in -w..w). Screen points
// are in pixels of jp::Screen with the origin at the bottom left; their z is the distance in metres along
// the camera's forward direction.
#include <optional>

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace jp {

// A half-line in world space (direction of unit length).
struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0, 0, 1};
  // The point at distance t (metres) along the ray.
  glm::vec3 GetPoint(float t) const { return origin + direction * t; }
};

class Camera : public Component {
public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  bool orthographic = false;
  float orthographicSize = 5;  // half the view height in metres
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  int depth = 0;  // drawing order: lower first

  void Reflect(Reflector& r) override;
  void OnEnable() override;
  void OnDisable() override;

  // The first enabled camera on an active object tagged "MainCamera", or null. Valid for this frame.
  static Camera* main();

  // Size in pixels of the view the camera draws (jp::Screen::sceneArea: the game area, widened to the
  // whole screen's width above a banner's strip) and its width over height; the vertical field holds.
  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;
  // Where the view's left edge lies in screen points: 0, or negative where it reaches past the game area.
  float pixelLeft() const;

  // World direction the camera looks along.
  glm::vec3 forward() const;
  // World to camera space, z flipped for GL (see the top of this file).
  glm::mat4 worldToCameraMatrix() const;
  // Camera space to GL clip space.
  glm::mat4 projectionMatrix() const;
  glm::mat4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

  // World point to screen pixels (origin bottom-left); z = metres along forward (negative: behind).
  glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
  // WorldToScreenPoint for many points: the camera's matrices and view worked out once, valid while
  // neither the camera nor the screen changes (within one Update, say).
  struct ScreenProjection {
    glm::mat4 viewProjection;
    glm::vec3 position, forward;
    float left, width, height;
    glm::vec3 operator()(const glm::vec3& world) const;
  };
  ScreenProjection Projection() const;
  // Screen pixels (z = metres along forward) to a world point.
  glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
  // The ray from the near plane through a screen point (pixels).
  Ray ScreenPointToRay(glm::vec2 screen) const;
  // Where the ray through a screen point meets a world plane; none when parallel or behind the camera.
  std::optional<glm::vec3> ScreenPointToPlane(glm::vec2 screen, const glm::vec3& planePoint,
                                              const glm::vec3& planeNormal) const;
};

// The camera side of "screen point to a local point of an interface rectangle": the world point where the
// screen point meets the rectangle's plane (given by a point on it and its normal). With no camera (an
// overlay canvas) the screen point itself lies on the plane: (x, y, planePoint.z). False when the ray
// misses the plane.
bool ScreenPointToWorldPointInPlane(const Camera* camera, glm::vec2 screen, const glm::vec3& planePoint,
                                    const glm::vec3& planeNormal, glm::vec3& world);

}  // namespace jp
