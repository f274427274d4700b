/*
 * Checks that marked-up text is split into runs carrying their own colour, weight, size and link,
 * and that stripping leaves plain text. Expected runs are built with Piece and Break, whose
 * defaults equal the base style given to the parser, so a case spells out just what its markup
 * changes.
 */
#include "platform/render/rich_text.h"

#include <gtest/gtest.h>

namespace jp {

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of TextRun
// and outside the unnamed one. It makes mismatched runs readable in a failure message.
void PrintTo(const TextRun& r, std::ostream* os) {
  *os << "{\"" << r.text << "\" rgba(" << r.color.r << "," << r.color.g << "," << r.color.b << "," << r.color.a
      << ") bold " << r.bold << " size " << r.size << " link \"" << r.link << "\" break " << r.lineBreak << "}";
}

namespace {

const Color kWhite{1, 1, 1, 1};
const Color kRed{1, 0, 0, 1};

TextRun Piece(std::string text, Color c = kWhite, bool bold = false, float size = 40, std::string link = {}) {
  TextRun r;
  r.text = std::move(text);
  r.color = c;
  r.bold = bold;
  r.size = size;
  r.link = std::move(link);
  return r;
}
// A line break is a run of its own with empty text, and it still carries a colour and a size.
TextRun Break(Color c = kWhite, float size = 40) {
  TextRun r = Piece("", c, false, size);
  r.lineBreak = true;
  return r;
}

struct Case {
  const char* markup;
  std::vector<TextRun> runs;
};

TEST(RichText, ParsesTheSubset) {
  const Case cases[] = {
      {"plain", {Piece("plain")}},
      {"<b>bold</b> not", {Piece("bold", kWhite, true), Piece(" not")}},
      {"a<color=#ff0000>red</color>b", {Piece("a"), Piece("red", kRed), Piece("b")}},
      {"<color=\"#FF0000\">q</color>", {Piece("q", kRed)}},
      {"<color=red>named</color>", {Piece("named", kRed)}},
      {"<color=#ff000080>half</color>", {Piece("half", {1, 0, 0, 128 / 255.0f})}},
      {"<size=30>s</size><size=50%>h</size>", {Piece("s", kWhite, false, 30), Piece("h", kWhite, false, 20)}},
      {"one<br>two\nthree", {Piece("one"), Break(), Piece("two"), Break(), Piece("three")}},
      {"<link=\"https://x.org/p\"><color=#ff0000>policy</color></link>.",
       {Piece("policy", kRed, false, 40, "https://x.org/p"), Piece(".")}},
      // Nested styles close innermost first; a stray closing tag shows nothing.
      {"<b><color=#ff0000>x</color>y</b></b>z", {Piece("x", kRed, true), Piece("y", kWhite, true), Piece("z")}},
      // What is not one of our tags stays as text.
      {"1 < 2 <i>it</i> <color=nope>c", {Piece("1 < 2 <i>it</i> <color=nope>c")}},
  };
  // The base size of 40 is what turns 50% into 20 in the size case.
  for (const Case& c : cases) EXPECT_EQ(ParseRichText(c.markup, kWhite, 40), c.runs) << c.markup;
}

TEST(RichText, StripsMarkup) {
  EXPECT_EQ(StripRichText("<b>Hi</b> <color=#00ff00>you</color><br>there"), "Hi you\nthere");
}

}  // namespace
}  // namespace jp
