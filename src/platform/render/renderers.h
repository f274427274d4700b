#pragma once
// What the 3D scene draws: meshes, sprites, 3D text, the light and scene-wide lighting, particle bursts.
// These are plain components; the drawing backend (install.h) reads them each frame.
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "platform/render/material.h"
#include "platform/render/sprite.h"

namespace jp {

// One of the primitive meshes, sized like the usual unit primitives: box 1 m, sphere 1 m across,
// cylinder and capsule 2 m tall and 1 m across, cone 1 m tall, plane 10 x 10 m facing +y, quad 1 x 1 m
// facing -z, torus 1 m across.
class MeshRenderer : public Component {
public:
  std::string mesh = "box";  // box, sphere, cylinder, capsule, cone, plane, quad, torus
  Material material;

  void Reflect(Reflector& r) override;
  // The material in use; assign material to swap it.
  const Material& sharedMaterial() const { return material; }
};

// A picture standing in the 3D scene, facing -z (towards a default camera), centred on its object.
class SpriteRenderer : public Component {
public:
  std::shared_ptr<Sprite> sprite;
  Color color{1, 1, 1, 1};
  bool flipX = false;
  bool flipY = false;
  int sortingOrder = 0;  // among see-through things at the same depth, higher draws later

  void Reflect(Reflector& r) override;
};

// Text standing in the 3D scene (rich text allowed), facing -z.
class TextMesh : public Component {
public:
  enum class Anchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
  std::string text;
  float characterSize = 0.5f;  // height of one line in metres
  float maxWidth = 0;          // metres; a wider text is drawn smaller to fit (0: no limit)
  Color color{1, 1, 1, 1};
  Anchor anchor = Anchor::MiddleCenter;
  int alignment = 1;  // 0 left, 1 centre, 2 right (lines within the block)
  bool bold = false;

  void Reflect(Reflector& r) override;
  const std::string* ReportText() const override { return &text; }
  void SetText(std::string t) { text = std::move(t); }
};

// The scene's directional light, shining along its object's forward direction.
class Light : public Component {
public:
  Color color{1, 0.96f, 0.9f, 1};
  float intensity = 1;

  void Reflect(Reflector& r) override;
  // The first enabled light on an active object, or null.
  static Light* main();
};

// Scene-wide look: ambient light, the sky behind everything (a vertical gradient) and distance fog.
// One per scene; without it the camera's background colour and a soft default ambient are used.
class RenderSettings : public Component {
public:
  Color ambientColor{0.42f, 0.45f, 0.52f, 1};
  bool sky = true;  // draw the gradient instead of the camera's plain background colour
  Color skyTopColor{0.36f, 0.62f, 0.95f, 1};
  Color skyHorizonColor{0.93f, 0.86f, 0.78f, 1};
  bool fog = false;
  Color fogColor{0.85f, 0.85f, 0.9f, 1};
  float fogStart = 20;  // metres from the camera where fog begins
  float fogEnd = 80;    // metres where it hides everything

  void Reflect(Reflector& r) override;
  static RenderSettings* current();
};

// A short burst of glowing particles from the object's position, started again every time the object
// (or the component) becomes active. Motion uses scaled time, so a pause freezes it.
class ParticleBurst : public Component {
public:
  int count = 24;
  float duration = 1.0f;   // lifetime of each particle, seconds
  float speed = 3.0f;      // initial speed, metres per second (each particle varies around it)
  float spread = 180.0f;   // cone half-angle around the object's up direction, degrees (180: all round)
  float size = 0.15f;      // particle diameter at birth, metres
  float gravity = 4.0f;    // downward acceleration, metres per second squared
  Color startColor{1, 0.9f, 0.3f, 1};
  Color endColor{1, 0.3f, 0.1f, 0};
  bool loop = false;       // start a new burst each duration
  // Set by the interface for a burst under a canvas: drawn there in canvas units (1 m = 100 units).
  bool interfaceSpace = false;

  void Reflect(Reflector& r) override;
  void OnEnable() override;
  // Starts a new burst now.
  void Play();

  // Seconds (scaled) since the current burst began; negative before the first one.
  float age() const;
  unsigned seed() const { return seed_; }
  // World position and colour of particle i at the current age; false when it is dead.
  bool Particle(int i, glm::vec3& position, Color& color, float& diameter) const;

private:
  double startTime_ = -1;
  unsigned seed_ = 1;
  unsigned bursts_ = 0;
};

}  // namespace jp
