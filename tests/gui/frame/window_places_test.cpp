// Where windows open: a side window beside the page rather than on it, a page
// that follows another where the user left the last one, and the report's
// progress page where the run page stood.
#include <QPointer>
#include <QScreen>
#include <atomic>
#include <chrono>
#include <thread>

#include "core/base/app_vars.h"
#include "gui/frame/window_openers.h"
#include "gui/pages/frmConfirm.h"
#include "gui/pages/frmCorvane.h"
#include "gui/pages/frmDoItAlready.h"
#include "gui/run/frmGeneratingReport.h"
#include "gui/run/frmProcess.h"
#include "gui/run/run_page_fixture.h"
#include "gui/support/wizard_test_support.h"

namespace tovalin::test {
namespace {

struct BesideCase {
  const char* what;
  QRect page;
  QSize side;
  QRect area;
  QPoint pageAfter;
  QPoint sideAt;
};

TEST(PlaceSideBySideTest, BesideThePageAndOnItsScreen) {
  const QRect screen(0, 0, 1280, 900);
  const QRect second(1280, 0, 1024, 768);  // a screen right of the first
  const BesideCase cases[] = {
      {"room on the right", {20, 100, 610, 480}, {610, 480}, screen, {20, 100}, {638, 100}},
      {"room on the left only", {650, 100, 610, 480}, {610, 480}, screen, {650, 100}, {32, 100}},
      // Centred: neither side has room; the page moves left just enough.
      {"room for both once the page moves", {335, 210, 610, 480}, {610, 480}, screen, {52, 210}, {670, 210}},
      {"more room on the left", {600, 210, 610, 480}, {610, 480}, {0, 0, 1240, 900}, {618, 210}, {0, 210}},
      {"on the second screen", {1300, 50, 400, 300}, {400, 300}, second, {1300, 50}, {1708, 50}},
      // Too narrow for both: as little of the page covered as the screen allows.
      {"too narrow", {100, 60, 610, 480}, {610, 480}, {0, 0, 1024, 768}, {100, 60}, {414, 60}},
      {"too narrow, page on the right", {400, 60, 610, 480}, {610, 480}, {0, 0, 1024, 768}, {400, 60}, {0, 60}},
      // A page low on the screen: the side window stays wholly on it.
      {"low page", {20, 700, 400, 300}, {400, 300}, screen, {20, 700}, {428, 600}},
  };
  for (const BesideCase& c : cases) {
    SCOPED_TRACE(c.what);
    const SidePlaces places = PlaceSideBySide(c.page, c.side, c.area);
    EXPECT_EQ(places.page, c.pageAfter);
    EXPECT_EQ(places.side, c.sideAt);
    const QRect page(places.page, c.page.size());
    const QRect side(places.side, c.side);
    EXPECT_TRUE(c.area.contains(side));
    EXPECT_TRUE(c.area.contains(page) || !c.area.contains(c.page));
    if (c.page.width() + c.side.width() < c.area.width()) {
      EXPECT_FALSE(page.intersects(side));
    }
  }
}

TEST(PlaceHelpPanelTest, BesideThePageWhereThereIsRoomElseOverIt) {
  const QRect screen(0, 0, 1280, 800);
  // At scale 2 the same screen holds 640 of the window's pixels.
  const QRect scaled(0, 0, 640, 400);
  const QRect second(1280, 0, 1024, 768);
  struct Case {
    const char* what;
    QRect frame;
    QRect area;
    int shift;
    bool over;
  };
  const Case cases[] = {
      {"far from the edge: not moved", {341, 150, 602, 460}, screen, 0, false},
      {"at the right edge", {678, 150, 602, 460}, screen, 160, false},
      {"a little room on the right", {638, 150, 602, 460}, screen, 120, false},
      {"at the left edge", {0, 150, 602, 460}, screen, 0, false},
      {"partly off the right edge, room on the left", {900, 150, 602, 460}, screen, 382, false},
      {"on the second screen", {1500, 50, 602, 460}, second, 0, false},
      {"at the second screen's right edge", {1702, 50, 602, 460}, second, 160, false},
      // Too narrow for page and panel: the panel lies over the page, which
      // moves only to bring its own right edge on.
      {"scale 2: over the page", {19, 0, 602, 460}, scaled, 0, true},
      {"scale 2, page partly off the right edge", {100, 0, 602, 460}, scaled, 62, true},
      {"exactly wide enough", {0, 0, 602, 460}, {0, 0, 762, 600}, 0, false},
      {"one pixel short", {0, 0, 602, 460}, {0, 0, 761, 600}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HelpPlace place = PlaceHelpPanel(c.frame, WizardPage::kHelpWidth, c.area);
    EXPECT_EQ(place.shift, c.shift);
    EXPECT_EQ(place.overPage, c.over);
    const QRect open(c.frame.topLeft() - QPoint(place.shift, 0),
                     c.frame.size() + QSize(place.overPage ? 0 : WizardPage::kHelpWidth, 0));
    EXPECT_GE(open.left(), c.area.left());
    EXPECT_LE(open.right(), c.area.right());
  }
}

class WindowPlacesTest : public WizardTest {
 protected:
  void TearDown() override {
    SetRunPageHooks({});
    WizardTest::TearDown();
  }
};

// Next, Back and the large button open the next page where the last one was
// left, not back in the middle of the screen.
TEST_F(WindowPlacesTest, APageOpensWhereTheLastOneWasLeft) {
  MakeProject({.keywords = StringList{"rates"}});
  auto* corvane = Open<frmCorvane>();
  Settle();
  const QPoint moved = corvane->pos() + QPoint(-57, 31);
  corvane->move(moved);
  Click(corvane->btnNext);
  auto* confirm = Shown<frmConfirm>("frmConfirm");
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(confirm->pos(), moved);
  Click(confirm->btnBack);
  auto* back = Shown<frmCorvane>("frmCorvane");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->pos(), moved);
}

// The help panel widens the window to the right; near the right edge of the
// screen it moves the window left as far as the screen needs, so that the
// window stays on the screen. Closing the panel puts the window back where it
// stood.
TEST_F(WindowPlacesTest, TheHelpPanelStaysOnTheScreen) {
  MakeProject({.keywords = StringList{"rates"}});
  auto* page = Open<frmCorvane>();
  Settle();
  const QRect area = page->screen()->availableGeometry();
  const int frameWidth = page->frameGeometry().width();
  struct Case {
    const char* what;
    int x;
    int shift;  // how far opening the panel moves the window left
  };
  const Case cases[] = {
      {"room on the right", area.left() + 20, 0},
      {"at the right edge", area.right() + 1 - frameWidth, WizardPage::kHelpWidth},
      {"a little room on the right", area.right() + 1 - frameWidth - 40, WizardPage::kHelpWidth - 40},
      {"at the left edge", area.left(), 0},
      {"near the left edge", area.left() + 30, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QPoint at(c.x, page->y());
    page->move(at);
    Settle();
    Click(page->hlpTitle);
    ASSERT_TRUE(page->HelpOpen());
    EXPECT_EQ(page->pos(), at - QPoint(c.shift, 0));
    EXPECT_TRUE(area.contains(page->frameGeometry()));
    page->btnCloseHelp_Click();
    EXPECT_FALSE(page->HelpOpen());
    EXPECT_EQ(page->pos(), at);
  }
}

std::atomic<bool> g_walking{false};
std::atomic<bool> g_reportMayEnd{false};

// After a Cancel, the report's progress page opens where the user moved the
// run page.
TEST_F(WindowPlacesTest, TheProgressPageOpensWhereTheRunPageStands) {
  g_walking = false;
  g_reportMayEnd = false;
  SetRunPageHooks({[](RunControls& controls) {
                     g_walking = true;
                     while (!controls.CheckCancel()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                   },
                   [](ReportProgress& progress, RunControls&) {
                     progress.Started();
                     while (!g_reportMayEnd) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                     progress.Finished();
                     return true;
                   }});
  auto* goAhead = Open<frmDoItAlready>();
  Settle();
  const QPoint moved = goAhead->pos() + QPoint(40, -20);
  goAhead->move(moved);
  Click(goAhead->btnDoItAlready);
  QPointer<frmProcess> run = Shown<frmProcess>("frmProcess");
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->pos(), moved);
  ASSERT_TRUE(WaitUntil([] { return g_walking.load(); }, 5000));

  const QPoint movedAgain = run->pos() + QPoint(-90, 45);
  run->move(movedAgain);
  run->Controls().Cancel();
  ASSERT_TRUE(WaitUntil([&] { return run && run->ProgressPage(); }, 5000));
  EXPECT_EQ(run->ProgressPage()->pos(), movedAgain);
  g_reportMayEnd = true;
  ASSERT_TRUE(WaitUntil([] { return !Windows("frmReport").isEmpty(); }, 5000));
}

}  // namespace
}  // namespace tovalin::test
