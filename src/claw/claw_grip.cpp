#include "claw/claw_grip.h"

#include <algorithm>
#include <cmath>
#include <vector>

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

namespace {
// The nearest static collider along a ray within `reach` metres, looking past the bodies on the way: another
// prize between the carried one and the chute's guard must not hide the guard.
bool StaticWithin(glm::vec3 from, const glm::vec3& dir, float reach, RaycastHit& hit) {
  float gone = 0;
  for (int k = 0; k < 8 && gone < reach; ++k) {
    if (!Physics::Raycast(from, dir, hit, reach - gone, false)) return false;
    if (!hit.rigidbody) return hit.distance += gone, true;
    // A ray that starts inside a body does not meet it, so a step past the hit goes through.
    const float step = hit.distance + 1e-4f;
    from += dir * step;
    gone += step;
  }
  return false;
}

// How a sphere (world centre, radius) must move to leave a box collider: rays see a box's edge only where
// they cross it, and a corner between two rays sinks unseen.
glm::vec3 OutOfBox(const Collider& box, const glm::vec3& centre, float radius) {
  const ShapeDesc d = box.Describe();
  const Transform& t = box.transform();
  const glm::vec3 local = t.InverseTransformPoint(centre);
  const glm::vec3 nearest = t.TransformPoint(glm::clamp(local, d.center - d.size * 0.5f, d.center + d.size * 0.5f));
  const glm::vec3 away = centre - nearest;
  const float dist = glm::length(away);
  if (dist >= radius || dist < 1e-6f) return glm::vec3(0.0f);  // clear, or the middle inside: the rays' case
  return away / dist * (radius - dist);
}
}  // namespace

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
  // The machine's boxes (the glass, the walls, the floor, the chute's guard), each met exactly: rays would
  // see a box's corner or top edge only where they cross it.
  std::vector<Collider*> boxes;
  for (Collider* wall : transform().root()->gameObject()->GetComponentsInChildren<Collider>())
    if (!wall->isTrigger && !wall->attachedRigidbody() && wall->Describe().kind == ShapeDesc::Kind::Box)
      boxes.push_back(wall);
  for (Collider* c : carried->gameObject()->GetComponentsInChildren<Collider>()) {
    if (c->isTrigger) continue;
    Bounds b = c->bounds();
    const float r = 0.5f * std::min({b.size.x, b.size.y, b.size.z});
    auto keep = [&out](const glm::vec3& push) {  // the largest push along each axis
      for (int i = 0; i < 3; ++i)
        if (std::fabs(push[i]) > std::fabs(out[i])) out[i] = push[i];
    };
    for (Collider* box : boxes) keep(OutOfBox(*box, b.center, r));
    // Any other shape all round it: a wall's end meets a sphere beside it at a corner, at any angle.
    for (int k = 0; k < 16; ++k) {
      const float a = float(k) * 0.39269908f;  // 2 pi / 16
      const glm::vec3 dir(std::cos(a), 0, std::sin(a));
      RaycastHit hit;
      if (StaticWithin(b.center, dir, r, hit) && hit.collider->Describe().kind != ShapeDesc::Kind::Box)
        keep(-dir * (r - hit.distance));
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
