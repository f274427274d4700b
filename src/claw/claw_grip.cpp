#include "claw/claw_grip.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "claw/claw_machine.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"

using namespace jp;

void ClawGrip::Reflect(Reflector& r) {
  r.Field("hold", hold);
  r.Field("maxPull", maxPull);
  r.Field("maxTurn", maxTurn);
}

glm::vec3 ClawGrip::GripPoint(const Ctrl_PremioGancho& prize) {
  glm::vec3 best = prize.transform().position();
  float top = -1e30f;
  for (Collider* c : prize.gameObject()->GetComponentsInChildren<Collider>()) {
    if (c->isTrigger) continue;
    Bounds b = c->bounds();
    if (b.center.y > top) top = b.center.y, best = b.center;
  }
  return best;
}

void ClawGrip::Hold() {
  Ctrl_JuegoGancho* machine = Ctrl_JuegoGancho::Instance.get();
  Ctrl_PremioGancho* carried = machine ? machine->premioCogido.get() : nullptr;
  const float dt = Time::deltaTime();
  if (!carried || !carried->transform().IsChildOf(&transform()) || dt <= 0) return;
  Transform& t = carried->transform();
  const glm::vec3 grip = GripPoint(*carried);
  // Upright, turning about the grip point.
  glm::vec3 up = t.up(), axis = glm::cross(up, glm::vec3(0, 1, 0));
  float s = glm::length(axis), angle = std::min(std::atan2(s, up.y), maxTurn * dt);
  glm::quat turn = s > 1e-5f ? glm::angleAxis(angle, axis / s) : glm::quat(1, 0, 0, 0);
  glm::vec3 gap = transform().TransformPoint(hold) - grip;
  if (float len = glm::length(gap), most = maxPull * dt; len > most) gap *= most / len;
  t.SetPositionAndRotation(grip + gap + turn * (t.position() - grip), turn * t.rotation());
}
