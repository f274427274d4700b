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
  r.Field("drawSeconds", drawSeconds);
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

// Keeps in `out` the largest of the pushes met so far along each axis.
void KeepLargest(glm::vec3& out, const glm::vec3& push) {
  for (int i = 0; i < 3; ++i)
    if (std::fabs(push[i]) > std::fabs(out[i])) out[i] = push[i];
}

struct Sphere {
  glm::vec3 centre;
  float radius;
};

// An object's solid spheres in world space, where its transform stands now.
std::vector<Sphere> SpheresOf(const GameObject& o) {
  std::vector<Sphere> out;
  for (Collider* c : o.GetComponentsInChildren<Collider>()) {
    const ShapeDesc d = c->Describe();
    if (c->isTrigger || d.kind != ShapeDesc::Kind::Sphere) continue;
    const glm::vec3 s = glm::abs(c->transform().lossyScale());
    out.push_back({c->transform().TransformPoint(d.center), d.radius * std::max({s.x, s.y, s.z})});
  }
  return out;
}

// Whether a sphere pushed along `push` (world, any length) is held by a wall: it touches the side of one
// of the boxes that it is pushed towards. What lies on the floor is pushed down only by a claw the rope
// stops first.
bool Pinned(const std::vector<Collider*>& boxes, const Sphere& s, const glm::vec3& push) {
  for (Collider* box : boxes) {
    const glm::vec3 away = OutOfBox(*box, s.centre, s.radius);
    if (std::fabs(away.y) < glm::length(glm::vec2(away.x, away.z)) && glm::dot(away, push) < 0) return true;
  }
  return false;
}

// How the carried prize gives way to the neighbours it presses against a wall (the largest push along
// each axis): left to the solver, its kinematic body would drive on into such a neighbour, and the wall
// and the prize squeeze it out far faster than the claw moves. Half a centimetre of overlap is let be.
// `deepest` (metres) is how far the deepest of them reaches into it.
glm::vec3 GiveWay(const GameObject& carried, const std::vector<Collider*>& boxes, float& deepest) {
  constexpr float kOverlap = 0.005f;
  glm::vec3 out(0.0f);
  deepest = 0;
  for (const Sphere& mine : SpheresOf(carried))
    for (Rigidbody* body : Physics::SimulatedBodies())
      for (const Sphere& other : SpheresOf(*body->gameObject())) {
        const glm::vec3 d = mine.centre - other.centre;
        const float reach = mine.radius + other.radius - kOverlap, dist = glm::length(d);
        if (dist >= reach || dist < 1e-4f || !Pinned(boxes, other, -d)) continue;
        // Straight away from it until the two only touch.
        KeepLargest(out, d / dist * (reach - dist));
        deepest = std::max(deepest, reach - dist);
      }
  return out;
}

// The part of a sideways push `by` that keeps a middle at `from` (both across the claw's axis, metres)
// within `reach` of the axis, or no nearer than it stands: what a pinned neighbour presses beyond the
// fingers' hold is squeezed, not let through.
float WithinReach(const glm::vec2& from, const glm::vec2& by, float reach) {
  const float bb = glm::dot(by, by);
  if (bb <= 0 || glm::length(from + by) <= reach) return 1;
  const float most = std::max(reach, glm::length(from)), b = glm::dot(from, by);
  return std::clamp((-b + std::sqrt(std::max(0.0f, b * b - bb * (glm::dot(from, from) - most * most)))) / bb, 0.0f, 1.0f);
}
constexpr float kHeldWithin = 0.002f;   // metres inside the fingers' hold that a neighbour may push it
constexpr float kSqueezedOut = 0.02f;   // metres a pinned neighbour may reach into it when it can give no more
}  // namespace

void ClawGrip::Hold() {
  Ctrl_JuegoGancho* machine = Ctrl_JuegoGancho::Instance.get();
  Ctrl_PremioGancho* carried = machine ? machine->premioCogido.get() : nullptr;
  const float dt = Time::deltaTime();
  if (!carried || !carried->transform().IsChildOf(&transform()) || dt <= 0) return;
  Transform& t = carried->transform();
  if (holding_.get() != carried) holding_ = carried, heldFor_ = 0;
  heldFor_ += dt;
  auto offAxis = [&] {  // from the claw's axis to the middle of the prize's box, across (metres)
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (const Sphere& s : SpheresOf(*carried->gameObject())) {
      lo = glm::min(lo, s.centre - s.radius);
      hi = glm::max(hi, s.centre + s.radius);
    }
    const glm::vec3 claw = transform().position(), mid = lo.x <= hi.x ? (lo + hi) * 0.5f : claw;
    return glm::vec2(mid.x - claw.x, mid.z - claw.z);
  };
  const glm::vec3 grip = GripPoint(*carried);
  // Upright, turning about the grip point.
  glm::vec3 up = t.up(), axis = glm::cross(up, glm::vec3(0, 1, 0));
  float s = glm::length(axis), angle = std::min(std::atan2(s, up.y), maxTurn * dt);
  glm::quat turn = s > 1e-5f ? glm::angleAxis(angle, axis / s) : glm::quat(1, 0, 0, 0);
  glm::vec3 gap = transform().TransformPoint(hold) - grip;
  if (float len = glm::length(gap), most = maxPull * dt; len > most) gap *= most / len;
  t.SetPositionAndRotation(grip + gap + turn * (t.position() - grip), turn * t.rotation());
  // The machine's boxes (the glass, the walls, the floor, the chute's guard).
  std::vector<Collider*> boxes;
  for (Collider* wall : transform().root()->gameObject()->GetComponentsInChildren<Collider>())
    if (!wall->isTrigger && !wall->attachedRigidbody() && wall->Describe().kind == ShapeDesc::Kind::Box)
      boxes.push_back(wall);
  // Once the fingers have closed round it, it gives way to what it presses against a wall, as a plush
  // would; while it is still drawn in from where the detector met it, a wall in its way lets it slip.
  if (heldFor_ > drawSeconds) {
    float deepest = 0;
    glm::vec3 give = GiveWay(*carried->gameObject(), boxes, deepest);
    const float across = WithinReach(offAxis(), {give.x, give.z}, slipOffset - kHeldWithin);
    give.x *= across;
    give.z *= across;
    t.SetPosition(t.position() + give);
    // Squeezed between the fingers and such a neighbour beyond what it can give, it is pulled out of them.
    if (across < 1 && (GiveWay(*carried->gameObject(), boxes, deepest), deepest > kSqueezedOut)) {
      carried->SoltarDegancho();
      return;
    }
  }
  // The carrier's body moves it through walls as through air: out of the glass, the walls and the chute's
  // guard, the way it came in; a neighbour's push never holds it in one. Each of the boxes is met exactly:
  // rays would see a box's corner or top edge only where they cross it.
  glm::vec3 out(0.0f);
  auto keep = [&out](const glm::vec3& push) { KeepLargest(out, push); };
  for (Collider* c : carried->gameObject()->GetComponentsInChildren<Collider>()) {
    if (c->isTrigger) continue;
    Bounds b = c->bounds();
    const float r = 0.5f * std::min({b.size.x, b.size.y, b.size.z});
    for (Collider* box : boxes) keep(OutOfBox(*box, b.center, r));
    // Any other shape all round it: a wall's end meets a sphere beside it at a corner, at any angle. Out
    // along the surface's normal, as deep as the sphere reaches past it there: pushed back along a slanting
    // ray, it would also be moved along a rim, into the glass beside it.
    for (int k = 0; k < 16; ++k) {
      const float a = float(k) * 0.39269908f;  // 2 pi / 16
      const glm::vec3 dir(std::cos(a), 0, std::sin(a));
      RaycastHit hit;
      if (StaticWithin(b.center, dir, r, hit) && hit.collider->Describe().kind != ShapeDesc::Kind::Box)
        if (const float depth = r - hit.distance * glm::dot(-dir, hit.normal); depth > 0) keep(hit.normal * depth);
    }
  }
  t.SetPosition(t.position() + out);
  // Pressed against a wall farther than the fingers can hold it from the claw's axis, or not yet between
  // them when they have closed, it slips out.
  if ((out != glm::vec3(0.0f) || heldFor_ > drawSeconds) && glm::length(offAxis()) > slipOffset) carried->SoltarDegancho();
}
