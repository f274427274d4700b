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
  r.Field("slipOffset", slipOffset);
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
  // The carrier's body moves it through walls as through air: out of the glass, the walls and the chute's
  // guard, the way it came in.
  glm::vec3 out(0.0f);
  for (Collider* c : carried->gameObject()->GetComponentsInChildren<Collider>()) {
    if (c->isTrigger) continue;
    Bounds b = c->bounds();
    const float r = 0.5f * std::min({b.size.x, b.size.y, b.size.z});
    // All round it: a wall's end meets a sphere beside it at a corner, at any angle.
    for (int k = 0; k < 16; ++k) {
      const float a = float(k) * 0.39269908f;  // 2 pi / 16
      const glm::vec3 dir(std::cos(a), 0, std::sin(a));
      RaycastHit hit;
      if (Physics::Raycast(b.center, dir, hit, r, false) && !hit.rigidbody) {
        float depth = r - hit.distance;
        glm::vec3 push = -dir * depth;
        // The largest push along each axis.
        for (int i = 0; i < 3; ++i)
          if (std::fabs(push[i]) > std::fabs(out[i])) out[i] = push[i];
      }
    }
  }
  if (out == glm::vec3(0.0f)) return;
  t.SetPosition(t.position() + out);
  // Pressed against a wall farther than the fingers can hold it from the claw's axis, it slips out.
  glm::vec3 lo(1e30f), hi(-1e30f);
  for (Collider* c : carried->gameObject()->GetComponentsInChildren<Collider>()) {
    if (c->isTrigger) continue;
    Bounds b = c->bounds();
    lo = glm::min(lo, b.center - b.size * 0.5f);
    hi = glm::max(hi, b.center + b.size * 0.5f);
  }
  glm::vec3 mid = (lo + hi) * 0.5f, claw = transform().position();
  if (glm::length(glm::vec2(mid.x - claw.x, mid.z - claw.z)) > slipOffset) carried->SoltarDegancho();
}
