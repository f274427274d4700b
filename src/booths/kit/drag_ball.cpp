/*
 * Measures a throw as one press-to-release vector and turns it into a single push on a fresh
 * clone. BeginDrag arms the drag, Update disarms it on release and hands the travel to Thrown.
 */
#include "booths/kit/drag_ball.h"

#include <string>

#include "platform/core/debug.h"
#include "platform/core/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

using namespace jp;

void DragBall::OnMouseDown() { BeginDrag(glm::vec3(Input::mousePosition(), 0)); }

void DragBall::BeginDrag(glm::vec3 from) {
  vPosIniDrag = from;
  pulsado = true;
}

void DragBall::Update() {
  if (!pulsado || !Input::GetMouseButtonUp()) return;
  // Cleared before Thrown, so a drag that Thrown might begin would not be cancelled here.
  pulsado = false;
  Thrown(glm::vec3(Input::mousePosition(), 0) - vPosIniDrag);
}

glm::vec3 DragBallForce(glm::vec3 forward, glm::vec3 vPosDif, DragBallLaw law) {
  float dpi = DpiOrOne();
  // The drag's part is added along the x and y axes, not relative to forward: 80 pixels up at 160
  // dpi adds half of perInch to y.
  return forward * law.forward + glm::vec3(vPosDif.x * law.perInch / dpi, vPosDif.y * law.perInch / dpi, 0);
}

GameObject* ThrowClone(GameObject& waiting, glm::vec3 forward, glm::vec3 vPosDif, DragBallLaw law,
                       std::string_view who) {
  GameObject* ball = Instantiate(&waiting, waiting.transform().position(), waiting.transform().rotation());
  ball->SetActive(true);
  if (auto* c = ball->GetComponent<SphereCollider>()) c->isTrigger = false;
  if (auto* rb = ball->GetComponent<Rigidbody>()) {
    rb->isKinematic = false;
    rb->AddForce(DragBallForce(forward, vPosDif, law), ForceMode::Force);
  } else {
    Debug::LogWarning(std::string(who) + ": the ball has no rigid body to throw");
  }
  return ball;
}
