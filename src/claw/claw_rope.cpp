#include "claw/claw_rope.h"

#include <algorithm>

#include "claw/claw_grip.h"
#include "claw/claw_machine.h"
#include "platform/physics/physics.h"

using namespace jp;

void ClawRope::Reflect(Reflector& r) {
  r.Field("claw", claw);
  r.Field("cable", cable);
  r.Field("stopPoints", stopPoints);
  r.Field("cableRadius", cableRadius);
}

namespace {
// The first solid thing straight below a world point, within `reach` metres.
bool Below(glm::vec3 from, float reach, RaycastHit& hit) { return Physics::Raycast(from, {0, -1, 0}, hit, reach, false); }
}  // namespace

float ClawRope::Overlap(const Ctrl_PremioGancho* carried) const {
  if (!claw) return 0;
  const Transform& t = claw->transform();
  float lift = 0;
  // Rays start at the carriage, above everything the claw may meet on its way down, so they find the top
  // of whatever a point has sunk into, however deep the animation has taken it.
  const float top = transform().position().y;
  for (const glm::vec3& local : stopPoints) {
    glm::vec3 p = t.TransformPoint(local);
    RaycastHit hit;
    if (p.y >= top || !Below({p.x, top, p.z}, top - p.y + 0.5f, hit)) continue;
    // A ray that met the carried prize itself says nothing of the pile.
    if (carried && hit.gameObject() && hit.gameObject()->transform().IsChildOf(&carried->transform())) continue;
    lift = std::max(lift, hit.point.y - p.y);
  }
  if (carried) {
    // The box round the carried prize.
    bool any = false;
    glm::vec3 lo(0), hi(0);
    for (Collider* c : carried->gameObject()->GetComponentsInChildren<Collider>()) {
      if (c->isTrigger) continue;
      Bounds b = c->bounds();
      glm::vec3 l = b.center - b.size * 0.5f, h = b.center + b.size * 0.5f;
      lo = any ? glm::min(lo, l) : l;
      hi = any ? glm::max(hi, h) : h;
      any = true;
    }
    if (any) {
      // Rays down the edges of its box: they pass by the prize itself.
      glm::vec3 mid = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
      const glm::vec2 around[] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}, {0, -1}, {0, 1}, {-1, 0}, {1, 0}};
      for (glm::vec2 k : around) {
        glm::vec3 from(mid.x + k.x * half.x, top, mid.z + k.y * half.z);
        RaycastHit hit;
        if (lo.y >= top || !Below(from, top - lo.y + 0.5f, hit)) continue;
        if (hit.gameObject() && hit.gameObject()->transform().IsChildOf(&carried->transform())) continue;
        lift = std::max(lift, hit.point.y - lo.y);
      }
    }
  }
  return lift;
}

void ClawRope::LateUpdate() {
  if (!claw) return;
  Transform& t = claw->transform();
  Ctrl_JuegoGancho* machine = Ctrl_JuegoGancho::Instance.get();
  const Ctrl_PremioGancho* carried = machine ? machine->premioCogido.get() : nullptr;
  if (carried && !carried->transform().IsChildOf(&t)) carried = nullptr;
  glm::vec3 p = t.localPosition();
  if (float lift = Overlap(carried); lift > 0) {
    // Lift in the claw's parent space: the rope may be scaled.
    glm::vec3 world = t.position() + glm::vec3(0, lift, 0);
    float up = transform().InverseTransformPoint(world).y;
    // Never above where the claw hung last frame: a rope only stops a claw, and a prize taken from among
    // taller neighbours would otherwise be yanked clear of them in one frame.
    if (hasLast_) up = std::min(up, lastY_);
    t.SetLocalPosition({p.x, std::max(p.y, up), p.z});
  }
  lastY_ = t.localPosition().y;
  hasLast_ = true;
  // The claw stands where it hangs this frame: its grip may now steer what it carries.
  if (ClawGrip* grip = claw->GetComponent<ClawGrip>()) grip->Hold();
  if (cable) {
    float y = t.localPosition().y;
    Transform& c = cable->transform();
    c.SetLocalPosition({0, y * 0.5f, 0});
    c.SetLocalScale({cableRadius * 2, std::fabs(y) * 0.5f, cableRadius * 2});
  }
}
