// The one twips-to-pixels conversion gives every window the pixels it had
// under the rules it replaced: the pages' rectangles (whole pixels, always
// multiples of 15 twips), the browser window's layout (non-negative, rounded
// half up) and the progress meter's bar (fractional twips, rounded).
#include "gui/frame/twips.h"

#include <gtest/gtest.h>

#include <cmath>

#include "gui/frame/page_controls.h"
#include "gui/run/frmGeneratingReport.h"

namespace tovalin::test {
namespace {

TEST(TwipsTest, EveryWindowKeepsItsPixels) {
  for (int pixels = 0; pixels <= 2000; ++pixels) {
    ASSERT_EQ(TwipsToPixels(pixels * 15), pixels);
    ASSERT_EQ(TwipsToPixels(-pixels * 15), -pixels);
  }
  EXPECT_EQ(Twips(120, 840, 4335, 255), QRect(8, 56, 289, 17));

  // The browser window lays out any twips its size gives.
  for (int twips = 0; twips <= 60000; ++twips) ASSERT_EQ(TwipsToPixels(twips), (twips + 7) / 15) << twips;

  // The meter's bar, over more steps than it takes to cross the frame twice.
  using Page = frmGeneratingReport;
  auto meter = [](float twips) { return static_cast<int>(std::lround(twips / 15.0f)); };
  for (float place : {Page::kFrameLeft, Page::kFrameTop, Page::kFrameWidth, Page::kFrameHeight, Page::kBarLeft,
                      Page::kBarTop, Page::kBarWidth, Page::kBarHeight})
    EXPECT_EQ(TwipsToPixels(place), meter(place)) << place;
  float left = Page::kBarLeft;
  for (int step = 0; step < 200; ++step) {
    ASSERT_EQ(TwipsToPixels(left), meter(left)) << left;
    left = NextMeterLeft(Page::kFrameWidth, left, Page::kBarWidth);
  }
  EXPECT_EQ(TwipsToPixels(7.5), 1);
  EXPECT_EQ(TwipsToPixels(-7.5), -1);
  EXPECT_EQ(TwipsToPixels(-369), -25);
}

}  // namespace
}  // namespace tovalin::test
