#pragma once
// The claw's hold on what it carries. A taken prize is a child of the claw's detector, whose kinematic
// body carries it; left so, it would hang wherever the detector met it, up to a finger's length beside
// the claw. Every frame this draws it in, at most `maxPull` metres a second, until its grip point (the
// middle of its highest collider: a plush's head) hangs at the hold point between the closed fingers, and
// turns it upright about that point, so it pushes what it meets no faster than that on top of the claw's
// own move. A carried body meets no static collider, so this also keeps it out of the glass, the walls
// and the chute's guard; one that a wall holds too far from the claw's axis slips out of the fingers. Nor
// does the solver let it give way to a neighbour it presses against a wall (the neighbour would be
// squeezed out of the gap far faster than the claw moves), so it gives way itself as far as the fingers
// hold it, and is pulled out of them when squeezed beyond that.
#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

class Ctrl_PremioGancho;

class ClawGrip : public jp::Component {
public:
  glm::vec3 hold{0, -0.2f, 0};  // claw-local point (metres) where the carried prize's grip point hangs
  float maxPull = 1.2f;         // m/s the prize is drawn towards the hold point
  float maxTurn = 3.0f;         // radians a second it is turned towards upright
  float slipOffset = 0.06f;     // metres: held off the claw's axis by a wall farther than this, it slips out
  float drawSeconds = 0.3f;     // seconds from the take until the fingers have closed: one not yet within
                                // slipOffset slips out; from then on it gives way to a neighbour it presses
                                // against a wall

  // Once a frame, after the claw has come to where it hangs this frame (the rope calls it from its
  // LateUpdate): draws the carried prize in.
  void Hold();
  void Reflect(jp::Reflector& r) override;

  // The grip point of a prize in world space: the middle of its highest solid collider.
  static glm::vec3 GripPoint(const Ctrl_PremioGancho& prize);

private:
  jp::Ref<Ctrl_PremioGancho> holding_;  // what Hold drew in last
  float heldFor_ = 0;                    // seconds it has been held
};
