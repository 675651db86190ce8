/*
 * Tests for RunExpansion on project "0001". Each case sets AppVars and runs the expansion with
 * hooks that record each page handed to ExpandPage and how many pages had been handled when
 * ReportStep ran. It then checks the outcome, the store folder, the global counters and the UI
 * messages. Both hooks lock one mutex, so the two lists stay consistent if they are called from
 * several threads.
 */
#include "core/run/run_sequence.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "core/base/app_vars.h"
#include "core/links/link_records.h"
#include "support/temp_dir.h"
#include "support/test_project.h"

namespace tovalin::test {
namespace {

namespace fs = std::filesystem;

class RunSequenceTest : public ::testing::Test {
 protected:
  RunSequenceTest() {
    AppVars.ProjNum = "0001";
    AppVars.DomainName = "example.com";
    AppVars.SiteDir = site.path();
    MakeFolders(StorePath());
    MakeFolders(NewSitePath());
    // The hook raises FilesCnt itself, so the counter checks below count only pages this hook saw.
    // onPage lets a test act mid-walk, for example to cancel.
    hooks.ExpandPage = [this](RunContext&, const std::string& folder, const std::string& name, RunControls&) {
      std::lock_guard<std::mutex> lock(mutex);
      pages.push_back(folder + name);
      ++Counters().FilesCnt;
      if (onPage) onPage(name);
    };
    hooks.ReportStep = [this] {
      std::lock_guard<std::mutex> lock(mutex);
      // Storing pages.size() shows when the report ran: {3} means after all three pages, {0} means
      // with none.
      reports.push_back(pages.size());
    };
  }
  // The counters are global, so they are reset here to keep one test's values out of the next.
  ~RunSequenceTest() override { Counters().Reset(); }

  AppFixture fx;
  TempDir site;
  RunControls controls;
  RunHooks hooks;
  std::mutex mutex;
  std::vector<std::string> pages;
  std::vector<std::size_t> reports;  // pages handled when the report step ran
  std::function<void(const std::string&)> onPage;
};

TEST_F(RunSequenceTest, AnEmptySiteStillClearsTheRecordsAndReachesTheReport) {
  // Link record files left by an earlier run must be removed even when the site has no pages.
  for (const char* name : {kExternalLinksFiles, kExternalLinksLinks, kBrokenLinksFiles, kBrokenLinksLinks})
    WriteFile(StorePath() + name, "old[]\r\n");
  ASSERT_TRUE(MakeTestProject({.keywords = StringList{"kept"}}));
  Counters().LinksBrokenCnt = 7;
  AppVars.CancelRun = true;  // left from an earlier run

  EXPECT_EQ(RunExpansion(controls, hooks), RunOutcome::Finished);

  std::vector<std::string> left;
  for (const auto& [rel, bytes] : Snapshot(StorePath())) left.push_back(rel);
  // Only the keywords file written by MakeTestProject is expected to survive.
  EXPECT_EQ(left, std::vector<std::string>{"0001.key"});
  EXPECT_EQ(reports, std::vector<std::size_t>{0});
  const CounterValues zero;
  const CounterValues now = Counters().Snapshot();
  EXPECT_EQ(now.LinksBrokenCnt, zero.LinksBrokenCnt);
  EXPECT_EQ(now.FilesCnt, zero.FilesCnt);
  // A stale CancelRun flag is cleared instead of stopping the new run.
  EXPECT_FALSE(AppVars.CancelRun);
}

TEST_F(RunSequenceTest, TheWalkComesFirstThenTheReportAlsoAfterACancel) {
  WriteFile(site.path() + "a.htm", "a");
  WriteFile(site.path() + "b.htm", "b");
  WriteFile(site.path() + "sub/c.htm", "c");
  EXPECT_EQ(RunExpansion(controls, hooks), RunOutcome::Finished);
  EXPECT_EQ(reports, std::vector<std::size_t>{3});

  RunControls again;
  onPage = [&again](const std::string& name) {
    // By the time b.htm is cancelled, a.htm and b.htm are already recorded, so the report still
    // runs after 2 pages.
    if (name == "b.htm") again.Cancel();
  };
  pages.clear();
  reports.clear();
  EXPECT_EQ(RunExpansion(again, hooks), RunOutcome::Cancelled);
  EXPECT_EQ(reports, std::vector<std::size_t>{2});
  // Two rather than five, since the first run's three pages were counted before the reset at this
  // run's start.
  EXPECT_EQ(Counters().FilesCnt, 2u);  // the counters start again at 0
}

TEST_F(RunSequenceTest, ASiteFolderThatHoldsTheProgramOrLiesInsideItIsRefusedBeforeAnyWrite) {
  struct Case {
    std::string site;
    std::string says;
  };
  WriteFile(fx.app.path() + "inside/a.htm", "a");
  WriteFile(StorePath() + kBrokenLinksFiles, "old[]\r\n");
  // Worked example: for "/x/app/", the first parent_path gives "/x/app" and the second gives "/x",
  // so parent is "/x/", the folder holding the program.
  const std::string parent = fs::path(fx.app.path()).parent_path().parent_path().string() + "/";
  const Case cases[] = {
      {fx.app.path(), "holds Tovalin's own folder"},
      {fx.app.path() + "inside/", "holds Tovalin's own folder"},
      {fx.app.path() + "0001/", "holds Tovalin's own folder"},
      {parent, "holds Tovalin's own folder"},
      {"/", "holds Tovalin's own folder"},
      {site.path() + "missing/", "cannot be found"},
      {"", "cannot be found"},
  };
  // The snapshot shows that a refusal writes nothing, so the old link records stay untouched.
  const auto before = Snapshot(fx.app.path());
  for (const auto& c : cases) {
    fx.ui.messages.clear();
    AppVars.SiteDir = c.site;
    EXPECT_EQ(RunExpansion(controls, hooks), RunOutcome::Refused) << c.site;
    ASSERT_EQ(fx.ui.messages.size(), 1u) << c.site;
    EXPECT_NE(fx.ui.messages[0].text.find(c.says), std::string::npos) << fx.ui.messages[0].text;
  }
  EXPECT_EQ(Snapshot(fx.app.path()), before);
  EXPECT_TRUE(pages.empty());
  EXPECT_TRUE(reports.empty());
}

TEST_F(RunSequenceTest, TheSiteFolderIsTakenInItsRealForm) {
  WriteFile(site.path() + "Real/a.htm", "a");
  fs::create_directory_symlink(site.path() + "Real", site.path() + "link");
  // Both the link and the other-case spelling are expected to lead the walk to the folder named
  // Real.
  for (const std::string& stored : {site.path() + "link", site.path() + "REAL/"}) {
    pages.clear();
    AppVars.SiteDir = stored;
    EXPECT_EQ(RunExpansion(controls, hooks), RunOutcome::Finished) << stored;
    // The run walks the real folder; the project keeps the folder as chosen.
    EXPECT_EQ(pages, std::vector<std::string>{site.path() + "Real/a.htm"});
    EXPECT_EQ(AppVars.SiteDir, stored);
  }
}

}  // namespace
}  // namespace tovalin::test
