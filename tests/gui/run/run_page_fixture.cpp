/*
 * Gives the run page tests a polling wait and a fixture that sets project 0001 up as the wizard
 * leaves it. WaitUntil checks done() before each pass, so a condition that already holds returns
 * true without touching the event loop. It returns false only once more than ms milliseconds have
 * passed. SetUp fills the shared variables and then builds the project and its new-site folders.
 * TearDown clears the run page hooks before the base teardown.
 */
#include "gui/run/run_page_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "core/base/app_vars.h"
#include "gui/run/frmProcess.h"

namespace tovalin::test {

bool WaitUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    // processEvents leaves deleteLater requests pending, so without this a window that removed
    // itself would stay alive and a wait on a QPointer turning null would time out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  return true;
}

void ProjectTest::SetUp() {
  UiTest::SetUp();
  StartUp();
  AppVars.ProjNum = "0001";
  AppVars.ProjectName = "Test Project";
  AppVars.DomainName = "example.com";
  AppVars.ProjectMode = "create";
  AppVars.SiteDir = Site();
  AppVars.KeywordsPerFilename = 2;
  AppVars.TotalKeywords = 3;
  MakeProject({.keywords = StringList{"rates", "mortgage", "refinance"}});
  MakeFolders(NewSite());
}

void ProjectTest::TearDown() {
  SetRunPageHooks({});
  UiTest::TearDown();
}

}  // namespace tovalin::test
