#pragma once
// The rope between the carriage and the claw. The rope's animation lowers and raises the claw; this
// component runs after it every frame and holds the claw up where its fingertips, its catch region or the
// prize it carries meet the pile or the floor, so nothing is pushed into what lies below (it stops the claw,
// never lifts it above where it hung), keeps the cable stretched from the carriage to the claw, and then
// lets the claw's ClawGrip steer what it carries.
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

class Ctrl_PremioGancho;

class ClawRope : public jp::Component {
public:
  jp::Ref<jp::GameObject> claw;   // the claw, a child of this object moved along its local y
  jp::Ref<jp::GameObject> cable;  // a cylinder (height 2 at scale 1) child of this object, or null
  // Points of the claw (in the claw's local space) that may not sink into what lies below them: the
  // fingertips, and a point a little above the catch region's bottom (how far the region sinks into a prize).
  std::vector<glm::vec3> stopPoints;
  float cableRadius = 0.025f;  // metres, the cable's scale across

  // After the rope's animator: lifts the claw to where it meets the pile, then stretches the cable.
  void LateUpdate() override;
  void Reflect(jp::Reflector& r) override;

  // How far (metres, >= 0) the claw must rise so that no stop point nor the carried prize sinks into what
  // lies below it.
  float Overlap(const Ctrl_PremioGancho* carried) const;

private:
  float lastY_ = 0;  // the claw's local height after last frame's stop
  bool hasLast_ = false;
};
