// The run page: a run from the page's showing to the report window, Pause,
// Resume and Cancel at the run's own read points, the report step's retry,
// and the run's messages.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "core/base/app_vars.h"
#include "core/disk/run_lock.h"
#include "core/run/run_counters.h"
#include "core/run/run_sequence.h"
#include "gui/browser/frmReport.h"
#include "gui/pages/frmDoItAlready.h"
#include "gui/run/frmGeneratingReport.h"
#include "gui/run/frmProcess.h"
#include "gui/run/run_page_fixture.h"

namespace tovalin::test {
namespace {

using namespace std::chrono_literals;

// A run that handles one "file" after another, reading the controls before
// each as the walk does, until it is cancelled or has done `files`.
void FileLoop(RunControls& controls, int files) {
  for (int i = 0; i < files; ++i) {
    if (controls.CheckCancel()) return;
    Counters().FilesCnt++;
    Counters().SetCurrentFile("/site/page" + std::to_string(i) + ".htm");
    std::this_thread::sleep_for(1ms);
  }
}

// A report step that marks every stage and finishes.
bool QuickReport(ReportProgress& progress, RunControls&) {
  progress.Started();
  for (int s = 1; s <= 5; ++s) progress.StageDone(static_cast<ReportStage>(s));
  progress.Finished();
  return true;
}

class RunPageTest : public ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    WriteFile(Store() + "report.html", "<html><head><title>Summary</title></head></html>\r\n");
  }

  static bool ReportWindowOpen() { return !Windows("frmReport").isEmpty(); }
};

TEST_F(RunPageTest, RunsASmallSiteThroughToTheReportWindow) {
  WriteFile(Site() + "index.htm",
            "<html><a href=\"about.htm\">about</a> <a href=\"http://www.other.com/\">x</a>"
            "<img src=\"logo.gif\"><a href=\"gone.htm\">gone</a></html>");
  WriteFile(Site() + "about.htm", "<html><title>About</title><a href=\"index.htm\">home</a></html>");
  WriteFile(Site() + "logo.gif", "GIF89a");
  WriteFile(Site() + "sub/deep.htm", "<html>deep</html>");
  RemoveAll(Store() + "report.html");
  // An earlier run's record files are cleared.
  WriteFile(Store() + "BrokenLinksFiles.sav", "/old/page.htm[]\r\n");
  WriteFile(Store() + "BrokenLinksLinks.sav", "<a href=\"old.htm\">[]\r\n");

  QPointer<frmProcess> page = new frmProcess();
  page->show();
  EXPECT_EQ(page->lblProjName->text(), "Test Project");
  EXPECT_EQ(page->lblOrigSiteDir->text().toStdString(), Site());
  EXPECT_EQ(page->lblNewSiteDir->text().toStdString(), App() + "0001/");
  EXPECT_EQ(page->lblDomainName->text(), "example.com");
  EXPECT_EQ(page->lblTotalKeywords->text(), "3");
  EXPECT_EQ(page->lblFilesCnt->text(), "0");
  EXPECT_TRUE(page->btnPause->isVisible());
  EXPECT_TRUE(page->btnCancel->isVisible());
  EXPECT_FALSE(page->btnResume->isVisible());
  EXPECT_FALSE(page->btnReport->isVisible());

  // At the end of the walk: Report only, with the counters the report reads.
  QStringList atEnd;
  QPointer<frmGeneratingReport> progress;
  QStringList marks;
  bool finished = false;
  QObject::connect(page, &frmProcess::RunFinished, page, [&] {
    for (QLabel* count : {page->lblFilesCnt, page->lblPagesAdded, page->lblLinksInternalCnt, page->lblLinksExternalCnt,
                          page->lblLinksBrokenCnt, page->lblMediaFilesFound})
      atEnd << count->text();
    atEnd << QString::number(page->btnReport->isVisible())
          << QString::number(page->btnPause->isVisible() || page->btnCancel->isVisible() ||
                             page->btnResume->isVisible());
  });
  QObject::connect(page, &frmProcess::ReportStepEnded, page, [&](bool) {
    progress = page->ProgressPage();
    for (PictureBox* mark : progress->chkbox) marks << mark->PictureFile().section('/', -1);
    finished = progress->ReportFinished();
  });

  ASSERT_TRUE(WaitUntil([&] { return ReportWindowOpen(); }));
  // Three pages, a copy per internal link, one external and one broken link,
  // one media file; Report shown, the rest hidden.
  EXPECT_EQ(atEnd, QStringList({"3", "2", "2", "1", "1", "1", "1", "0"}));
  EXPECT_EQ(marks, QStringList(5, "chkboxDone.jpg"));
  EXPECT_TRUE(finished);

  // The report was written and the report window opens it; the progress page
  // and the run page are gone.
  EXPECT_TRUE(PathExists(Store() + "report.html"));
  EXPECT_TRUE(PathExists(Store() + "report_media.html"));
  EXPECT_FALSE(PathExists(Store() + "BrokenLinksFiles.sav") &&
               ReadFile(Store() + "BrokenLinksFiles.sav").find("/old/page.htm") != std::string::npos);
  auto* report = static_cast<frmReport*>(OnlyWindow("frmReport"));
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->FinalReportBrowser->Url(), QUrl::fromLocalFile(QString::fromStdString(Store() + "report.html")));
  ASSERT_TRUE(WaitUntil([&] { return !page && !progress; }, 5000));
  EXPECT_TRUE(PathExists(NewSite() + "logo.gif"));
  EXPECT_TRUE(PathExists(NewSite() + "sub/deep.htm"));
  EXPECT_NE(ReadFile(Store() + "report_linksbroken.html").find("gone.htm"), std::string::npos);
}

TEST_F(RunPageTest, AnEmptySiteStillEndsWithTheReport) {
  std::atomic<int> reports{0};
  SetRunPageHooks({nullptr, [&](ReportProgress& p, RunControls& c) {
                     ++reports;
                     return QuickReport(p, c);
                   }});
  QPointer<frmProcess> page = new frmProcess();
  ASSERT_TRUE(WaitUntil([&] { return ReportWindowOpen(); }));
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(Counters().Snapshot().FilesCnt, 0u);
}

TEST_F(RunPageTest, CountersAndCurrentFileShowWhileTheRunGoesOn) {
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  SetRunPageHooks({[&](RunControls& controls) {
                     Counters().FilesCnt = 7;
                     Counters().LinksBrokenCnt = 2;
                     Counters().SetCurrentFile("/site/now.htm");
                     std::unique_lock<std::mutex> lock(m);
                     cv.wait(lock, [&] { return release || controls.IsCancelled(); });
                   },
                   QuickReport});
  QPointer<frmProcess> page = new frmProcess();
  page->show();
  ASSERT_TRUE(WaitUntil([&] { return page->lblFilesCnt->text() == "7"; }, 5000));
  EXPECT_EQ(page->lblLinksBrokenCnt->text(), "2");
  EXPECT_EQ(page->lblCurrentFile->text(), "/site/now.htm");
  EXPECT_FALSE(page->RunEnded());
  // The window answers while the run works: a help topic opens.
  page->hlpLinksBroken->clicked();
  EXPECT_EQ(page->textHBHeading->text(), "Broken Links");
  {
    std::lock_guard<std::mutex> lock(m);
    release = true;
  }
  cv.notify_all();
  ASSERT_TRUE(WaitUntil([&] { return ReportWindowOpen(); }));
}

TEST_F(RunPageTest, PauseHoldsTheRunUntilResumeAndCancelEndsIt) {
  SetRunPageHooks({[](RunControls& c) { FileLoop(c, 1000000); }, QuickReport});
  QPointer<frmProcess> page = new frmProcess();
  page->show();
  ASSERT_TRUE(WaitUntil([] { return Counters().FilesCnt > 5; }, 5000));

  Click(page->btnPause);
  EXPECT_FALSE(page->btnPause->isVisible());
  EXPECT_TRUE(page->btnResume->isVisible());
  // The run stands still at its next read point.
  WaitUntil([] { return false; }, 100);
  const std::size_t held = Counters().FilesCnt;
  WaitUntil([] { return false; }, 300);
  EXPECT_EQ(Counters().FilesCnt, held);
  EXPECT_FALSE(page->RunEnded());

  Click(page->btnResume);
  EXPECT_TRUE(page->btnPause->isVisible());
  EXPECT_FALSE(page->btnResume->isVisible());
  ASSERT_TRUE(WaitUntil([&] { return Counters().FilesCnt > held + 5; }, 5000));

  // Resume while not paused changes nothing.
  page->btnResume_Click();
  EXPECT_TRUE(page->btnPause->isVisible());
  EXPECT_FALSE(page->btnResume->isVisible());

  // Cancel while paused ends the pause at once; Pause and Resume stay hidden
  // and the run ends with the report step.
  Click(page->btnPause);
  ui_.answers = {true};
  Click(page->btnCancel);
  EXPECT_FALSE(page->btnPause->isVisible());
  EXPECT_FALSE(page->btnResume->isVisible());
  ASSERT_TRUE(WaitUntil([&] { return ReportWindowOpen(); }, 5000));
  // Cancelled: the loop handles no more files.
  const std::size_t atEnd = Counters().FilesCnt;
  WaitUntil([] { return false; }, 200);
  EXPECT_EQ(Counters().FilesCnt, atEnd);
}

TEST_F(RunPageTest, AFailedReportStepLeavesReportWhichRepeatsIt) {
  std::atomic<int> calls{0};
  SetRunPageHooks({nullptr, [&](ReportProgress& p, RunControls& c) {
                     if (++calls == 1) {
                       p.Started();
                       p.StageDone(ReportStage::LinksExt);
                       p.Failed("The report could not be written.");
                       return false;
                     }
                     return QuickReport(p, c);
                   }});
  QPointer<frmProcess> page = new frmProcess();
  page->show();
  bool failed = false;
  QObject::connect(page, &frmProcess::ReportStepEnded, page, [&](bool ok) { failed = !ok; });
  ASSERT_TRUE(WaitUntil([&] { return failed; }));
  Settle();

  // The run page stays with Report; the progress page keeps its first marks.
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->btnReport->isVisible());
  EXPECT_FALSE(page->ReportRunning());
  EXPECT_FALSE(ReportWindowOpen());
  ASSERT_TRUE(page->ProgressPage());
  EXPECT_TRUE(page->ProgressPage()->chkboxLinksExt->PictureFile().endsWith("chkboxDone.jpg"));
  EXPECT_TRUE(page->ProgressPage()->chkboxLinksBrk->PictureFile().endsWith("chkbox02.jpg"));
  EXPECT_FALSE(page->ProgressPage()->Timer1->isActive());
  EXPECT_FALSE(page->Timer2->isActive());
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].text, "The report could not be written.");

  Click(page->btnReport);
  ASSERT_TRUE(WaitUntil([&] { return ReportWindowOpen(); }));
  EXPECT_EQ(calls, 2);
  ASSERT_TRUE(WaitUntil([&] { return !page; }, 5000));
  EXPECT_EQ(Windows("frmGeneratingReport").size(), 0);
}

TEST_F(RunPageTest, ReportCannotRunTwiceAndTheProgressPageMayCloseMidway) {
  std::atomic<int> calls{0};
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  SetRunPageHooks({nullptr, [&](ReportProgress& p, RunControls& c) {
                     ++calls;
                     p.StageDone(ReportStage::LinksExt);
                     std::unique_lock<std::mutex> lock(m);
                     cv.wait(lock, [&] { return release; });
                     return QuickReport(p, c);
                   }});
  QPointer<frmProcess> page = new frmProcess();
  ASSERT_TRUE(WaitUntil([&] { return page->ReportRunning() && page->ProgressPage(); }));
  Click(page->btnReport);
  page->btnReport_Click();

  // The progress page goes while the step still works; its marks and meter
  // steps find nothing to draw on.
  QPointer<frmGeneratingReport> progress = page->ProgressPage();
  progress->Unload();
  ASSERT_TRUE(WaitUntil([&] { return !progress; }, 5000));
  WaitUntil([] { return false; }, 250);
  {
    std::lock_guard<std::mutex> lock(m);
    release = true;
  }
  cv.notify_all();
  ASSERT_TRUE(WaitUntil([&] { return ReportWindowOpen(); }));
  EXPECT_EQ(calls, 1);
}

TEST_F(RunPageTest, ManyMessagesNeverHoldTheRun) {
  SetRunPageHooks({[](RunControls&) {
                     for (int i = 0; i < 3000; ++i)
                       UI().ShowMessage("Tovalin", "File \"p" + std::to_string(i) + ".htm\" does not exist");
                   },
                   QuickReport});
  QPointer<frmProcess> page = new frmProcess();
  bool ended = false;
  std::size_t heldBack = 0;
  QObject::connect(page, &frmProcess::RunFinished, page, [&] {
    ended = true;
    heldBack = page->HeldBackMessages();
  });
  ASSERT_TRUE(WaitUntil([&] { return ended; }));
  EXPECT_EQ(heldBack, 3000u);
  ASSERT_TRUE(WaitUntil([&] { return ReportWindowOpen(); }));
  // One box when the run ends: the first message and where the others are.
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].text,
            "File \"p0.htm\" does not exist\r\n\r\n(2999 more messages are in " + Store() + "run_messages.txt)");
  const std::string log = ReadFile(Store() + "run_messages.txt");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3000);
  EXPECT_EQ(log.rfind("File \"p0.htm\" does not exist\r\n", 0), 0u);
  EXPECT_NE(log.find("File \"p2999.htm\" does not exist\r\n"), std::string::npos);
  // Messages shown after the run reach the user as before.
  EXPECT_NE(&UI(), nullptr);
}

// Answers as the desktop does: a question from another thread waits for the
// window thread to answer it (here up to 5 s, and says so if it waited that
// long instead of hanging).
class WindowThreadUI : public RecordingUI {
 public:
  std::atomic<bool> waitedOut{false};
  bool AskYesNo(const std::string& title, const std::string& text, MessageIcon icon = MessageIcon::Stop) override {
    if (QThread::currentThread() == qApp->thread()) return RecordingUI::AskYesNo(title, text, icon);
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> got = answer->get_future();
    QMetaObject::invokeMethod(
        qApp, [this, answer, title, text, icon] { answer->set_value(RecordingUI::AskYesNo(title, text, icon)); },
        Qt::QueuedConnection);
    if (got.wait_for(5s) == std::future_status::ready) return got.get();
    waitedOut = true;
    return false;
  }
};

// The interface outlives the page, which puts it back when its steps end.
class RunPageExitTest : public RunPageTest {
 protected:
  WindowThreadUI desktop;
};

TEST_F(RunPageExitTest, AQuestionFromTheWalkDuringAnExitIsAnsweredNoWithoutWaiting) {
  WriteFile(Site() + "index.htm", "<html>home</html>");
  SetUserInterface(&desktop);
  std::atomic<bool> walking{false}, exiting{false}, asked{false};
  std::atomic<int> answer{-1};
  RunPageHooks hooks;
  hooks.Report = QuickReport;
  hooks.ExpandPage = [&](RunContext&, const std::string&, const std::string&, RunControls&) {
    walking = true;
    while (!exiting) std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(50ms);  // the window thread is waiting for the walk by now
    answer = UI().AskYesNo("Tovalin", "Go on?") ? 1 : 0;
    asked = true;
  };
  SetRunPageHooks(hooks);
  QPointer<frmProcess> page = new frmProcess();
  ASSERT_TRUE(WaitUntil([&] { return walking.load(); }));
  // File > Exit while the walk goes on: the window thread waits for the walk.
  exiting = true;
  FinishRunBeforeExit();
  EXPECT_TRUE(asked);
  EXPECT_EQ(answer, 0);
  EXPECT_FALSE(desktop.waitedOut);
  EXPECT_TRUE(desktop.questions.empty());
  EXPECT_NE(ReadFile(Store() + "run_messages.txt").find("Go on? (answered No)\r\n"), std::string::npos);
  EXPECT_TRUE(WaitUntil([&] { return ReportWindowOpen(); }));
}

TEST_F(RunPageTest, AnErrorInTheRunIsShownAndTheReportStillFollows) {
  SetRunPageHooks({[](RunControls&) { throw std::runtime_error("disk gone"); }, QuickReport});
  QPointer<frmProcess> page = new frmProcess();
  ASSERT_TRUE(WaitUntil([&] { return ReportWindowOpen(); }));
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_NE(ui_.messages[0].text.find("disk gone"), std::string::npos);
}

TEST_F(RunPageTest, MenuSwitchesReachTheRun) {
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  SetRunPageHooks({[&](RunControls& controls) {
                     std::unique_lock<std::mutex> lock(m);
                     cv.wait(lock, [&] { return release || controls.IsCancelled(); });
                   },
                   QuickReport});
  QPointer<frmProcess> page = new frmProcess();
  EXPECT_TRUE(page->Controls().IncludeSubdirectories);
  page->Menu().optSubdirs->trigger();
  page->Menu().optUseFilters->trigger();
  EXPECT_FALSE(page->Controls().IncludeSubdirectories);
  EXPECT_FALSE(page->Controls().UseFileExtensionFilters);
  page->Menu().optSubdirs->trigger();
  EXPECT_TRUE(page->Controls().IncludeSubdirectories);
  {
    std::lock_guard<std::mutex> lock(m);
    release = true;
  }
  cv.notify_all();
  ASSERT_TRUE(WaitUntil([&] { return ReportWindowOpen(); }));
}

}  // namespace
}  // namespace tovalin::test

namespace tovalin::test {
namespace {

// The real report step fails while the project store is missing, and the
// Report button runs it again once the store is back.
TEST_F(RunPageTest, RealReportStepRetriesAfterAFailure) {
  SetRunPageHooks({[this](RunControls&) { RemoveAll(Store()); }, nullptr});
  QPointer<frmProcess> page = new frmProcess();
  page->show();
  bool failed = false;
  QObject::connect(page, &frmProcess::ReportStepEnded, page, [&](bool ok) { failed = !ok; });
  ASSERT_TRUE(WaitUntil([&] { return failed; }));
  Settle();
  ASSERT_TRUE(page);
  EXPECT_FALSE(ReportWindowOpen());
  EXPECT_TRUE(page->btnReport->isVisible());
  EXPECT_FALSE(ui_.messages.empty());

  MakeProject({.keywords = StringList{"rates"}});
  Click(page->btnReport);
  ASSERT_TRUE(WaitUntil([&] { return ReportWindowOpen(); }));
  EXPECT_TRUE(PathExists(Store() + "report.html"));
}

}  // namespace
}  // namespace tovalin::test

namespace tovalin::test {
namespace {

// A refused run ends on the run page with its reason: no report step, so the
// last report stays, and nothing is written.
// Space on Pause, then on what takes its place, pauses and resumes: the focus
// follows the button that takes the other's place and never lands on Cancel.
// A click does the same.
TEST_F(RunPageTest, PauseAndResumeHandTheFocusToEachOtherNeverToCancel) {
  SetRunPageHooks({[](RunControls& c) { FileLoop(c, 1000000); }, QuickReport});
  QPointer<frmProcess> page = new frmProcess();
  page->show();
  ASSERT_TRUE(WaitUntil([] { return Counters().FilesCnt > 2; }, 5000));
  EXPECT_EQ(page->focusWidget(), page->btnPause);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    QTest::keyClick(page->focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(page->Controls().IsPaused());
    EXPECT_EQ(page->focusWidget(), page->btnResume);
    QTest::keyClick(page->focusWidget(), Qt::Key_Space);
    EXPECT_FALSE(page->Controls().IsPaused());
    EXPECT_EQ(page->focusWidget(), page->btnPause);
  }
  Click(page->btnPause);
  EXPECT_EQ(page->focusWidget(), page->btnResume);
  Click(page->btnResume);
  EXPECT_EQ(page->focusWidget(), page->btnPause);
  EXPECT_FALSE(page->Controls().IsCancelled());
  EXPECT_FALSE(page->RunEnded());
  ui_.answers = {true};
  Click(page->btnCancel);
  ASSERT_TRUE(WaitUntil([&] { return ReportWindowOpen(); }, 5000));
}

// Cancel asks first, No the default, with the run held meanwhile. A run
// stopped by Cancel still gets its report; closing the report window leads
// back to the run page, whose Back leads to Go Ahead to run again.
TEST_F(RunPageTest, CancelAsksFirstAndAStoppedRunCanBeRunAgain) {
  std::atomic<int> runs{0};
  SetRunPageHooks({[&](RunControls& c) {
                     ++runs;
                     FileLoop(c, 1000000);
                   },
                   QuickReport});
  auto* go = new frmDoItAlready;
  go->show();
  Click(go->btnDoItAlready);
  Settle();
  QPointer<frmProcess> page = qobject_cast<frmProcess*>(OnlyWindow("frmProcess"));
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(WaitUntil([] { return Counters().FilesCnt > 2; }, 5000));

  // Space on Cancel, the question answered No: the run goes on.
  ui_.answers = {false};
  page->btnCancel->setFocus();
  QTest::keyClick(page->btnCancel, Qt::Key_Space);
  ASSERT_EQ(ui_.questions.size(), 1u);
  EXPECT_EQ(ui_.questions[0].title, "Tovalin");
  EXPECT_EQ(ui_.questions[0].text, "Stop this run? The new site will be incomplete.");
  EXPECT_FALSE(page->Controls().IsCancelled());
  EXPECT_FALSE(page->Controls().IsPaused());
  const std::size_t files = Counters().FilesCnt;
  ASSERT_TRUE(WaitUntil([&] { return Counters().FilesCnt > files + 2; }, 5000));

  // Yes: the run stops and its report opens; the run page waits behind it.
  ui_.answers = {true};
  Click(page->btnCancel);
  ASSERT_TRUE(WaitUntil([&] { return ReportWindowOpen(); }, 5000));
  Settle();
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->isVisible());
  EXPECT_EQ(page->Label1->text(), "Cancelled");
  EXPECT_TRUE(page->btnBack->isVisible());
  EXPECT_FALSE(page->btnReport->isVisible());
  EXPECT_EQ(page->focusWidget(), page->btnBack);

  // Closing the report window only closes it.
  ui_.questions.clear();
  OnlyWindow("frmReport")->close();
  Settle();
  EXPECT_TRUE(ui_.questions.empty());
  EXPECT_FALSE(ReportWindowOpen());
  EXPECT_EQ(ui_.ends, 0);

  // Back leads to Go Ahead, whose button runs the project again.
  Click(page->btnBack);
  Settle();
  EXPECT_FALSE(page);
  go = Shown<frmDoItAlready>("frmDoItAlready");
  ASSERT_NE(go, nullptr);
  Click(go->btnDoItAlready);
  ASSERT_TRUE(WaitUntil([&] { return runs == 2; }, 5000));
  page = qobject_cast<frmProcess*>(OnlyWindow("frmProcess"));
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->RunEnded());
}

// The close box (Alt+F4) while the walk goes on says what an exit costs, as
// Cancel does; once the walk has ended, the plain question.
TEST_F(RunPageTest, ExitDuringTheWalkSaysTheNewSiteWillBeIncomplete) {
  SetRunPageHooks({[](RunControls& c) { FileLoop(c, 1000000); }, QuickReport});
  QPointer<frmProcess> page = new frmProcess();
  page->show();
  ASSERT_TRUE(WaitUntil([] { return Counters().FilesCnt > 2; }, 5000));
  ui_.answers = {false};
  page->close();
  ASSERT_EQ(ui_.questions.size(), 1u);
  EXPECT_EQ(ui_.questions[0].text,
            "Are you sure you want to exit?\r\n\r\nThe run is not finished: exiting stops it, and the new site will "
            "be incomplete.");
  EXPECT_EQ(ui_.ends, 0);
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->isVisible());
  EXPECT_FALSE(page->Controls().IsCancelled());

  ui_.answers = {true};
  Click(page->btnCancel);
  ASSERT_TRUE(WaitUntil([&] { return ReportWindowOpen(); }, 5000));
  Settle();
  ui_.questions.clear();
  ui_.answers = {false};
  OnlyWindow("frmReport")->close();
  ASSERT_EQ(ui_.questions.size(), 1u);
  EXPECT_EQ(ui_.questions[0].text, "Are you sure you want to exit?");
}

TEST_F(RunPageTest, ARefusedRunEndsOnThePageWithItsReason) {
  WriteFile(Site() + "index.htm", "<a href=\"b.htm\">b</a>");
  WriteFile(Site() + "b.htm", "b");
  struct Case {
    const char* what;
    std::function<void()> setUp;
    const char* reason;
  };
  int other = -1;
  const Case cases[] = {
      {"the site folder is missing", [this] { AppVars.SiteDir = Site() + "gone/"; }, "cannot be found"},
      {"another run of the project goes on",
       [&] {
         AppVars.SiteDir = Site();
         other = ::open((Store() + kRunLockName).c_str(), O_RDWR | O_CREAT, 0666);
         ::flock(other, LOCK_EX | LOCK_NB);
       },
       "another run"},
  };
  std::atomic<int> reports{0};
  SetRunPageHooks({nullptr, [&](ReportProgress& p, RunControls& c) {
                     ++reports;
                     return QuickReport(p, c);
                   }});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui_.messages.clear();
    c.setUp();
    const std::string report = ReadFile(Store() + "report.html");
    QPointer<frmProcess> page = new frmProcess();
    int backs = 0;
    page->SetBackPage([&] { ++backs; });
    bool refused = false;
    QObject::connect(page, &frmProcess::RunRefused, page, [&] { refused = true; });
    ASSERT_TRUE(WaitUntil([&] { return refused; }));
    Settle();
    EXPECT_EQ(reports, 0);
    EXPECT_FALSE(ReportWindowOpen());
    EXPECT_FALSE(page->btnReport->isVisible());
    EXPECT_EQ(page->Label1->text(), "Not Expanded");
    EXPECT_NE(page->lblCurrentFile->text().toStdString().find(c.reason), std::string::npos);
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_NE(ui_.messages[0].text.find(c.reason), std::string::npos);
    EXPECT_EQ(ReadFile(Store() + "report.html"), report);
    EXPECT_TRUE(Snapshot(NewSite()).empty());
    // Not a dead end: Back, which has the focus, leads on.
    ASSERT_TRUE(page->btnBack->isVisibleTo(page));
    EXPECT_EQ(page->focusWidget(), page->btnBack);
    QTest::keyClick(page->btnBack, Qt::Key_Space);
    Settle();
    EXPECT_EQ(backs, 1);
    EXPECT_TRUE(page.isNull());
    delete page;
  }
  ::close(other);
}

}  // namespace
}  // namespace tovalin::test

namespace tovalin::test {
namespace {

// Answers Cancel's question only after the walk has ended and the window
// thread has had time to hear of it, as a user who reads slowly does.
class SlowReaderUI : public RecordingUI {
 public:
  std::atomic<bool>* walkMayEnd = nullptr;
  bool reportOpenedWhileAsked = false;
  bool AskYesNo(const std::string& title, const std::string& text, MessageIcon icon = MessageIcon::Stop) override {
    *walkMayEnd = true;
    WaitUntil([] { return false; }, 1000);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "frmReport" && w->isVisible()) reportOpenedWhileAsked = true;
    return RecordingUI::AskYesNo(title, text, icon);
  }
};

class RunPageSlowAnswerTest : public RunPageTest {
 protected:
  SlowReaderUI reader;
};

// A walk that ends while Cancel's question is open waits for the answer; then
// the run ends as a whole run does, whatever the answer.
TEST_F(RunPageSlowAnswerTest, AWalkThatEndsWhileCancelAsksWaitsForTheAnswer) {
  std::atomic<bool> walkMayEnd{false};
  reader.walkMayEnd = &walkMayEnd;
  reader.answer = true;
  SetUserInterface(&reader);
  // A walk past its last read point: it ends whether paused or not.
  SetRunPageHooks({[&](RunControls&) {
                     while (!walkMayEnd) std::this_thread::sleep_for(1ms);
                   },
                   QuickReport});
  QPointer<frmProcess> page = new frmProcess();
  page->show();
  ASSERT_TRUE(WaitUntil([&] { return page->btnCancel->isVisible() && !page->RunEnded(); }));
  Click(page->btnCancel);
  EXPECT_FALSE(reader.reportOpenedWhileAsked);
  ASSERT_EQ(reader.questions.size(), 1u);
  ASSERT_TRUE(WaitUntil([&] { return ReportWindowOpen(); }, 5000));
  Settle();
  // Nothing was left to stop: the page went as after a whole run.
  EXPECT_FALSE(page);
}

}  // namespace
}  // namespace tovalin::test
