/*
 * Tells whether an object is visibly drawn and at which pixel. DrawnScreenPoint drops null,
 * hidden, inactive and dying objects first, then splits: one with a RectTransform is judged by
 * FadedOut and Paints and placed by its rectangle, any other by Draws and the main camera. No
 * state is kept, so each answer holds only for the moment of the call.
 */
#include "app/drawn_point.h"

#include "platform/core/input.h"
#include "platform/render/camera.h"
#include "platform/render/renderers.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"

namespace jp {
namespace {

// An inactive or dying object cuts off its whole subtree, and the first visible graphic ends the
// search.
bool Paints(GameObject* o) {
  if (!o->activeInHierarchy() || o->destroying()) return false;
  for (auto* g : o->GetComponents<Graphic>())
    if (g->enabled() && g->color.a > 0) return true;
  for (auto& ch : o->children())
    if (Paints(ch.get())) return true;
  return false;
}

bool Draws(GameObject* o) {
  if (!o->activeInHierarchy() || o->destroying()) return false;
  for (auto* r : o->GetComponents<MeshRenderer>())
    if (r->enabled()) return true;
  // A renderer without a sprite, or below a text mesh without text, shows nothing and does not
  // count.
  for (auto* r : o->GetComponents<SpriteRenderer>())
    if (r->enabled() && r->sprite) return true;
  for (auto* r : o->GetComponents<TextMesh>())
    if (r->enabled() && !r->text.empty()) return true;
  for (auto& ch : o->children())
    if (Draws(ch.get())) return true;
  return false;
}

// A canvas group on the way up that fades everything under it out.
bool FadedOut(GameObject* o) {
  for (; o; o = o->parent())
    for (auto* g : o->GetComponents<CanvasGroup>())
      if (g->enabled() && g->alpha <= 0) return true;
  return false;
}

}  // namespace

std::optional<glm::vec2> DrawnScreenPoint(GameObject* o) {
  if (!o || o->hidden() || !o->activeInHierarchy() || o->destroying()) return std::nullopt;
  if (auto* rt = o->GetComponent<RectTransform>()) {
    if (!rt->canvas() || FadedOut(o) || !Paints(o)) return std::nullopt;
    glm::vec2 c = rt->screenRect().center();
    if (c.x < 0 || c.y < 0 || c.x > float(Screen::width()) || c.y > float(Screen::height())) return std::nullopt;
    return c;
  }
  Camera* cam = Camera::main();
  if (!cam || !Draws(o)) return std::nullopt;
  // The point is the object's own position, even when only a child draws.
  glm::vec3 s = cam->WorldToScreenPoint(o->transform().position());
  // The view's own edges, which reach past a narrowed interface's sides.
  const float from = cam->pixelLeft(), to = from + float(cam->pixelWidth());
  if (s.z <= cam->nearClipPlane || s.x < from || s.y < 0 || s.x > to || s.y > float(Screen::height())) return std::nullopt;
  return glm::vec2(s);
}

}  // namespace jp
