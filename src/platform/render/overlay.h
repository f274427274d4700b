#pragma once
// What the interface hands the drawing backend each frame: flat pictures, text blocks and particles in
// screen pixels, drawn over the 3D scene in list order (later on top).
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/reflect.h"
#include "platform/render/sprite.h"

namespace jp {

enum class FillMethod { None, Horizontal, Vertical, Radial };

struct OverlayItem {
  enum class Kind { Picture, Text, Dot };
  Kind kind = Kind::Picture;
  // Maps the unit square (0..1, origin bottom-left) of the element's rectangle to screen pixels.
  glm::mat3 toScreen{1.0f};
  glm::vec2 sizePixels{0, 0};  // the rectangle's size on screen, for the raster resolution
  Color color;                 // tint; its alpha already includes group fading
  // Picture: the sprite (null draws a plain rectangle of color) and how much of it shows.
  std::shared_ptr<Sprite> sprite;
  FillMethod fill = FillMethod::None;
  float fillAmount = 1;
  int fillOrigin = 0;  // horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top; radial: 0 bottom, 1 right, 2 top, 3 left
  bool fillClockwise = true;
  // Text: marked-up text laid out in the rectangle.
  std::string text;
  float fontPixels = 32;  // font size on screen
  int alignment = 4;      // 0..8: upper-left, upper-centre, upper-right, middle-..., lower-...
  bool wrap = true;
  bool richText = true;
  bool bold = false;
};

// A module that contributes to the overlay (the interface). The drawing backend asks every module of the
// engine that is one, in module order, once per drawn frame.
class OverlaySource {
public:
  virtual ~OverlaySource() = default;
  virtual void CollectOverlay(std::vector<OverlayItem>& out) = 0;
  // Whether its items are placed on the whole screen (the banner's strip included) rather than on the
  // game area, whose pixels jp::Screen reports.
  virtual bool coversWholeScreen() const { return false; }
};

}  // namespace jp
