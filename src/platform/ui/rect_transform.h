#pragma once
// Interface rectangles. A canvas (Canvas on a root object) spans the screen in reference units
// (1125 x 2436, scaled to the screen); each object under it with a RectTransform is a rectangle placed by
// anchors in its parent's rectangle.
//
// Placement: the anchors are points in the parent rectangle (0..1 on each axis; min != max stretches);
// the rectangle's size is (anchorMax - anchorMin) * parent size + sizeDelta; its pivot (0..1 inside it)
// sits at the anchors' reference point plus anchoredPosition. anchoredPosition IS the object's
// transform().localPosition() (x, y): moving the transform moves the rectangle, and with centred anchors
// in a parent with a centred pivot it is the point relative to the parent's pivot (what
// ScreenPointToLocalPointInRectangle returns). The transform's z rotation and x, y scale turn and scale
// the rectangle about its pivot.
#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace jp {

class Camera;
class Canvas;

// An axis-aligned rectangle: min corner and size.
struct UIRect {
  glm::vec2 min{0, 0};
  glm::vec2 size{0, 0};
  glm::vec2 max() const { return min + size; }
  glm::vec2 center() const { return min + size * 0.5f; }
  bool Contains(glm::vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y; }
};

class RectTransform : public Component {
public:
  glm::vec2 anchorMin{0.5f, 0.5f};
  glm::vec2 anchorMax{0.5f, 0.5f};
  glm::vec2 pivot{0.5f, 0.5f};
  glm::vec2 sizeDelta{100, 100};  // reference units

  void Reflect(Reflector& r) override;

  // The transform's local x, y (see the top of this file).
  glm::vec2 anchoredPosition() const;
  void SetAnchoredPosition(glm::vec2 p);

  // This rectangle in its own units, relative to its pivot (min = -pivot * size).
  UIRect rect() const;
  // Maps this rectangle's local units (relative to the pivot) to screen pixels (origin bottom-left).
  glm::mat3 localToScreen() const;
  // The rectangle's bounds on screen, in pixels.
  UIRect screenRect() const;
  // The canvas this rectangle is drawn on, or null when it is not under one.
  Canvas* canvas() const;
};

// The interface's side of "screen point to a local point of a rectangle": the point, in rt's local units
// relative to its pivot, under a screen point (pixels, origin bottom-left). Canvases are drawn over the
// screen, so the camera (which may be null) does not change the answer. False when rt is null or
// flattened to nothing (zero scale).
bool ScreenPointToLocalPointInRectangle(RectTransform* rt, glm::vec2 screen, Camera* camOrNull, glm::vec2& local);
// Whether a screen point lies inside rt's rectangle.
bool RectangleContainsScreenPoint(RectTransform* rt, glm::vec2 screen, Camera* camOrNull = nullptr);

}  // namespace jp
