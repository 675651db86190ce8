// The start of a run: what it removes of the last run (reports, link records,
// the new site, left-over temporaries) and in which order, what it never
// removes, how a stop ends it, and the room it leaves free on the disk.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "core/base/app_vars.h"
#include "core/base/error_report.h"
#include "core/base/random.h"
#include "core/disk/disk_entries.h"
#include "core/disk/file_services.h"
#include "core/disk/kept_bytes.h"
#include "core/disk/run_lock.h"
#include "core/disk/space_reserve.h"
#include "core/driver/run_driver.h"
#include "core/driver/run_ending.h"
#include "core/links/link_records.h"
#include "core/project/startup.h"
#include "core/run/run_control.h"
#include "core/run/run_counters.h"
#include "core/run/run_sequence.h"
#include "site_generator.h"
#include "support/temp_dir.h"

namespace tovalin::test {
namespace {

namespace fs = std::filesystem;

class RunStartTest : public ::testing::Test {
 protected:
  RunStartTest() {
    fx.CopyShippedData();
    Init_Vars(fx.app.path());
    AppVars.ProjNum = "0001";
    AppVars.ProjectName = "Test";
    AppVars.DomainName = "example.com";
    AppVars.SiteDir = site.path();
    AppVars.KeywordsPerFilename = 2;
    frmLists.lstKeywords = {"rates", "mortgage", "home"};
    AppVars.TotalKeywords = 3;
    MakeFolders(StorePath());
    MakeFolders(NewSitePath());
    SeedRandom(7);
    Counters().Reset();
    WriteFile(site.path() + "index.htm", "<a href=\"b.htm\">b</a>");
    WriteFile(site.path() + "b.htm", "b");
  }
  ~RunStartTest() override {
    disk::SetRemoveFault({});
    disk::SetReadFault({});
    disk::SetWriteFault({});
    disk::SetDiskSpaceQuery({});
    Counters().Reset();
  }

  // What the last run left in the store.
  void LastRunsReports() {
    for (const char* f : {"report.html", "report_media.html", kBrokenLinksFiles, kExternalLinksLinks})
      WriteFile(StorePath() + f, "of the last run");
  }
  // What the new site takes on a disk: a block more than its files' bytes,
  // each (files come and go while it is asked).
  static std::uint64_t Used() {
    std::uint64_t used = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(NewSitePath(), ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code sizeError;
      const auto size = it->is_regular_file(sizeError) ? fs::file_size(it->path(), sizeError) : 0;
      if (!sizeError) used += 4096 + size;
    }
    return used;
  }
  std::string Shown() const {
    std::string shown;
    for (const auto& m : fx.ui.messages) shown += m.text + "\n";
    return shown;
  }

  AppFixture fx;
  TempDir site;
  RunControls controls;
  RunHooks noReport{{}, [] {}};
};

// A mount inside the new site refuses the run before anything is removed,
// and is named; what it holds is never touched.
TEST_F(RunStartTest, AMountInTheNewSiteRefusesTheRunBeforeAnythingIsRemoved) {
  TempDir other;
  WriteFile(other.path() + "marker.txt", "marker");
  WriteFile(NewSitePath() + "old.htm", "old");
  LastRunsReports();
  MakeFolders(NewSitePath() + "mnt");
  if (::mount(other.path().c_str(), (NewSitePath() + "mnt").c_str(), nullptr, MS_BIND, nullptr) != 0)
    GTEST_SKIP() << "no bind mount here: " << SystemErrorText(errno);
  const RunOutcome outcome = RunExpansion(controls, noReport);
  ::umount2((NewSitePath() + "mnt").c_str(), MNT_DETACH);
  EXPECT_EQ(outcome, RunOutcome::Refused);
  EXPECT_NE(Shown().find("holds a mount of another folder or file system:  " + NewSitePath() + "mnt"),
            std::string::npos)
      << Shown();
  EXPECT_EQ(ReadFile(other.path() + "marker.txt"), "marker");
  EXPECT_EQ(ReadFile(NewSitePath() + "old.htm"), "old");
  EXPECT_EQ(ReadFile(StorePath() + "report.html"), "of the last run");
  EXPECT_EQ(ReadFile(StorePath() + kBrokenLinksFiles), "of the last run");
}

// The last run's reports and link records go before its new site, so a run
// cut short never leaves them beside a new site half emptied. A new site that
// cannot be emptied whole refuses the run, saying what went and what stayed.
// A new site that is a mount of its own cannot be moved aside: it is emptied
// in place.
TEST_F(RunStartTest, ReportsGoFirstAndANewSiteNotEmptiedSaysWhatStayed) {
  LastRunsReports();
  WriteFile(NewSitePath() + "a.htm", "a");
  WriteFile(NewSitePath() + "sub/b.htm", "b");
  WriteFile(NewSitePath() + "locked/c.htm", "c");
  const std::string newSite(NewSitePath(), 0, NewSitePath().size() - 1);
  if (::mount(newSite.c_str(), newSite.c_str(), nullptr, MS_BIND, nullptr) != 0)
    GTEST_SKIP() << "no bind mount here: " << SystemErrorText(errno);
  struct Unmount {
    std::string at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{newSite};
  bool asked = false, reportsThere = true;
  disk::SetRemoveFault([&](std::string_view path) {
    if (!asked) {
      asked = true;
      reportsThere = PathExists(StorePath() + "report.html") || PathExists(StorePath() + "report_media.html") ||
                     PathExists(StorePath() + kBrokenLinksFiles) || PathExists(StorePath() + kExternalLinksLinks);
    }
    return path.find("/locked/") != path.npos ? EACCES : 0;
  });
  EXPECT_EQ(RunExpansion(controls, noReport), RunOutcome::Refused);
  EXPECT_TRUE(asked);
  EXPECT_FALSE(reportsThere);
  const std::string shown = Shown();
  EXPECT_NE(shown.find("could not be removed whole.  Removed: 2 files and 1 folders.  Not removed: 1 entry"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("locked/c.htm  (Permission denied)"), std::string::npos) << shown;
  EXPECT_EQ(ReadFile(NewSitePath() + "locked/c.htm"), "c");
  EXPECT_FALSE(PathExists(StorePath() + "report.html"));
}

// The last new site is moved aside at once and removed while the walk goes
// on. A stop (Cancel, a stop signal) ends that removal too; what it left
// stays hidden beside the new site, which holds only the new run's files,
// and the next run finishes it.
TEST_F(RunStartTest, AStopEndsTheRemovalOfTheLastNewSiteAndTheNextRunFinishesIt) {
  for (int i = 0; i < 2000; ++i) WriteFile(NewSitePath() + "f" + std::to_string(i % 20) + "/" + std::to_string(i), "x");
  std::atomic<int> removals{0}, afterStop{0};
  disk::SetRemoveFault([&](std::string_view) {
    if (controls.IsCancelled()) ++afterStop;
    if (++removals == 300) controls.Cancel();
    return 0;
  });
  // Cancelled, or Finished when the walk of two pages ended before the stop.
  EXPECT_NE(RunExpansion(controls, noReport), RunOutcome::Refused);
  disk::SetRemoveFault({});
  EXPECT_LT(afterStop, 8);  // removals that had begun on other threads
  const auto setAside = [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(fx.app.path()))
      if (SetAsideOwner(e.path().filename().string(), "0001")) names.push_back(e.path().string());
    return names;
  };
  const auto files = [](const std::string& folder) {
    std::size_t n = 0;
    for (const auto& e : fs::recursive_directory_iterator(folder)) n += e.is_regular_file();
    return n;
  };
  ASSERT_EQ(setAside().size(), 1u);
  EXPECT_GE(files(setAside()[0]), 2000u - 300u);
  for (int i = 0; i < 20; ++i) EXPECT_FALSE(PathExists(NewSitePath() + "f" + std::to_string(i))) << i;

  RunControls again;
  ASSERT_EQ(RunExpansion(again, noReport), RunOutcome::Finished);
  EXPECT_TRUE(setAside().empty());
  EXPECT_EQ(files(NewSitePath()), 2u + Counters().PagesAdded);
}

// What a run killed while it removed the last new site left is finished by
// the next run of the same project: only what a gone process or this one
// set aside, never another project's or a living process's. Nothing is
// followed through a link, and the hidden names never reach the new site.
TEST_F(RunStartTest, WhatAKilledRunSetAsideIsFinishedByTheNextWithoutFollowingLinks) {
  TempDir outside;
  WriteFile(outside.path() + "keep.txt", "keep");
  const std::string app = fx.app.path(), gone = std::to_string(GonePid());
  const struct {
    std::string name;
    bool removed;
  } cases[] = {
      {".tovalin-old-" + gone + "-0-0001", true},
      {".tovalin-old-" + std::to_string(::getpid()) + "-9-0001", true},
      {".tovalin-old-1-0-0001", false},  // a living process's
      {".tovalin-old-" + gone + "-0-0002", false},
      {".tovalin-old-" + gone + "-0001", false},
      {".tovalin-old-x-0-0001", false},
  };
  for (const auto& c : cases) {
    WriteFile(app + c.name + "/a/b/page.htm", "old");
    fs::create_directory_symlink(outside.path(), app + c.name + "/a/out");
    fs::create_symlink(outside.path() + "keep.txt", app + c.name + "/keep.txt");
  }
  // The last new site itself, with links out too.
  WriteFile(NewSitePath() + "old/page.htm", "old");
  fs::create_directory_symlink(outside.path(), NewSitePath() + "old/out");
  fs::create_symlink(outside.path() + "keep.txt", NewSitePath() + "keep.txt");

  ASSERT_EQ(RunExpansion(controls, noReport), RunOutcome::Finished);
  for (const auto& c : cases) EXPECT_EQ(PathExists(app + c.name), !c.removed) << c.name;
  EXPECT_EQ(ReadFile(outside.path() + "keep.txt"), "keep");
  EXPECT_FALSE(PathExists(NewSitePath() + "old"));
  EXPECT_TRUE(PathExists(NewSitePath() + "index.htm"));
  for (const auto& e : fs::directory_iterator(app))
    if (SetAsideOwner(e.path().filename().string(), "0001") == std::stol(gone)) ADD_FAILURE() << e.path();
  for (const auto& e : fs::recursive_directory_iterator(NewSitePath()))
    EXPECT_EQ(e.path().string().find("tovalin-old"), std::string::npos) << e.path();
}

// What the removal of the last new site cannot remove holds room on the
// disk: the run goes on from a fresh new site and its summary says where
// that stays; the next run removes it.
TEST_F(RunStartTest, WhatTheRemovalCannotRemoveIsNamedAndTheNextRunRemovesIt) {
  WriteFile(NewSitePath() + "a.htm", "a");
  WriteFile(NewSitePath() + "sub/locked.htm", "b");
  disk::SetRemoveFault([](std::string_view path) { return path.ends_with("/sub/locked.htm") ? EACCES : 0; });
  ASSERT_EQ(RunExpansion(controls, noReport), RunOutcome::Finished);
  disk::SetRemoveFault({});
  EXPECT_FALSE(PathExists(NewSitePath() + "sub"));
  EXPECT_TRUE(PathExists(NewSitePath() + "index.htm"));
  const std::string summary = RunProblemSummary("");
  EXPECT_NE(summary.find("could not be removed: " + fx.app.path() + ".tovalin-old-"), std::string::npos) << summary;
  EXPECT_NE(summary.find("/sub/locked.htm (Permission denied)"), std::string::npos) << summary;

  RunControls again;
  ASSERT_EQ(RunExpansion(again, noReport), RunOutcome::Finished);
  for (const auto& e : fs::directory_iterator(fx.app.path()))
    EXPECT_EQ(SetAsideOwner(e.path().filename().string(), "0001"), 0) << e.path();
  EXPECT_EQ(RunProblemSummary("").find("could not be removed"), std::string::npos);
}

// The room the last new site frees counts: a run whose disk looks full
// while that site is still being removed waits for the removal and asks the
// disk again before it stops.
TEST_F(RunStartTest, TheReserveWaitsForTheLastNewSitesRemovalBeforeItStops) {
  for (int i = 0; i < 200; ++i) WriteFile(NewSitePath() + "f" + std::to_string(i % 10) + "/" + std::to_string(i), "x");
  const auto removing = [&] {
    for (const auto& e : fs::directory_iterator(fx.app.path()))
      if (SetAsideOwner(e.path().filename().string(), "0001")) return true;
    return false;
  };
  // Full, down to the reserve, until the old site is gone.
  constexpr std::uint64_t MiB = 1 << 20;
  std::atomic<bool> askedWhileRemoving{false};
  disk::SetDiskSpaceQuery([&](const std::string&) {
    if (!removing()) return disk::DiskSpace{100 * MiB, 50 * MiB};
    askedWhileRemoving = true;
    return disk::DiskSpace{100 * MiB, 5 * MiB};
  });
  // The removal goes on at least until the disk was asked while it did.
  disk::SetRemoveFault([&](std::string_view) {
    for (int i = 0; i < 500 && !askedWhileRemoving; ++i) ::usleep(10000);
    return 0;
  });
  EXPECT_EQ(RunExpansion(controls, noReport), RunOutcome::Finished);
  EXPECT_TRUE(askedWhileRemoving);
  EXPECT_FALSE(Counters().StoppedByError) << Counters().StopReason();
  EXPECT_FALSE(removing());
  EXPECT_EQ(ReadFile(NewSitePath() + "index.htm").empty(), false);
}

// A re-run writes exactly the new site the first run wrote, into the new
// site under its own name: the last one goes whole, swapped for an empty
// folder, and nothing of it stays beside.
TEST_F(RunStartTest, ARerunWritesExactlyTheNewSiteOfTheFirstRun) {
  sitegen::SiteSpec spec;
  spec.pages = 40;
  spec.pagesPerFolder = 10;
  sitegen::GenerateSite(site.path(), spec);
  ASSERT_EQ(RunExpansion(controls, noReport), RunOutcome::Finished);
  const auto first = Snapshot(NewSitePath());
  ASSERT_GT(first.size(), 40u);
  WriteFile(NewSitePath() + "gone/since.htm", "a page since removed from the site");
  struct stat before {};
  ::stat(NewSitePath().c_str(), &before);

  SeedRandom(7);
  Counters().Reset();
  RunControls again;
  ASSERT_EQ(RunExpansion(again, noReport), RunOutcome::Finished);
  EXPECT_EQ(Snapshot(NewSitePath()), first);
  struct stat after {};
  ::stat(NewSitePath().c_str(), &after);
  EXPECT_NE(after.st_ino, before.st_ino);
  for (const auto& e : fs::directory_iterator(fx.app.path()))
    EXPECT_EQ(SetAsideOwner(e.path().filename().string(), "0001"), 0) << e.path();
}

// Temporaries of the program whose maker is gone are removed in the folders
// the run writes; a living maker's, files that only look alike, files below
// the store and another project's stay. The site's own hidden files, copied
// into the new site, are never taken for temporaries.
TEST_F(RunStartTest, OnlyTemporariesOfGoneProcessesAreRemovedWhereTheRunWrites) {
  const std::string gone = std::to_string(GonePid()), alive = std::to_string(::getpid());
  const std::string app = fx.app.path(), store = StorePath();
  const struct {
    std::string path;
    bool removed;
  } cases[] = {
      {app + ".tovalin-" + gone + "-1", true},
      {app + ".tovalin-" + alive + "-1", false},
      {app + ".tovalin-user-notes.txt", false},
      {store + ".tovalin-" + gone + "-2", true},
      {store + ".tovalin-copy-" + gone + "-3", true},
      {store + ".tovalin-copy-" + alive + "-3", false},
      {store + ".tovalin-user-notes.txt", false},
      {store + "mine/.tovalin-" + gone + "-4", false},
      {app + "0002_store/.tovalin-" + gone + "-5", false},
  };
  for (const auto& c : cases) WriteFile(c.path, "half");
  WriteFile(site.path() + ".tovalin-" + gone + "-6", "the site's own");
  ASSERT_EQ(RunExpansion(controls, noReport), RunOutcome::Finished);
  for (const auto& c : cases) EXPECT_EQ(PathExists(c.path), !c.removed) << c.path;
  EXPECT_EQ(ReadFile(NewSitePath() + ".tovalin-" + gone + "-6"), "the site's own");

  // A run cut short: the next counts what it removed, not the site's files.
  WriteFile(store + kRunLockName, "running " + gone + "\r\n");
  WriteFile(store + ".tovalin-" + gone + "-7", "half");
  fx.ui.messages.clear();
  RunControls again;
  ASSERT_EQ(RunExpansion(again, noReport), RunOutcome::Finished);
  EXPECT_NE(Shown().find("did not finish"), std::string::npos) << Shown();
  EXPECT_NE(Shown().find("  1 unfinished temporary files it had left were removed."), std::string::npos) << Shown();
  EXPECT_EQ(ReadFile(NewSitePath() + ".tovalin-" + gone + "-6"), "the site's own");
}

// The run stops while the new site's disk still has its reserve: it says so,
// its report says the new site is incomplete, and it ends with status 1.
TEST_F(RunStartTest, TheRunStopsWhileTheDisksReserveIsFree) {
  sitegen::SiteSpec spec;
  spec.pages = 60;
  spec.pagesPerFolder = 15;
  spec.pageBytes = 3000;
  sitegen::GenerateSite(site.path(), spec);
  // 5 MiB kept on a disk of 100 MiB, and room for about 300 KB more.
  constexpr std::uint64_t MiB = 1 << 20;
  disk::SetDiskSpaceQuery([&](const std::string&) {
    const std::uint64_t used = Used(), free = 5 * MiB + 300 * 1024;
    return disk::DiskSpace{100 * MiB, used < free ? free - used : 0};
  });
  RunDriver driver(controls);
  driver.StartWalk();
  EXPECT_EQ(driver.WaitWalk(), RunOutcome::Cancelled);
  EXPECT_TRUE(Counters().StoppedByError);
  EXPECT_NE(Counters().StopReason().find("5.0 MiB (5 % of the disk, at most 1 GiB)"), std::string::npos)
      << Counters().StopReason();
  // Writes going on at once may each have seen the room before the others.
  EXPECT_LE(Used(), 300u * 1024 + 64 * 1024);
  EXPECT_GT(Used(), 100u * 1024);

  struct : ReportProgress {
  } progress;
  ASSERT_TRUE(driver.StartReport(progress));
  EXPECT_TRUE(driver.WaitReport());
  EXPECT_NE(ReadFile(StorePath() + "report.html").find("incomplete"), std::string::npos);
  const RunEnding end = EndOfRun(RunOutcome::Cancelled, true, 0);
  EXPECT_EQ(end.status, 1);
  EXPECT_NE(end.message.find("room the run leaves free"), std::string::npos) << end.message;
}

// Copies made from the first copy of a page count their bytes against the
// reserve before they are written, as copies read from the site do: the run
// stops with the reserve whole, however fast it writes.
TEST_F(RunStartTest, CopiesMadeFromTheFirstCopyStopAtTheReserve) {
  struct KeepNothing {
    KeepNothing() { disk::Kept().SetMaxTotal(0); }
    ~KeepNothing() { disk::Kept().SetMaxTotal(disk::KeptBytes::kDefaultMaxTotal); }
  } keepNothing;
  std::string links;
  for (int i = 0; i < 100; ++i) links += "<a href=\"big.htm\">" + std::to_string(i) + "</a>\n";
  WriteFile(site.path() + "index.htm", links);
  WriteFile(site.path() + "big.htm", std::string(20000, 'b'));
  // Still long enough for later copies to be made from the first.
  struct stat st {};
  ::stat(site.path().c_str(), &st);
  ::usleep(st.st_mtim.tv_nsec != 0 ? 250'000 : 3'100'000);
  // 5 MiB kept on a disk of 100 MiB, and room for 400 KiB more: about 16 of
  // the 100 copies.
  constexpr std::uint64_t MiB = 1 << 20, room = 400 * 1024;
  disk::SetDiskSpaceQuery([&](const std::string&) {
    const std::uint64_t used = Used(), free = 5 * MiB + room;
    return disk::DiskSpace{100 * MiB, used < free ? free - used : 0};
  });
  RunDriver driver(controls);
  driver.StartWalk();
  EXPECT_EQ(driver.WaitWalk(), RunOutcome::Cancelled);
  EXPECT_TRUE(Counters().StoppedByError);
  EXPECT_NE(Counters().StopReason().find("room the run leaves free"), std::string::npos) << Counters().StopReason();
  EXPECT_LE(Used(), room);
  EXPECT_GT(Used(), room / 2);
}

// Copies of a page that cannot be read say so, not that it vanished; a
// folder that cannot be made is counted once, with the system's cause.
TEST_F(RunStartTest, CopiesAndFoldersThatFailNameTheirTrueCause) {
  const std::string s = site.path();
  WriteFile(s + "index.htm",
            "<a href=\"secret.htm\">1</a> <a href=\"secret.htm\">2</a> <a href=\"z/p.htm\">3</a> "
            "<a href=\"z/p.htm\">4</a> <a href=\"z/p.htm\">5</a>");
  WriteFile(s + "secret.htm", "s");
  WriteFile(s + "z/p.htm", "p");
  disk::SetReadFault([&](std::string_view path) { return path == s + "secret.htm"; });
  const std::string z = NewSitePath() + "z";
  disk::SetWriteFault(
      [&](std::string_view path) -> std::size_t { return path.substr(0, z.size()) == z ? 0 : std::string::npos; });
  RunExpansion(controls, noReport);
  const std::string summary = RunProblemSummary("");
  EXPECT_NE(summary.find("pages to copy that could not be read: 2 (Permission denied)"), std::string::npos) << summary;
  EXPECT_EQ(summary.find("vanished"), std::string::npos) << summary;
  EXPECT_NE(summary.find("folders of the new site that could not be made: 1 (No space left on device)"),
            std::string::npos)
      << summary;
}

}  // namespace
}  // namespace tovalin::test
