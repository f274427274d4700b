/*
 * Turns anchors, pivot and transform into a rectangle and a 3x3 map to screen pixels, climbing the
 * parents until an object with a Canvas supplies the screen-sized root. Sizes come from rect(),
 * which reads the parent's rect(); positions come from localToScreen(), which multiplies the
 * parent's map by this object's placement. Nothing is cached, so a call sees the current screen
 * and transforms. Hit tests run the map backwards and compare the local point with rect().
 */
#include "platform/ui/rect_transform.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/input.h"
#include "platform/ui/widgets.h"

namespace jp {
namespace {

glm::mat3 Translate(glm::vec2 t) {
  glm::mat3 m(1.0f);
  m[2] = glm::vec3(t, 1);
  return m;
}
glm::mat3 Scale(glm::vec2 s) {
  glm::mat3 m(1.0f);
  m[0][0] = s.x;
  m[1][1] = s.y;
  return m;
}
glm::mat3 Rotate(float radians) {
  glm::mat3 m(1.0f);
  float c = std::cos(radians), s = std::sin(radians);
  m[0] = {c, s, 0};
  m[1] = {-s, c, 0};
  return m;
}

// The parent's rectangle (relative to its pivot) and its local-to-screen map; false when o is not under
// a canvas.
bool ParentSpace(const GameObject* o, UIRect& parentRect, glm::mat3& parentToScreen) {
  GameObject* p = o->parent();
  if (o->GetComponent<Canvas>() || !p) {
    if (!o->GetComponent<Canvas>()) return false;
    // The canvas itself: its parent space is the screen, its pivot the screen's centre.
    float s = Canvas::scaleFactor();
    parentToScreen = Translate({float(Screen::width()) * 0.5f, float(Screen::height()) * 0.5f}) * Scale({s, s});
    glm::vec2 size = Canvas::referenceSize();
    parentRect = {-size * 0.5f, size};
    return true;
  }
  auto* prt = p->GetComponent<RectTransform>();
  // A parent without a RectTransform breaks the chain, even with a canvas higher up.
  if (!prt) return false;
  parentRect = prt->rect();
  parentToScreen = prt->localToScreen();
  return true;
}

}  // namespace

void RectTransform::Reflect(Reflector& r) {
  r.Field("anchorMin", anchorMin);
  r.Field("anchorMax", anchorMax);
  r.Field("pivot", pivot);
  r.Field("sizeDelta", sizeDelta);
}

glm::vec2 RectTransform::anchoredPosition() const { return glm::vec2(transform().localPosition()); }
void RectTransform::SetAnchoredPosition(glm::vec2 p) {
  glm::vec3 l = transform().localPosition();
  transform().SetLocalPosition({p.x, p.y, l.z});
}

UIRect RectTransform::rect() const {
  // A canvas ignores its own anchors, pivot and sizeDelta.
  if (GetComponent<Canvas>()) {
    glm::vec2 size = Canvas::referenceSize();
    return {-size * 0.5f, size};
  }
  glm::vec2 parentSize = Canvas::referenceSize();
  if (GameObject* p = gameObject()->parent())
    if (auto* prt = p->GetComponent<RectTransform>()) parentSize = prt->rect().size;
  // Anchors 0 and 1 in a parent 400 wide with sizeDelta -40 give 360; equal anchors leave
  // sizeDelta alone.
  glm::vec2 size = (anchorMax - anchorMin) * parentSize + sizeDelta;
  return {-pivot * size, size};
}

glm::mat3 RectTransform::localToScreen() const {
  UIRect pr;
  glm::mat3 parentToScreen(1.0f);
  if (!ParentSpace(gameObject(), pr, parentToScreen)) {
    // Not under a canvas: treat the parent space as the screen in pixels.
    pr = {{0, 0}, {float(Screen::width()), float(Screen::height())}};
    parentToScreen = glm::mat3(1.0f);
  }
  if (GetComponent<Canvas>()) return parentToScreen;
  glm::vec2 amin = pr.min + anchorMin * pr.size, amax = pr.min + anchorMax * pr.size;
  // With a parent from -200 to 200, anchors 0 and 1 and pivot 0.25, the reference point is -100.
  glm::vec2 pivotPos = glm::mix(amin, amax, pivot) + anchoredPosition();
  glm::vec3 s = transform().localScale();
  float angle = glm::radians(transform().localEulerAngles().z);
  // Applied right to left: scale and turn about the pivot, which is the local origin, then move it
  // into place.
  return parentToScreen * Translate(pivotPos) * Rotate(angle) * Scale({s.x, s.y});
}

UIRect RectTransform::screenRect() const {
  glm::mat3 m = localToScreen();
  UIRect r = rect();
  glm::vec2 lo(1e30f), hi(-1e30f);
  // Once turned, any corner can be the extreme one: a 100 x 100 square at 45 degrees spans about
  // 141.
  for (glm::vec2 c : {r.min, glm::vec2(r.max().x, r.min.y), r.max(), glm::vec2(r.min.x, r.max().y)}) {
    glm::vec2 p = glm::vec2(m * glm::vec3(c, 1));
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return {lo, hi - lo};
}

Canvas* RectTransform::canvas() const {
  for (GameObject* o = gameObject(); o; o = o->parent()) {
    if (auto* c = o->GetComponent<Canvas>()) return c;
    if (!o->GetComponent<RectTransform>()) return nullptr;
  }
  return nullptr;
}

bool ScreenPointToLocalPointInRectangle(RectTransform* rt, glm::vec2 screen, Camera*, glm::vec2& local) {
  if (!rt) return false;
  glm::mat3 m = rt->localToScreen();
  // A flattened rectangle has no inverse; local is left unwritten.
  if (std::abs(glm::determinant(m)) < 1e-12f) return false;
  local = glm::vec2(glm::inverse(m) * glm::vec3(screen, 1));
  return true;
}

bool RectangleContainsScreenPoint(RectTransform* rt, glm::vec2 screen, Camera* cam) {
  glm::vec2 local;
  // The order matters: local holds a value only after the conversion succeeds.
  return ScreenPointToLocalPointInRectangle(rt, screen, cam, local) && rt->rect().Contains(local);
}

}  // namespace jp
