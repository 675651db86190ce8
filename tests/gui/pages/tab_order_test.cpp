// Tab on every page and side window follows the reading order of its
// controls: top to bottom, a column before the one right of it, and each help
// icon right after the control it explains. A hidden control is passed by.
#include <QTest>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "core/base/app_vars.h"
#include "core/run/run_counters.h"
#include "gui/pages/frmAbout.h"
#include "gui/pages/frmConfirm.h"
#include "gui/pages/frmCorvane.h"
#include "gui/pages/frmCreate.h"
#include "gui/pages/frmDirectory.h"
#include "gui/pages/frmDoItAlready.h"
#include "gui/pages/frmErrorReporting.h"
#include "gui/pages/frmFilters.h"
#include "gui/pages/frmKeywords.h"
#include "gui/pages/frmKeywordsHowMany.h"
#include "gui/pages/frmLoad.h"
#include "gui/pages/frmLoadCreate.h"
#include "gui/pages/frmMenu.h"
#include "gui/pages/frmWelcome.h"
#include "gui/run/frmGeneratingReport.h"
#include "gui/run/frmProcess.h"
#include "gui/run/run_page_fixture.h"
#include "gui/support/wizard_test_support.h"

namespace tovalin::test {
namespace {

// Fixture for the tab-order cases; it adds only a teardown that clears the run-page hooks.
class TabOrderTest : public WizardTest {
 protected:
  // Clears the hooks that RunPage installs before the base teardown runs, so the endless run
  // cannot be picked up by a later test's run page.
  void TearDown() override {
    SetRunPageHooks({});
    WizardTest::TearDown();
  }
};

// Set from inside the run and polled by RunPage; it is atomic so the setter and the poller may be
// on different threads.
std::atomic<bool> g_runStarted{false};

// A run that goes on until it is cancelled.
void EndlessRun(RunControls& controls) {
  // Raised before the loop, so RunPage's wait ends as soon as the run is live rather than when it
  // finishes.
  g_runStarted = true;
  while (!controls.CheckCancel()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Opens the run page on a run that never ends by itself: the first hook loops until cancelled, the
// second returns true. The page stays in its running state until the test loop calls Cancel.
WizardPage* RunPage(bool paused) {
  g_runStarted = false;
  SetRunPageHooks({EndlessRun, [](ReportProgress&, RunControls&) { return true; }});
  auto* page = new frmProcess;
  page->show();
  // Waits up to 5000 ms for the run to start, so the page's buttons are in their running state
  // before focus is checked or Pause is clicked.
  WaitUntil([] { return g_runStarted.load(); }, 5000);
  if (paused) page->btnPause_Click();
  return page;
}

// One window to check: its label for the trace, how to open it, and its expected tab stops.
struct OrderCase {
  const char* window;
  std::function<WizardPage*()> open;
  // Object names, from the first stop round to the last.
  QStringList order;
};

TEST_F(TabOrderTest, TabFollowsTheReadingOrderOfEveryWindow) {
  // Shows a new page and hands it back, so each case's opener stays a single expression.
  const auto shown = [](WizardPage* w) {
    w->show();
    return w;
  };
  // Side windows are opened through their static ShowWindow with no owner, then fetched back
  // through Loaded(), since the opener must return the page.
  const auto side = [](auto show, auto loaded) {
    return [show, loaded]() -> WizardPage* {
      show(nullptr);
      return loaded();
    };
  };
  const OrderCase cases[] = {
      {"Welcome", [&] { return shown(new frmWelcome); }, {"hlpWelcome", "chkHideWelcome", "btnNext"}},
      {"Main Menu",
       [&] { return shown(new frmMenu); },
       {"btnTovalin", "hlpTovalin", "btnFAQ", "hlpFAQ", "btnContact", "hlpContact"}},
      {"Load or Create",
       [&] { return shown(new frmLoadCreate); },
       {"btnCreate", "hlpCreate", "btnLoad", "hlpLoad", "btnBack"}},
      {"Create",
       [&] { return shown(new frmCreate); },
       {"txtProjName", "hlpProjName", "txtDomainName", "hlpDomainName", "btnBack", "btnNext"}},
      // The panel's Close joins the round while the panel is open.
      {"Create, help panel open",
       [&] {
         // Clicking the domain help opens the help panel, which adds btnCloseHelp as the last
         // stop.
         auto* page = new frmCreate;
         page->show();
         page->hlpDomainName_Click();
         return page;
       },
       {"txtProjName", "hlpProjName", "txtDomainName", "hlpDomainName", "btnBack", "btnNext", "btnCloseHelp"}},
      {"Load", [&] { return shown(new frmLoad); }, {"lstProjNames", "hlpList", "btnBack", "btnNext"}},
      {"Site folder",
       [&] { return shown(new frmDirectory); },
       {"Drive1", "Dir1", "hlpTitle", "txtDomainName", "hlpDomain", "btnBack", "btnNext"}},
      // The left column (typing, loading), then the list and what acts on it.
      {"Keywords",
       [&] { return shown(new frmKeywords); },
       {"Text1", "btn_AddKeyword", "btn_hlpAddKeyword", "btnLoadKeywords", "hlpLoadKeywordFile", "hlpTitle",
        "lstKeywords", "btnKeywordRemove", "hlpKeywordRemove", "btnKeywordClear", "hlpClearAllKeywords", "btnBack",
        "btnNext"}},
      {"Keywords per file name",
       [&] { return shown(new frmKeywordsHowMany); },
       {"txtKeywordsPerFilename", "hlpTitle", "btnBack", "btnNext"}},
      {"Corvane", [&] { return shown(new frmCorvane); }, {"chkUsingCorvane", "hlpTitle", "btnBack", "btnNext"}},
      {"Confirm", [&] { return shown(new frmConfirm); }, {"lstKeywords", "btnBack", "btnExpand"}},
      {"Go Ahead", [&] { return shown(new frmDoItAlready); }, {"btnDoItAlready", "btnBack"}},
      {"Filters",
       side(&frmFilters::ShowWindow, [] { return static_cast<WizardPage*>(frmFilters::Loaded()); }),
       {"Text1", "btnAddFilter", "hlpAddFilter", "List1", "btnRemoveFilter", "hlpRemoveFilter", "btnClearList",
        "hlpClearList", "btnResetList", "hlpResetList", "btnDone"}},
      {"About",
       side(&frmAbout::ShowWindow, [] { return static_cast<WizardPage*>(frmAbout::Loaded()); }),
       {"hlpTitle", "btnDone"}},
      {"Reporting Errors",
       side(&frmErrorReporting::ShowWindow, [] { return static_cast<WizardPage*>(frmErrorReporting::Loaded()); }),
       {"hlpTitle", "btnDone"}},
      // The counters' help in their two columns, then the run's buttons: Resume
      // where Pause was, never a jump back to the counters.
      {"Run page",
       [] { return RunPage(false); },
       {"hlpFilesProcessed", "hlpPagesAdded", "hlpKeywordsAdded", "Image1", "hlpLinksInternal", "hlpLinksExternal",
        "hlpLinksBroken", "Image2", "btnPause", "btnCancel"}},
      {"Run page, paused",
       [] { return RunPage(true); },
       {"hlpFilesProcessed", "hlpPagesAdded", "hlpKeywordsAdded", "Image1", "hlpLinksInternal", "hlpLinksExternal",
        "hlpLinksBroken", "Image2", "btnResume", "btnCancel"}},
      {"Generating Report",
       [&] { return shown(new frmGeneratingReport); },
       {"hlpLinksExt", "hlpLinksBrk", "hlpMedia", "hlpStatGen", "hlpRouteNav"}},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.window);
    // Each case starts from a new project with the keywords "rates" and "mortgage", so the keyword
    // lists have entries.
    MakeProject({.keywords = StringList{"rates", "mortgage"}});
    WizardPage* w = c.open();
    ASSERT_NE(w, nullptr);
    Settle();
    // The first expected stop is looked up by object name; a missing name fails the case here
    // rather than in the comparison.
    QWidget* first = w->findChild<QWidget*>(c.order.front());
    ASSERT_NE(first, nullptr);
    first->setFocus(Qt::TabFocusReason);
    QStringList round;
    // Records one more focus than there are stops. With three stops, four names are taken, and the
    // fourth must equal the first, which shows the chain wraps around.
    for (int i = 0; i <= c.order.size(); ++i) {
      QWidget* f = w->focusWidget();
      ASSERT_NE(f, nullptr);
      round << f->objectName();
      // The key goes to the widget that holds focus, as a real Tab press would.
      QTest::keyClick(f, Qt::Key_Tab);
    }
    // Once round, back at the first stop.
    EXPECT_EQ(round.join(" > ").toStdString(), (c.order + QStringList{c.order.front()}).join(" > ").toStdString());
    // Shift+Tab from the first stop must wrap back to the last.
    first->setFocus(Qt::TabFocusReason);
    QTest::keyClick(first, Qt::Key_Backtab);
    EXPECT_EQ(w->focusWidget()->objectName(), c.order.back()) << "Shift+Tab goes the other way";

    // Cancels the endless run so EndlessRun's loop ends before its page is unloaded.
    if (auto* run = qobject_cast<frmProcess*>(w)) run->Controls().Cancel();
    // Every top-level wizard page is unloaded, side windows included, so the next case opens with
    // no windows left over.
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<WizardPage*>(top)) p->Unload();
    Settle();
  }
}

}  // namespace
}  // namespace tovalin::test
