// Twips become pixels: the pages' rectangles, the browser window's layout and
// the progress meter's bar all go through the one conversion.
#include "gui/frame/twips.h"

#include <gtest/gtest.h>

#include "gui/frame/page_controls.h"
#include "gui/run/frmGeneratingReport.h"

namespace tovalin::test {
namespace {

// Whole pixels come out exact, a place between two pixels takes the nearer
// one (a half away from zero), and a place left of or above the origin
// mirrors one right of or below it.
TEST(TwipsTest, APlaceBecomesTheNearestPixel) {
  const struct {
    double twips;
    int pixels;
  } cases[] = {
      {0, 0},   {15, 1},   {9000, 600}, {6525, 435}, {7, 0},     {8, 1},     {22, 1},     {23, 2},
      {7.5, 1}, {-7.5, -1}, {-7, 0},    {-8, -1},    {-369, -25}, {-15, -1}, {60000, 4000},
  };
  for (const auto& c : cases) EXPECT_EQ(TwipsToPixels(c.twips), c.pixels) << c.twips;
  // A page's control: its pixels, and its neighbour that starts where it ends
  // in twips starts where it ends in pixels.
  EXPECT_EQ(Twips(120, 840, 4335, 255), QRect(8, 56, 289, 17));
  EXPECT_EQ(Twips(120, 840, 4335, 255).right() + 1, Twips(4455, 840, 600, 255).left());
}

// The meter's bar moves right a quarter of its width a step, in whole
// pixels, leaves its frame on the right and comes back in from the left.
TEST(TwipsTest, TheMeterBarCrossesItsFrameAndComesBack) {
  using Page = frmGeneratingReport;
  const int frameWidth = TwipsToPixels(Page::kFrameWidth);
  float left = Page::kBarLeft;
  int wraps = 0;
  bool reachedTheRight = false;
  for (int step = 0; step < 200; ++step) {
    const float next = NextMeterLeft(Page::kFrameWidth, left, Page::kBarWidth);
    const int moved = TwipsToPixels(next) - TwipsToPixels(left);
    if (next < left) {
      ++wraps;
      EXPECT_LT(TwipsToPixels(next), 0);
      EXPECT_GE(TwipsToPixels(next), -TwipsToPixels(Page::kBarWidth));
    } else {
      EXPECT_TRUE(moved == 10 || moved == 11) << moved;
    }
    reachedTheRight = reachedTheRight || TwipsToPixels(left) >= frameWidth - 2;
    left = next;
  }
  EXPECT_TRUE(reachedTheRight);
  EXPECT_GE(wraps, 2);
}

}  // namespace
}  // namespace tovalin::test
