/*
 * Measures text and link boxes in the game's regular and bold fonts by handing the runs to the
 * pixel layout, with one unit taken as one pixel.
 */
#include "platform/render/text_measure.h"

#include <cmath>

#include "platform/render/sprite.h"
#include "platform/render/text_raster.h"

namespace jp {

glm::vec2 MeasureText(const std::vector<TextRun>& runs, float wrapWidth) {
  auto regular = Font::Default(), bold = Font::DefaultBold();
  if (!regular || !bold) return {0, 0};
  // Rounded down so that lines stay within the room: 120.7 wraps at 120.
  return MeasureTextPixels(runs, wrapWidth > 0 ? int(std::floor(wrapWidth)) : 0, regular->file, bold->file);
}

std::vector<LinkBox> MeasureLinks(const std::vector<TextRun>& runs, float wrapWidth, int align) {
  auto regular = Font::Default(), bold = Font::DefaultBold();
  if (!regular || !bold) return {};
  return LinkBoxesPixels(runs, wrapWidth > 0 ? int(std::floor(wrapWidth)) : 0, align, regular->file, bold->file);
}

void ReleaseMeasureFonts() { ReleaseFonts(); }

}  // namespace jp
