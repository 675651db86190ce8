// The run driver: the walk and the report step on its threads, Pause, Resume
// and Cancel, the run lock from the walk to a finished report step, and
// errors in either step.
#include "core/driver/run_driver.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/base/app_vars.h"
#include "core/driver/run_ending.h"
#include "core/run/run_counters.h"
#include "support/temp_dir.h"

namespace tovalin::test {
namespace {

using namespace std::chrono_literals;

// Keeps, in order, each text the report step passes to Failed, so the error test can check that a
// thrown report error reached the progress sink with its message.
class RecordedProgress : public ReportProgress {
 public:
  void Failed(const std::string& why) override { failures.push_back(why); }
  std::vector<std::string> failures;
};

class RunDriverTest : public ::testing::Test {
 protected:
  // Points the app at a fresh temporary site with a fixed project number and domain, and makes the
  // store and new-site folders before any walk. The stub steps run on the driver's threads, so
  // every page and report record is taken under the mutex.
  RunDriverTest() {
    AppVars.ProjNum = "0001";
    AppVars.DomainName = "example.com";
    AppVars.SiteDir = site.path();
    MakeFolders(StorePath());
    MakeFolders(NewSitePath());
    // onPage runs while the mutex is held, so a hook must not call PageCount: std::mutex is not
    // recursive and the call would block forever.
    steps.ExpandPage = [this](RunContext&, const std::string& folder, const std::string& name, RunControls&) {
      std::lock_guard<std::mutex> lock(mutex);
      pages.push_back(folder + name);
      if (onPage) onPage(name);
    };
    // Records how many pages had been walked when this report step ran, so a test can tell which
    // walk's pages it saw.
    steps.Report = [this](ReportProgress&, RunControls&) {
      std::lock_guard<std::mutex> lock(mutex);
      reports.push_back(pages.size());
      return reportResult;
    };
  }
  // Resets the run counters so each test starts from zero counts.
  ~RunDriverTest() override { Counters().Reset(); }

  std::size_t PageCount() {
    std::lock_guard<std::mutex> lock(mutex);
    return pages.size();
  }
  // Asks the project run lock whether the store folder is held, which lets the tests watch the
  // lock without reaching into the driver.
  bool LockHeld() const { return ProjectRunLock::HeldFor(StorePath()); }

  AppFixture fx;
  TempDir site;
  RunControls controls;
  RunSteps steps;
  RecordedProgress progress;
  std::mutex mutex;
  std::vector<std::string> pages;
  std::vector<std::size_t> reports;  // pages walked when a report step ran
  // What the stub report step returns: true is a finished report step, false a failed one that
  // keeps the run lock.
  bool reportResult = true;
  // Optional hook called with each page's file name on the walk's thread, used to pause, cancel or
  // throw in the middle of a walk.
  std::function<void(const std::string&)> onPage;
};

TEST_F(RunDriverTest, PauseHoldsTheWalkUntilResumeAndCancelEndsAPause) {
  for (const char* f : {"a.htm", "b.htm", "c.htm"}) WriteFile(site.path() + f, "x");
  // Atomic because the walk thread sets it while the test thread spins on it.
  std::atomic<bool> held{false};
  onPage = [this, &held](const std::string& name) {
    if (name == "a.htm") {
      controls.Pause();
      held = true;
    }
  };
  {
    RunDriver driver(controls, steps);
    std::atomic<int> ended{0};
    // 1 means the walk Finished and 2 any other outcome; 0 means the callback has not run yet.
    driver.StartWalk([&](RunOutcome outcome) { ended = outcome == RunOutcome::Finished ? 1 : 2; });
    while (!held) std::this_thread::yield();
    // Gives a walk that ignored the pause time to expand a second page, which the count below
    // would then catch.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(PageCount(), 1u);  // held at the next file
    EXPECT_FALSE(driver.WalkEnded());
    controls.Resume();
    // The check on ended right after this expects the end callback to have run by the time
    // WaitWalk returns.
    EXPECT_EQ(driver.WaitWalk(), RunOutcome::Finished);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(PageCount(), 3u);
  }

  // Cancel while paused: the walk ends at once and the report step may follow.
  RunControls second;
  // The hook pauses on every page, but the Cancel below ends the walk after the first page.
  std::atomic<bool> paused{false};
  onPage = [&](const std::string&) {
    second.Pause();
    paused = true;
  };
  pages.clear();
  // The first driver lived in the block above, so it is destroyed before this one is made.
  RunDriver driver(second, steps);
  driver.StartWalk();
  while (!paused) std::this_thread::yield();
  second.Cancel();
  EXPECT_EQ(driver.WaitWalk(), RunOutcome::Cancelled);
  EXPECT_EQ(PageCount(), 1u);
  // A cancelled walk still offers the report step, and the record of 1 shows it saw the single
  // walked page.
  ASSERT_TRUE(driver.StartReport(progress));
  EXPECT_TRUE(driver.WaitReport());
  EXPECT_EQ(reports, std::vector<std::size_t>{1});
}

// The routing pass writes the new site, so the lock outlasts the walk until
// a report step finishes; a failed one keeps it for the retry.
TEST_F(RunDriverTest, TheRunLockLastsUntilAReportStepFinishes) {
  WriteFile(site.path() + "a.htm", "x");
  RunDriver driver(controls, steps);
  EXPECT_FALSE(driver.StartReport(progress));  // no walk yet
  driver.StartWalk();
  EXPECT_EQ(driver.WaitWalk(), RunOutcome::Finished);
  EXPECT_TRUE(LockHeld());

  // A failed report step leaves the lock in place for a retry; only the later successful step
  // releases it.
  reportResult = false;
  ASSERT_TRUE(driver.StartReport(progress));
  EXPECT_FALSE(driver.WaitReport());
  EXPECT_TRUE(LockHeld());

  reportResult = true;
  ASSERT_TRUE(driver.StartReport(progress));
  EXPECT_TRUE(driver.WaitReport());
  EXPECT_FALSE(LockHeld());
  // Both report steps saw the one page, a.htm.
  EXPECT_EQ(reports, (std::vector<std::size_t>{1, 1}));
}

TEST_F(RunDriverTest, OneReportStepAtATime) {
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  std::atomic<int> calls{0};
  // The step blocks until release, so the first report step is still running when the second
  // StartReport is refused.
  steps.Report = [&](ReportProgress&, RunControls&) {
    // Counted before waiting, so calls shows the step was entered even while it is blocked.
    ++calls;
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return release; });
    return true;
  };
  RunDriver driver(controls, steps);
  driver.StartWalk();
  driver.WaitWalk();
  ASSERT_TRUE(driver.StartReport(progress));
  EXPECT_FALSE(driver.StartReport(progress));
  {
    std::lock_guard<std::mutex> lock(m);
    release = true;
  }
  cv.notify_all();
  EXPECT_TRUE(driver.WaitReport());
  EXPECT_EQ(calls, 1);
}

// A refused walk did nothing: no report step replaces the last run's, and no
// lock stays behind.
TEST_F(RunDriverTest, ARefusedWalkOffersNoReportStep) {
  // This folder is never created, so the walk refuses to start.
  AppVars.SiteDir = site.path() + "gone/";
  RunDriver driver(controls, steps);
  // Starts as Finished so the check proves the callback overwrote it.
  RunOutcome seen = RunOutcome::Finished;
  driver.StartWalk([&](RunOutcome outcome) { seen = outcome; });
  EXPECT_EQ(driver.WaitWalk(), RunOutcome::Refused);
  EXPECT_EQ(seen, RunOutcome::Refused);
  EXPECT_TRUE(controls.WasRefused());
  EXPECT_FALSE(LockHeld());
  EXPECT_FALSE(driver.StartReport(progress));
  EXPECT_TRUE(reports.empty());
  ASSERT_EQ(fx.ui.messages.size(), 1u);
  EXPECT_NE(fx.ui.messages[0].text.find("cannot be found"), std::string::npos);
}

TEST_F(RunDriverTest, AnErrorInEitherStepIsReportedAndTheReportMayStillRun) {
  steps.Run = [](RunControls&) { throw std::runtime_error("disk gone"); };
  std::atomic<int> reportCalls{0};
  steps.Report = [&](ReportProgress&, RunControls&) -> bool {
    // Throws only on the first call, so the retry below can succeed: ended goes from 0 to 1.
    if (++reportCalls == 1) throw std::runtime_error("template gone");
    return true;
  };
  RunDriver driver(controls, steps);
  driver.StartWalk();
  EXPECT_EQ(driver.WaitWalk(), RunOutcome::Cancelled);
  EXPECT_TRUE(AppVars.CancelRun);  // the report says the new site is incomplete
  ASSERT_EQ(fx.ui.messages.size(), 1u);
  EXPECT_NE(fx.ui.messages[0].text.find("disk gone"), std::string::npos);

  // Starts at -1 so a callback that never ran can be told apart from one given false.
  std::atomic<int> ended{-1};
  ASSERT_TRUE(driver.StartReport(progress, [&](bool ok) { ended = ok; }));
  EXPECT_FALSE(driver.WaitReport());
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(progress.failures, std::vector<std::string>{"template gone"});

  ASSERT_TRUE(driver.StartReport(progress, [&](bool ok) { ended = ok; }));
  EXPECT_TRUE(driver.WaitReport());
  EXPECT_EQ(ended, 1);
}

// How the run without windows ends: its exit status says whether the walk
// and the report step went to their ends, and its last words say why not.
TEST_F(RunDriverTest, ARunEndsWithAStatusAndWordsThatTellHowItWent) {
  struct Case {
    const char* name;
    std::function<void(RunControls&)> onPage;  // on the second page
    bool reportThrows;
    int signal;  // given to the ending; raised during the walk with onPage
    // Expected exit status; a signal during the walk gives 128 plus its number, for example 128 +
    // 15 = 143 for SIGTERM.
    int status;
    // Fragments the ending message must hold; an empty list means the message must be empty.
    std::vector<const char*> said;
  };
  const std::vector<Case> cases = {
      {"a whole run", {}, false, 0, 0, {}},
      {"out of memory in the walk",
       [](RunControls&) { throw std::bad_alloc(); },
       false,
       0,
       1,
       {"stopped early because of an error (std::bad_alloc)", "incomplete"}},
      {"an error in the report step", {}, true, 0, 1, {"report step did not finish"}},
      {"a signal during the walk",
       [](RunControls& c) { c.Cancel(); },
       false,
       SIGTERM,
       128 + SIGTERM,
       {"stopped by Terminated", "incomplete"}},
      {"a signal after the walk", {}, false, SIGINT, 0, {"came after the walk had ended; the new site is whole"}},
      {"a page that could not be written",
       [](RunControls&) { Counters().CountFailure(true, "files that could not be written", ENOSPC); },
       false,
       0,
       1,
       {"files that could not be written: 1 (No space left on device)"}},
  };
  for (const char* f : {"a.htm", "b.htm", "c.htm"}) WriteFile(site.path() + f, "x");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Counters().Reset();
    RunControls run;
    // An error in an earlier case's walk sets CancelRun, so it is cleared before each case.
    AppVars.CancelRun = false;
    onPage = [&](const std::string& name) {
      if (name == "b.htm" && c.onPage) c.onPage(run);
    };
    steps.Report = [&](ReportProgress&, RunControls&) -> bool {
      if (c.reportThrows) throw std::runtime_error("template gone");
      return true;
    };
    RunDriver driver(run, steps);
    driver.StartWalk();
    const RunOutcome walked = driver.WaitWalk();
    // The report step is offered in every case, even after a walk ended by an error or a signal.
    ASSERT_TRUE(driver.StartReport(progress));
    const bool reported = driver.WaitReport();
    // EndOfRun folds the walk outcome, the report result and the signal number into one status and
    // message; a signal given after a finished walk still yields status 0.
    const RunEnding end = EndOfRun(walked, reported, c.signal);
    EXPECT_EQ(end.status, c.status);
    for (const char* words : c.said) EXPECT_NE(end.message.find(words), std::string::npos) << end.message;
    if (c.said.empty()) {
      EXPECT_EQ(end.message, "");
    }
  }
}

}  // namespace
}  // namespace tovalin::test
