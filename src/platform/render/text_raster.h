#pragma once
// Lays out and rasterises styled text with SDL_ttf (internal to the drawing backend).
#include <string>
#include <glm/glm.hpp>
#include <vector>

#include "platform/render/rich_text.h"
#include "platform/render/sprite.h"
#include "platform/render/text_measure.h"

namespace jp {

struct TextBlock {
  Image32 image;       // premultiplied RGBA, tight around the laid-out lines (at least 1 x 1)
  int lineHeight = 0;  // pixels of the first line
};

// runs: sizes in pixels. wrapWidth: pixels (0 or less: no wrapping). align: 0 left, 1 centre, 2 right.
// regular / bold: font files. Empty image when no font opens (logged once).
TextBlock RasterizeText(const std::vector<TextRun>& runs, int wrapWidth, int align, const std::string& regular,
                        const std::string& bold);

// The size in pixels that RasterizeText would give the runs (0 x 0 when no font opens).
glm::vec2 MeasureTextPixels(const std::vector<TextRun>& runs, int wrapWidth, const std::string& regular,
                            const std::string& bold);

// Where each word of a <link> lies in the block RasterizeText would draw (pixels, rows from its top).
std::vector<LinkBox> LinkBoxesPixels(const std::vector<TextRun>& runs, int wrapWidth, int align,
                                     const std::string& regular, const std::string& bold);

// Closes the fonts kept open.
void ReleaseFonts();

}  // namespace jp
