#pragma once
// The rich-text subset of labels: <color=#rrggbb(aa)|name>, <b>, <size=N|N%>, <br>, <link=id> and their
// closing tags. Unknown tags are kept as plain text, as a player would expect to see a stray '<'.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/reflect.h"

namespace jp {

// A piece of text with one style. A run with lineBreak set carries no text and ends the line.
struct TextRun {
  std::string text;
  Color color;
  bool bold = false;
  float size = 0;    // in the label's units (reference pixels for the interface, raster pixels in 3D)
  std::string link;  // id of the enclosing <link>, empty outside one
  bool lineBreak = false;
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

// Splits marked-up text into runs; baseColor and baseSize are the label's own style. Adjacent text of the
// same style forms one run; '\n' also breaks the line.
std::vector<TextRun> ParseRichText(std::string_view text, Color baseColor, float baseSize);
// A label's text as runs: parsed mark-up when richText, else one run per line; every run bold when bold.
std::vector<TextRun> LabelRuns(std::string_view text, bool richText, bool bold, Color baseColor, float baseSize);
// The text with the mark-up removed (<br> and '\n' as '\n').
std::string StripRichText(std::string_view text);

}  // namespace jp
