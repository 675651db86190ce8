// The browser windows' engine: as root the program's own start-up lets it run,
// and when it fails the user is told why.
#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "core/base/app_vars.h"
#include "gui/browser/frmReport.h"
#include "gui/run/run_page_fixture.h"

namespace tovalin::test {
namespace {

class BrowserEngineTest : public ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    WriteFile(Store() + "report.html", "<html><head><title>Summary Report</title></head><body>s</body></html>\r\n");
  }
};

// Run by the next test in a process of its own, started as the program is:
// the report window opens and shows its page.
TEST_F(BrowserEngineTest, DISABLED_ReportWindowOpensInAFreshProcess) {
  auto* w = new frmReport();
  w->show();
  ASSERT_TRUE(WaitUntil([&] { return w->FinalReportBrowser->Title() == "Summary Report"; }, 60000));
  EXPECT_TRUE(ui_.messages.empty());
}

// Only a process whose effective user id is 0 can meet the engine's refusal to run as root, so any
// other user skips this test.
TEST(BrowserEngineStartTest, TheReportWindowOpensAsRootWithoutTheSandboxSwitch) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root meets the engine's refusal";
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Both variables are dropped so the child cannot get past the sandbox through the inherited
  // environment; only the program's own start-up is left to let the engine run.
  for (const char* name : {"QTWEBENGINE_DISABLE_SANDBOX", "QTWEBENGINE_CHROMIUM_FLAGS"}) env.remove(name);
  // Offscreen, where no display is available.
  if (!env.contains("DISPLAY") && !env.contains("WAYLAND_DISPLAY")) env.insert("QT_QPA_PLATFORM", "offscreen");
  QProcess child;
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  // Starts this same test binary with only the disabled test selected, so the report window opens
  // in a fresh process started the way the program is.
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_also_run_disabled_tests", "--gtest_filter=BrowserEngineTest.DISABLED_ReportWindowOpensInAFreshProcess"});
  ASSERT_TRUE(child.waitForFinished(120000));
  const QString output = QString::fromLocal8Bit(child.readAll());
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  // Exit code 0 alone would also pass if the filter matched no test, so the output must show
  // exactly one test passed.
  EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

TEST_F(BrowserEngineTest, AnEngineProcessThatEndsAbnormallyIsReportedWithItsCause) {
  auto* w = new frmReport();
  w->show();
  ASSERT_TRUE(WaitUntil([&] { return w->FinalReportBrowser->Title() == "Summary Report"; }));
  QWebEnginePage* page = w->FinalReportBrowser->View()->page();
  struct Case {
    QWebEnginePage::RenderProcessTerminationStatus status;
    const char* cause;  // nullptr: nothing to say
  };
  // Each case passes exit status 11; the normal ending expects no message at all.
  const Case cases[] = {
      {QWebEnginePage::NormalTerminationStatus, nullptr},
      {QWebEnginePage::CrashedTerminationStatus, "crashed (exit status 11)"},
      {QWebEnginePage::KilledTerminationStatus, "was killed"},
      {QWebEnginePage::AbnormalTerminationStatus, "ended with exit status 11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    ui_.messages.clear();
    // Emitting the page's signal directly stands for the engine process ending, without killing
    // any real process.
    emit page->renderProcessTerminated(c.status, 11);
    if (!c.cause) {
      EXPECT_TRUE(ui_.messages.empty());
      continue;
    }
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_NE(ui_.messages[0].text.find(c.cause), std::string::npos) << ui_.messages[0].text;
    // Besides the cause, the message must name the page the window was showing.
    EXPECT_NE(ui_.messages[0].text.find(Store() + "report.html"), std::string::npos) << ui_.messages[0].text;
  }
}

}  // namespace
}  // namespace tovalin::test
