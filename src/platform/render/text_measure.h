#pragma once
// How much room a text takes in the game's font, for labels that shrink their text to fit.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/rich_text.h"

namespace jp {

// Width and height of the runs laid out in the game's font, in the runs' own size units (a run of size
// 48 is measured as 48 pixels high). wrapWidth: the same units, 0 or less for no wrapping. Works without a
// window (headless checks); 0 x 0 when the font cannot be opened.
glm::vec2 MeasureText(const std::vector<TextRun>& runs, float wrapWidth);
// A piece of linked text laid out: its link id and its box, in the runs' units, y from the block's top.
struct LinkBox {
  std::string link;
  glm::vec2 min, size;
};
// The boxes of the linked words of the runs laid out as MeasureText does, each line placed by align (0
// left, 1 centre, 2 right) in a block as wide as the widest line (at least wrapWidth when wrapping).
std::vector<LinkBox> MeasureLinks(const std::vector<TextRun>& runs, float wrapWidth, int align);

// Closes the fonts measuring opened (they open again when next needed).
void ReleaseMeasureFonts();

}  // namespace jp
