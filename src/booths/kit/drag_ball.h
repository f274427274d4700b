#pragma once
// The whole-drag throw of the tin-can ball and the penalty ball, and the law that pushes them. A press
// that begins on the ball is held until the finger lifts anywhere on the screen; the throw is the
// pointer's travel from press to release in screen pixels, and the booth pushes a clone of its waiting
// ball with it. Unlike DragThrowable (drag_throw.h) the ball reads no 0.2 s window, takes no samples and
// leaves its rigid body alone: the waiting ball is a template that stays put.
#include <string_view>

#include <glm/glm.hpp>

#include "booths/kit/booth_helpers.h"
#include "platform/core/engine.h"

// Base of the balls thrown by the whole drag; each ball's own class hands the throw to its booth.
class DragBall : public jp::Component {
public:
  // Begins a drag at the pointer now.
  void OnMouseDown() override;
  // On the release of a drag under way (the finger lifted this frame), calls Thrown with its travel.
  void Update() override;
  // Begins a drag whose press was at from (screen pixels, z 0), also one that began on another object.
  void BeginDrag(glm::vec3 from);

protected:
  // The finger lifted: vPosDif is its travel since the press, screen pixels (z 0).
  virtual void Thrown(glm::vec3 vPosDif) = 0;

private:
  glm::vec3 vPosIniDrag{0.0f};  // pointer where the press began, screen pixels
  bool pulsado = false;         // a press began and is not yet released
};

// How hard a whole-drag throw pushes, in the continuous-force mode of one physics step.
struct DragBallLaw {
  float forward;  // force along the aim's forward direction
  float perInch;  // force per inch of the drag's travel, across (x) and up (y)
};

// The push of a drag of vPosDif screen pixels (z 0) aimed along forward (a unit vector):
// forward × law.forward + (vPosDif.x, vPosDif.y, 0) × law.perInch / DpiOrOne().
glm::vec3 DragBallForce(glm::vec3 forward, glm::vec3 vPosDif, DragBallLaw law);

// Throws a clone of the waiting ball: the clone stands at the waiting ball's world position and rotation,
// active, its sphere collider solid and its rigid body dynamic, pushed once by DragBallForce. The waiting
// ball itself is left as it is. Without a rigid body the clone is not pushed and a warning names who.
// Returns the clone, which the scene owns.
jp::GameObject* ThrowClone(jp::GameObject& waiting, glm::vec3 forward, glm::vec3 vPosDif, DragBallLaw law,
                           std::string_view who);
