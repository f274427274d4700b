/*
 * Checks which font size a label chooses for a given rectangle. Each label is built with its text,
 * its largest and smallest size and the wrap and best-fit switches, then asked for the fitted
 * size. The fixture sets the source root before each test and releases the measuring fonts after
 * it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/run_options.h"
#include "platform/render/text_measure.h"
#include "platform/ui/widgets.h"

namespace jp {
namespace {

class LabelFit : public ::testing::Test {
protected:
  void SetUp() override {
    RunOptions o;
    o.root = JP_SOURCE_ROOT;
    SetOptions(o);
  }
  void TearDown() override { ReleaseMeasureFonts(); }
  // A minSize of 0 asks for the default smallest size, six tenths of size.
  static std::unique_ptr<Label> Make(const char* text, float size, float minSize, bool wrap, bool bestFit = true) {
    auto l = std::make_unique<Label>();
    l->text = text;
    l->fontSize = size;
    l->minFontSize = minSize;
    l->wrap = wrap;
    l->bestFit = bestFit;
    return l;
  }
};

TEST_F(LabelFit, TheTextTakesTheLargestSizeAtWhichItFitsBetweenItsLargestAndSmallest) {
  const glm::vec2 rect(400, 90);
  struct Case {
    const char* what;
    const char* text;
    float size, minSize;
    bool wrap, bestFit;
    // Which of three outcomes is expected: the full size, a size in between that just fits, or the
    // lower limit although the text still doesn't fit.
    enum { Full, Shrunk, Smallest } want;
  } cases[] = {
      {"short text keeps its size", "Play", 60, 0, false, true, Case::Full},
      {"long line shrinks", "Máquina de gancho", 60, 20, false, true, Case::Shrunk},
      {"no best fit keeps its size", "Máquina de gancho", 60, 20, false, false, Case::Full},
      {"far too long stops at the smallest", "An extraordinarily long sentence for one line", 60, 40, false, true,
       Case::Smallest},
  };
  for (const Case& c : cases) {
    auto lp = Make(c.text, c.size, c.minSize, c.wrap, c.bestFit);
    Label& l = *lp;
    float got = l.FittedFontSize(rect);
    switch (c.want) {
      case Case::Full:
        EXPECT_EQ(got, c.size) << c.what;
        break;
      case Case::Shrunk:
        EXPECT_LT(got, c.size) << c.what;
        EXPECT_GE(got, l.SmallestFontSize()) << c.what;
        EXPECT_TRUE(l.FitsAt(got, rect)) << c.what;
        // Fitting alone isn't enough, since a far too small size fits as well; one unit more must
        // already be too large.
        EXPECT_FALSE(l.FitsAt(got + 1, rect)) << c.what << ": the largest size that fits";
        break;
      case Case::Smallest:
        EXPECT_EQ(got, l.SmallestFontSize()) << c.what;
        EXPECT_FALSE(l.FitsAt(got, rect)) << c.what;
        break;
    }
  }
  // Wrapped on two lines the words keep their size; on one line they must shrink.
  EXPECT_EQ(Make("Nochmal spielen", 48, 10, true)->FittedFontSize({300, 120}), 48);
  EXPECT_LT(Make("Nochmal spielen", 48, 10, false)->FittedFontSize({300, 120}), 48);
}

TEST_F(LabelFit, TheSmallestSizeDefaultsToSixTenthsAndNeverExceedsTheLargest) {
  // 50 times 0.6 is 30. Next, a smallest size of 80 is cut to the largest, 50; with best fit off
  // the given 20 is ignored and the result is 50 again.
  EXPECT_FLOAT_EQ(Make("x", 50, 0, true)->SmallestFontSize(), 30);
  EXPECT_FLOAT_EQ(Make("x", 50, 80, true)->SmallestFontSize(), 50);
  EXPECT_FLOAT_EQ(Make("x", 50, 20, true, false)->SmallestFontSize(), 50);
}

TEST_F(LabelFit, ANewTextIsFittedAgain) {
  auto l = Make("Play", 60, 20, false);
  EXPECT_EQ(l->FittedFontSize({400, 90}), 60);
  l->SetText("Jugar otra vez ahora mismo");
  EXPECT_LT(l->FittedFontSize({400, 90}), 60);
  // Back to the first text in the same rectangle: the full 60 must return, so neither the earlier
  // result nor the shrunken size may stick.
  l->SetText("Play");
  EXPECT_EQ(l->FittedFontSize({400, 90}), 60);
}

}  // namespace
}  // namespace jp
