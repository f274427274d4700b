#include "platform/render/desktop_window.h"

#include <gtest/gtest.h>

using namespace jp;

// The largest portrait window of the game's aspect inside the usable area, frame included, centred.
TEST(WindowFit, TheLargestPortraitOfTheGameAspectFitsTheUsableAreaWithItsFrame) {
  struct Case {
    DesktopRect usable;
    FrameInsets frame;
    DesktopRect want;
  } cases[] = {
      {{0, 0, 1920, 1080}, {}, {711, 0, 498, 1080}},
      {{0, 0, 1366, 768}, {}, {506, 0, 354, 768}},
      {{0, 0, 800, 600}, {}, {261, 0, 277, 600}},
      // A panel at the top and a title bar: the frame's top sits on the work area's top.
      {{0, 27, 1920, 1053}, {37, 1, 1, 1}, {726, 64, 468, 1015}},
      // A narrow, tall area limits by width.
      {{100, 50, 300, 2000}, {}, {100, 725, 300, 649}},
  };
  for (auto& c : cases) {
    DesktopRect got = FitPortrait(c.usable, c.frame);
    EXPECT_EQ(got.x, c.want.x) << c.usable.w << "x" << c.usable.h;
    EXPECT_EQ(got.y, c.want.y) << c.usable.w << "x" << c.usable.h;
    EXPECT_EQ(got.w, c.want.w) << c.usable.w << "x" << c.usable.h;
    EXPECT_EQ(got.h, c.want.h) << c.usable.w << "x" << c.usable.h;
    DesktopRect outer{got.x - c.frame.left, got.y - c.frame.top, got.w + c.frame.left + c.frame.right,
                      got.h + c.frame.top + c.frame.bottom};
    EXPECT_TRUE(c.usable.Contains(outer));
  }
}
