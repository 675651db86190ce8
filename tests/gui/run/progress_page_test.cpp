// The report step's progress page: its stage rows, its help topics and the
// sliding meter.

#include "gui/run/frmGeneratingReport.h"
#include "gui/run/run_page_fixture.h"

namespace tovalin::test {
namespace {

using ProgressPageTest = ProjectTest;

// The constructor alone is expected to show the page and start its 100 ms timer, so no show() call
// is made here.
TEST_F(ProgressPageTest, LoadsWithFivePendingStagesAndAMovingMeter) {
  auto* page = new frmGeneratingReport();
  EXPECT_TRUE(page->isVisible());
  EXPECT_TRUE(page->Timer1->isActive());
  EXPECT_EQ(page->Timer1->interval(), 100);
  EXPECT_EQ(page->Label1->text(), "Generating Report");
  EXPECT_EQ(page->Label2->text(), "Finalizing process and generating report");
  const char* captions[5] = {"External Links Report", "Broken Links Report", "Media Report", "Statistics Generation",
                             "Routing Navigation"};
  for (int i = 0; i < 5; ++i) {
    // The chkbox array is zero-based while the picture names count from 01, so row i=0 expects
    // chkbox01.jpg and i=4 expects chkbox05.jpg.
    EXPECT_TRUE(page->chkbox[i]->PictureFile().endsWith(QString("chkbox0%1.jpg").arg(i + 1))) << i;
    EXPECT_TRUE(page->chkbox[i]->HasPicture()) << i;
    EXPECT_EQ(page->caption[i]->text(), captions[i]);
    EXPECT_TRUE(page->hlp[i]->PictureFile().endsWith("btnHelp.jpg"));
  }
  EXPECT_EQ(page->lblDesc->text(),
            "Please be patient.\r\nIf there is a large number of external and/or broken links, the report will "
            "take a little extra time to finish.");

  // Marks turn to done one by one; the others stay pending.
  page->MarkDone(ReportStage::MediaReport);
  // Media Report is the third stage, so only that mark turns to done, while the fourth,
  // Statistics, keeps chkbox04.jpg.
  EXPECT_TRUE(page->chkboxMediaReport->PictureFile().endsWith("chkboxDone.jpg"));
  EXPECT_TRUE(page->chkboxStatGen->PictureFile().endsWith("chkbox04.jpg"));

  // The page's own timer moves the bar.
  const float start = page->Shape1Left();
  // The test waits for any change rather than a set position, since the number of timer ticks
  // before the check is not fixed.
  ASSERT_TRUE(WaitUntil([&] { return page->Shape1Left() != start; }, 5000));
}

TEST_F(ProgressPageTest, MeterSteps) {
  struct Case {
    float left, next;
  };
  const float frame = frmGeneratingReport::kFrameWidth, bar = frmGeneratingReport::kBarWidth;
  // From the cases, a step adds a quarter of the bar (183.75 - 30 = 153.75, so a bar of 615). A
  // left at or past the frame less 25 wraps to -0.6 × 615 = -369, and -369 + 153.75 = -215.25.
  const Case cases[] = {
      {30, 183.75f},     // a quarter of the bar to the right
      {6349, 6502.75f},  // still short of the frame less 25
      {6350, -369},      // exactly the frame less 25: back to the left, 60% hidden
      {6400, -369},     {-369, -215.25f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(NextMeterLeft(frame, c.left, bar), c.next) << c.left;

  auto* page = new frmGeneratingReport();
  // Stopping the timer keeps a tick from moving the bar between setting it and checking what
  // ShowMeter made of it.
  page->Timer1->stop();
  page->SetShape1Left(6350);
  page->ShowMeter();
  EXPECT_FLOAT_EQ(page->Shape1Left(), -369);
  EXPECT_EQ(page->Shape1->x(), -25);  // clipped by the frame
}

TEST_F(ProgressPageTest, OnceTheReportIsFinishedTheTimerMakesOneMoreStep) {
  auto* page = new frmGeneratingReport();
  page->SetReportFinished(true);
  const float before = page->Shape1Left();
  // Calling the tick handler directly avoids waiting on the timer: one quarter step, and then the
  // timer is stopped.
  page->Timer1_Timer();
  EXPECT_FLOAT_EQ(page->Shape1Left(), before + frmGeneratingReport::kBarWidth / 4);
  EXPECT_FALSE(page->Timer1->isActive());
}

TEST_F(ProgressPageTest, HelpTopicsShowTheirTextsAsTheyStand) {
  auto* page = new frmGeneratingReport();
  struct Topic {
    int row;
    const char* heading;
    const char* start;
  };
  const Topic topics[] = {
      {1, "External Links", "Any external links will take your visitor away from your site"},
      {2, "Broken Links", "Broken links are ones that can't find the target location"},
      {3, "Media Report", "Tovalin is compiling some basic details"},
      {4, "Statistics", "This software will report to you a broad range"},
      {5, "Route Navigation", "This final step insures that your site's images"},
  };
  for (const Topic& t : topics) {
    // Help rows count from 1 here, unlike the zero-based chkbox array above.
    page->hlp_Click(t.row);
    EXPECT_EQ(page->textHBHeading->text(), t.heading);
    EXPECT_TRUE(page->textHBText->text().startsWith(t.start)) << t.row;
  }
  // Row 1 is opened again to check its text past the opening words.
  page->hlp_Click(1);
  EXPECT_TRUE(page->textHBText->text().contains("bad idea.  From search engines'"));
  page->btnCloseHelp_Click();
}

}  // namespace
}  // namespace tovalin::test
