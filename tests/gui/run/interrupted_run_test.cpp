// A run that follows one the program was stopped in says so as it starts,
// while it goes on, not once it has ended.
#include <QPointer>
#include <atomic>
#include <chrono>
#include <thread>

#include "core/base/app_vars.h"
#include "core/disk/run_lock.h"
#include "core/run/run_context.h"
#include "gui/run/frmProcess.h"
#include "gui/run/run_page_fixture.h"

namespace tovalin::test {
namespace {

class InterruptedRunTest : public ProjectTest {
 protected:
  void TearDown() override {
    release_ = true;
    ProjectTest::TearDown();
  }
  bool Told() const {
    for (const auto& m : ui_.messages)
      if (m.text.find("did not finish") != std::string::npos) return true;
    return false;
  }
  static inline std::atomic<bool> release_{false};
  static inline std::atomic<int> pages_{0};
};

TEST_F(InterruptedRunTest, TheLastRunsEndIsToldAsTheRunStarts) {
  WriteFile(Site() + "index.htm", "<a href=\"b.htm\">b</a>");
  WriteFile(Site() + "b.htm", "b");
  // What a run killed on its way leaves behind.
  WriteFile(Store() + kRunLockName, "running 4242\r\n");
  WriteFile(Store() + "report.html", "<html><head><title>Summary</title></head></html>\r\n");
  release_ = false;
  pages_ = 0;
  RunSteps steps;
  steps.Report = [](ReportProgress& progress, RunControls&) {
    progress.Finished();
    return true;
  };
  // The walk holds at its first page until the test has looked.
  steps.ExpandPage = [](RunContext&, const std::string&, const std::string&, RunControls& controls) {
    ++pages_;
    while (!release_ && !controls.IsCancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  SetRunPageHooks(steps);
  QPointer<frmProcess> page = new frmProcess;
  page->show();
  ASSERT_TRUE(WaitUntil([this] { return Told(); }, 5000)) << "not told while the run went on";
  // Told as the lock is taken, before the walk: on a busy machine the walk
  // reaches its first page a little later.
  ASSERT_TRUE(WaitUntil([] { return pages_.load() >= 1; }, 5000));
  EXPECT_FALSE(page->RunEnded());
  const std::string told = ui_.messages.back().text;
  EXPECT_NE(told.find("This run replaces them."), std::string::npos) << told;
  EXPECT_EQ(told.find("makes them again"), std::string::npos) << told;

  // Cancelled in turn: nothing more about the last run at the end.
  page->Controls().Cancel();
  ASSERT_TRUE(WaitUntil([&] { return !page || page->RunEnded(); }, 5000));
  ASSERT_TRUE(WaitUntil([] { return !Windows("frmReport").isEmpty(); }, 5000));
  int tellings = 0;
  for (const auto& m : ui_.messages) tellings += m.text.find("did not finish") != std::string::npos;
  EXPECT_EQ(tellings, 1);
}

}  // namespace
}  // namespace tovalin::test
