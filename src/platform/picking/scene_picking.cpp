/*
 * Carries presses from the screen into the scene and finds where scene objects stand on the
 * screen. Both directions fetch the current physics world and the main camera anew on each call,
 * and give up when either is missing.
 */
#include "platform/picking/scene_picking.h"

#include <memory>

#include "platform/core/component_message.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/picking/install.h"
#include "platform/render/camera.h"

namespace jp {

bool ScenePicking::HandlePress(glm::vec2 screen) {
  PhysicsWorld* world = PhysicsWorld::Current();
  Camera* cam = Camera::main();
  if (!world || !cam) return false;
  Ray ray = cam->ScreenPointToRay(screen);
  RaycastHit hit;
  // The ray starts on the near plane, so its reach of farClipPlane counts from there.
  if (!world->Raycast(ray.origin, ray.direction, hit, cam->farClipPlane, true)) return false;
  SendToComponents(hit.collider->gameObject(), "OnMouseDown", [](Component* c) { c->OnMouseDown(); });
  return true;
}

std::optional<glm::vec2> ScenePicking::ScreenPointOf(GameObject* o) {
  PhysicsWorld* world = PhysicsWorld::Current();
  Camera* cam = Camera::main();
  if (!world || !cam || !o || !o->activeInHierarchy()) return std::nullopt;
  world->SyncIn();
  bool any = false;
  glm::vec3 lo(0), hi(0);
  for (Collider* c : o->GetComponentsInChildren<Collider>())
    if (auto b = world->BoundsOf(c)) {
      glm::vec3 l = b->center - b->size * 0.5f, h = b->center + b->size * 0.5f;
      // The first box replaces the zero starting values; merging with them would stretch the
      // bounds to the world origin.
      lo = any ? glm::min(lo, l) : l;
      hi = any ? glm::max(hi, h) : h;
      any = true;
    }
  // Only colliders take presses: an object with none in its tree (an interface element) is not ours.
  if (!any) return std::nullopt;
  glm::vec3 s = cam->WorldToScreenPoint((lo + hi) * 0.5f);
  // A point behind the camera would still project to plausible pixels, so depth decides.
  if (s.z <= 0) return std::nullopt;
  return glm::vec2(s);
}

void InstallPicking(Engine& engine, const RunOptions&) { engine.AddModule(std::make_unique<ScenePicking>()); }

}  // namespace jp
