// The About and Error Reporting windows: their texts, their menus, one of
// each, and Done leaving the page beneath as it was.
#include <QAction>
#include <QMenu>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <string>

#include "core/base/app_vars.h"
#include "gui/frame/window_openers.h"
#include "gui/pages/frmAbout.h"
#include "gui/pages/frmErrorReporting.h"
#include "gui/pages/frmFilters.h"
#include "gui/pages/frmKeywords.h"
#include "gui/pages/frmSplash.h"
#include "gui/run/run_page_fixture.h"
#include "gui/support/wizard_test_support.h"

namespace tovalin::test {
namespace {

// The second paragraph of the About text; the expected lblDetails text below is the first
// paragraph, a blank line, then this.
const char* const kSecondParagraph =
    "This is done primarily by use of keyword-embedding technology and beefing up your site through added bulk.";

// Adds nothing to WizardTest, so every test below gets the plain wizard fixture under one suite
// name.
class InfoWindowsTest : public WizardTest {};

TEST_F(InfoWindowsTest, TextsAndTheSupportAddress) {
  auto* page = Open<frmKeywords>();
  page->Menu().optHelp_About->trigger();
  page->Menu().optHelp_ReportingErrors->trigger();
  // Both menu actions fire before one Settle, so the checks below see the two side windows loaded
  // and visible side by side.
  Settle();
  frmAbout* about = frmAbout::Loaded();
  frmErrorReporting* errors = frmErrorReporting::Loaded();
  ASSERT_NE(about, nullptr);
  ASSERT_NE(errors, nullptr);
  EXPECT_TRUE(about->isVisible());
  EXPECT_TRUE(errors->isVisible());
  EXPECT_EQ(about->Label1->text(), "About");
  EXPECT_EQ(about->lblDetails->text(),
            QStringLiteral("Tovalin software is dedicated to producing amazing results for your personal website or "
                           "online business with regards to garnering tremendous attention from (and higher ranking "
                           "through) the world's leading search engines.\n\n") +
                kSecondParagraph);
  // The help panel's About text is worded differently from lblDetails (no parentheses, "and
  // ranking through"), so only that fragment is matched, not the whole text.
  Click(about->hlpTitle);
  EXPECT_EQ(about->textHBHeading->text(), "About");
  EXPECT_TRUE(about->textHBText->text().contains("tremendous attention from and ranking through the world's"));

  // Built from kSupportEmail, so the expected sentence follows that constant wherever it is set.
  const QString sentence = QStringLiteral("To report an error, please send any pertinent information to ") +
                           QString::fromLatin1(kSupportEmail) + ".";
  EXPECT_EQ(errors->Label1->text(), "Reporting Errors");
  EXPECT_EQ(errors->lblDetails->text(), sentence);
  Click(errors->hlpTitle);
  // The panel's heading is "Error Reporting" while the window label reads "Reporting Errors"; only
  // the body text equals lblDetails.
  EXPECT_EQ(errors->textHBHeading->text(), "Error Reporting");
  EXPECT_EQ(errors->textHBText->text(), sentence);
}

// Users quote the version from the start-up picture, About or the help pages:
// all three show the same one.
TEST_F(InfoWindowsTest, SplashAboutAndHelpPagesShowOneVersion) {
  const QString version = QString::fromLatin1(kProgramVersion);
  // The version must be three dot-separated numbers and one capital letter, e.g. "3.12.0B"; the
  // streamed value names the bad constant when it fails.
  EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+\\.\\d+[A-Z]$").match(version).hasMatch()) << kProgramVersion;
  // The splash is built directly and deleted at once, because only its label text is checked.
  auto* splash = new frmSplash(App());
  EXPECT_EQ(splash->Label1->text(), "Version " + version);
  delete splash;
  OpenSideWindow(SideWindow::About, nullptr);
  ASSERT_NE(frmAbout::Loaded(), nullptr);
  EXPECT_EQ(frmAbout::Loaded()->lblVersion->text(), "Version " + version);

  // Also accepts a lower-case letter or none, so a help page showing another version form is still
  // found and then fails the equality check.
  const QRegularExpression anyVersion("\\b\\d+\\.\\d+\\.\\d+[A-Za-z]?\\b");
  for (const char* page : {"index.html", "help/index.html", "contact/index.html"}) {
    SCOPED_TRACE(page);
    // Pages are read from the data folder's help directory; an empty read (missing or unreadable)
    // fails this page only, through ASSERT_FALSE.
    const QString text = QString::fromStdString(ReadFile(std::string(TOVALIN_DATA_DIR) + "/help/" + page));
    ASSERT_FALSE(text.isEmpty());
    int found = 0;
    // The increment runs after each match, so found counts every version string on the page; every
    // one of them must equal the program's version.
    for (auto m = anyVersion.globalMatch(text); m.hasNext(); ++found) EXPECT_EQ(m.next().captured(), version);
    EXPECT_GT(found, 0);
  }
}

TEST_F(InfoWindowsTest, MenusOpenTheOtherWindowAndNeverASecondOne) {
  auto* page = Open<frmKeywords>();
  page->Menu().optHelp_About->trigger();
  Settle();
  frmAbout* about = frmAbout::Loaded();
  ASSERT_NE(about, nullptr);
  // On About the Options and Tools menus and its own About item are disabled, leaving Reporting
  // Errors; the Error Reporting window below mirrors this.
  EXPECT_FALSE(about->Menu().mnuOptions->menuAction()->isEnabled());
  EXPECT_FALSE(about->Menu().mnuTools->menuAction()->isEnabled());
  EXPECT_FALSE(about->Menu().optHelp_About->isEnabled());
  EXPECT_TRUE(about->Menu().optHelp_ReportingErrors->isEnabled());

  about->Menu().optHelp_ReportingErrors->trigger();
  Settle();
  frmErrorReporting* errors = frmErrorReporting::Loaded();
  ASSERT_NE(errors, nullptr);
  EXPECT_FALSE(errors->Menu().mnuOptions->menuAction()->isEnabled());
  EXPECT_FALSE(errors->Menu().mnuTools->menuAction()->isEnabled());
  EXPECT_FALSE(errors->Menu().optHelp_ReportingErrors->isEnabled());
  EXPECT_TRUE(errors->Menu().optHelp_About->isEnabled());

  // About from there, and from the page: the same About window.
  errors->Menu().optHelp_About->trigger();
  // About is triggered again from the page, and Reporting Errors too, so each menu item is asked
  // for a window that is already open.
  page->Menu().optHelp_About->trigger();
  page->Menu().optHelp_ReportingErrors->trigger();
  Settle();
  // One window per name shows the repeated triggers reused the open windows; the pointer check
  // confirms About is the same object.
  EXPECT_EQ(Windows("frmAbout").size(), 1);
  EXPECT_EQ(Windows("frmErrorReporting").size(), 1);
  EXPECT_EQ(frmAbout::Loaded(), about);

  // Exit does nothing on them; closing them asks nothing.
  about->Menu().optFile_Exit->trigger();
  // Exit on both side windows must neither close anything nor ask; only close() below closes Error
  // Reporting.
  errors->Menu().optFile_Exit->trigger();
  errors->close();
  Settle();
  // No question was raised, either by the two Exits or by closing the window.
  EXPECT_TRUE(ui_.questions.empty());
  // close() also unloads the window, so Loaded() has nothing to return.
  EXPECT_EQ(frmErrorReporting::Loaded(), nullptr);
}

TEST_F(InfoWindowsTest, DoneClosesOnlyTheWindowAndLeavesThePageAsItWas) {
  auto* page = Open<frmKeywords>();
  // The page's help panel is opened first, so the checks after Done can show the side window left
  // it open.
  Click(page->hlpTitle);
  ASSERT_TRUE(page->HelpOpen());
  page->Menu().optHelp_About->trigger();
  Settle();
  frmAbout* about = frmAbout::Loaded();
  ASSERT_NE(about, nullptr);
  // Each window has its own panel.
  EXPECT_FALSE(about->HelpOpen());
  Click(about->hlpTitle);
  EXPECT_TRUE(about->HelpOpen());
  // Done closes About while its own help panel is open; the page's panel state must not follow it.
  Click(about->btnDone);
  Settle();
  EXPECT_EQ(frmAbout::Loaded(), nullptr);
  // OnlyWindow returns the single frmKeywords window; equal to page means Done neither replaced
  // nor reopened it.
  EXPECT_EQ(OnlyWindow("frmKeywords"), page);
  EXPECT_TRUE(page->HelpOpen());
  EXPECT_EQ(page->textHBHeading->text(), "Keyword Entry");

  // Opened afresh after Done, with its panel shut.
  page->Menu().optHelp_About->trigger();
  Settle();
  ASSERT_NE(frmAbout::Loaded(), nullptr);
  EXPECT_FALSE(frmAbout::Loaded()->HelpOpen());
  // A freshly opened About has the standard page width, with its help panel shut.
  EXPECT_EQ(frmAbout::Loaded()->width(), AppVars.StdWidth);
}

// Each side window opens wholly on the screen, frame and title bar included,
// also when it cascades from another side window. Run on a real desktop by
// tools/check_on_desktop.sh (a 1280x900 screen, at scale 1 and 1.5).
TEST_F(InfoWindowsTest, SideWindowsOpenWhollyOnTheScreen) {
  auto* page = Open<frmKeywords>();
  // Waits until the page really has a native window on screen, since geometry is only meaningful
  // after exposure.
  ASSERT_TRUE(WaitUntil([page] { return page->windowHandle() && page->windowHandle()->isExposed(); }));
  Settle();
  // The ASSERT inside returns from this lambda only, so a window that never shows fails its check
  // and the test goes on to the next window.
  const auto onScreen = [](QWidget* w) {
    SCOPED_TRACE(w->objectName().toStdString());
    ASSERT_TRUE(WaitUntil([w] { return w->windowHandle() && w->windowHandle()->isExposed(); }));
    // A fixed wait, so the window manager can add its frame before frameGeometry is read.
    QTest::qWait(200);  // the window manager's frame
    // availableGeometry leaves out desktop panels, and frameGeometry includes the title bar, so
    // the check covers the whole decorated window.
    const QRect area = w->screen()->availableGeometry();
    const QRect frame = w->frameGeometry();
    EXPECT_TRUE(area.contains(frame)) << w->objectName().toStdString() << " at " << frame.x() << "," << frame.y() << " "
                                      << frame.width() << "x" << frame.height() << " on " << area.width() << "x"
                                      << area.height();
  };
  page->Menu().optHelp_About->trigger();
  onScreen(frmAbout::Loaded());
  // Error Reporting opens from About rather than from the page: the cascading case.
  frmAbout::Loaded()->Menu().optHelp_ReportingErrors->trigger();
  onScreen(frmErrorReporting::Loaded());
  // Both side windows are unloaded, so Filters opens from the page alone.
  frmErrorReporting::Loaded()->Unload();
  frmAbout::Loaded()->Unload();
  page->Menu().optFileFilters->trigger();
  onScreen(frmFilters::Loaded());
}

}  // namespace
}  // namespace tovalin::test
