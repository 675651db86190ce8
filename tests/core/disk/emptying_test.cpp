// Emptying a folder (the last new site), the program's temporaries, and the
// room a run leaves free on the disk.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <set>
#include <string>

#include "core/base/error_report.h"
#include "core/disk/disk_entries.h"
#include "core/disk/file_services.h"
#include "core/disk/run_lock.h"
#include "core/disk/space_reserve.h"
#include "support/temp_dir.h"

namespace tovalin::test {
namespace {

namespace fs = std::filesystem;

struct SeamsOff {
  ~SeamsOff() {
    disk::SetRemoveFault({});
    disk::SetAsideFault({});
    disk::SetDiskSpaceQuery({});
  }
};

std::set<std::string> Left(const std::string& root) {
  std::set<std::string> left;
  for (const auto& e : fs::recursive_directory_iterator(root))
    left.insert(e.path().string().substr(root.size()) + (e.is_directory() ? "/" : ""));
  return left;
}

TEST(EmptyFolderTest, RemovesEverythingAndSaysWhatStayedAndWhy) {
  SeamsOff off;
  TempDir dir, outside;
  const std::string n = dir.path();
  WriteFile(n + "a.htm", "a");
  WriteFile(n + "sub/deep/b.htm", "b");
  WriteFile(n + "locked/c.htm", "c");
  WriteFile(n + "locked/d.htm", "d");
  WriteFile(outside.path() + "keep.htm", "keep");
  fs::create_symlink(outside.path(), n + "link");
  // A folder this user may not write: what is in it stays, with the cause.
  disk::SetRemoveFault([&](std::string_view path) { return path.find("/locked/") != path.npos ? EACCES : 0; });

  const FolderEmptying emptied = EmptyFolder(n);
  EXPECT_FALSE(emptied.Empty());
  EXPECT_FALSE(emptied.stopped);
  EXPECT_EQ(emptied.files, 3u);    // a.htm, b.htm and the link
  EXPECT_EQ(emptied.folders, 2u);  // sub/deep/, sub/
  EXPECT_EQ(emptied.stayedCount, 2u);
  const std::set<std::pair<std::string, int>> stayed(emptied.stayed.begin(), emptied.stayed.end());
  EXPECT_EQ(stayed, (std::set<std::pair<std::string, int>>{{"locked/c.htm", EACCES}, {"locked/d.htm", EACCES}}));
  EXPECT_EQ(Left(n), (std::set<std::string>{"locked/", "locked/c.htm", "locked/d.htm"}));
  EXPECT_EQ(ReadFile(outside.path() + "keep.htm"), "keep");

  disk::SetRemoveFault({});
  EXPECT_TRUE(EmptyFolder(n).Empty());
  EXPECT_TRUE(Left(n).empty());
}

TEST(EmptyFolderTest, AStopEndsItAtOnce) {
  TempDir dir;
  for (int i = 0; i < 50; ++i) WriteFile(dir.path() + "f/" + std::to_string(i) + ".htm", "x");
  int asked = 0;
  const FolderEmptying emptied = EmptyFolder(dir.path(), [&] { return ++asked > 10; });
  EXPECT_TRUE(emptied.stopped);
  EXPECT_FALSE(emptied.Empty());
  EXPECT_EQ(emptied.files, 9u);  // the folder itself was the first entry asked about
  EXPECT_EQ(Left(dir.path()).size(), 1u + 41u);
}

TEST(EmptyFolderTest, MountPointsBelowTheFolderAreReadFromTheSystemsList) {
  const std::string info =
      "22 1 0:21 / /proc rw - proc proc rw\n"
      "30 22 8:1 / /app/0001 rw - tmpfs tmpfs rw\n"
      "31 30 8:1 /x /app/0001/mnt rw - ext4 /dev/vda rw\n"
      "32 30 8:1 /y /app/0001/with\\040blank\\134s rw - ext4 /dev/vda rw\n"
      "33 30 8:1 /z /app/00010/other rw - ext4 /dev/vda rw\n"
      "34 30 8:1 /z /app/0001_store/m rw - ext4 /dev/vda rw\n"
      "35 30 8:1 /z /app/0001/mnt rw - ext4 /dev/vda rw\n"
      "broken line\n";
  const std::vector<std::string> want = {"/app/0001/mnt", "/app/0001/with blank\\s"};
  EXPECT_EQ(disk::MountsIn(info, "/app/0001/"), want);
  EXPECT_EQ(disk::MountsIn(info, "/app/0001"), want);
  EXPECT_TRUE(disk::MountsIn(info, "/app/0002/").empty());
}

// A folder mounted inside the folder (here a bind mount of another folder,
// on the same file system) is named and never emptied, also when it came
// after the look for mounts.
TEST(EmptyFolderTest, NeverEntersAMountBelowTheFolder) {
  TempDir dir, other;
  WriteFile(dir.path() + "a.htm", "a");
  WriteFile(other.path() + "marker.txt", "marker");
  MakeFolders(dir.path() + "mnt");
  if (::mount(other.path().c_str(), (dir.path() + "mnt").c_str(), nullptr, MS_BIND, nullptr) != 0)
    GTEST_SKIP() << "no bind mount here: " << SystemErrorText(errno);
  EXPECT_EQ(MountsBelow(dir.path()), std::vector<std::string>{dir.path() + "mnt"});
  const FolderEmptying emptied = EmptyFolder(dir.path());
  ::umount2((dir.path() + "mnt").c_str(), MNT_DETACH);
  EXPECT_EQ(emptied.files, 1u);
  ASSERT_EQ(emptied.stayed.size(), 1u);
  EXPECT_EQ(emptied.stayed[0], std::make_pair(std::string("mnt/"), kOtherMount));
  EXPECT_EQ(ReadFile(other.path() + "marker.txt"), "marker");
}

// The new site of a re-run, confined as a run confines it (the driver and
// the run each hold a confinement of it), holding the last run's files.
class EmptyingAsideTest : public ::testing::Test {
 protected:
  EmptyingAsideTest() {
    WriteFile(site + "old.htm", "old");
    WriteFile(site + "sub/deep/old.htm", "old");
  }
  ~EmptyingAsideTest() override { disk::SetAsideFault({}); }

  // What the run writes once the new site is emptied, through the disk
  // layer, as a run writes; what the emptying did.
  struct Emptied {
    FolderEmptying inPlace, left;
  };
  Emptied EmptyAndWrite() {
    const disk::Confinement driver({site}), run({site, store.path()});
    Emptied out;
    EmptyingAside emptying(site, {});
    disk::SetAsideFault({});
    out.inPlace = emptying.InPlace();
    EXPECT_TRUE(WriteWholeFile(site + "index.htm", "new"));
    EXPECT_TRUE(MakeDir(site + "sub/"));
    EXPECT_TRUE(WriteWholeFile(site + "sub/page.htm", "new"));
    out.left = emptying.Finish();
    return out;
  }
  // What the project's folder holds beside the new site.
  std::set<std::string> Beside() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(app.path())) names.insert(e.path().filename().string());
    return names;
  }
  static ino_t Inode(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_ino;
  }

  TempDir app, store;
  const std::string site = app.path() + "0001/";
  const std::set<std::string> written = {"index.htm", "sub/", "sub/page.htm"};
};

// The last new site is swapped in one step for an empty folder made beside
// it. A step before the swap that fails (the empty folder not made or not
// opened, no handle to spare for a root, a file system without the
// exchange) changes nothing: the new site is emptied in place instead. Either
// way the run's writes land in the new site under its own name, never in the
// hidden folder being removed, and nothing is left beside it.
TEST_F(EmptyingAsideTest, TheRunsWritesLandInTheNewSiteWhicheverStepFails) {
  using disk::AsideStep;
  const struct {
    const char* what;
    AsideStep step;
    int failingCall;  // of that step, counted from 1; 0: none fails
    int error;
  } cases[] = {
      {"nothing fails", AsideStep::Exchange, 0, 0},
      {"the empty folder cannot be made", AsideStep::Make, 1, EACCES},
      {"the empty folder cannot be opened", AsideStep::Open, 1, EMFILE},
      {"the second root gets no handle", AsideStep::Copy, 2, EMFILE},
      {"the file system cannot exchange", AsideStep::Exchange, 1, EINVAL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(site + "old.htm", "old");
    WriteFile(site + "sub/deep/old.htm", "old");
    const ino_t before = Inode(site);
    int calls = 0;
    disk::SetAsideFault(
        [&](AsideStep step, std::string_view) { return step == c.step && ++calls == c.failingCall ? c.error : 0; });
    const Emptied emptied = EmptyAndWrite();
    const bool swapped = c.failingCall == 0;
    EXPECT_EQ(Inode(site) != before, swapped);
    EXPECT_TRUE(emptied.inPlace.Empty());
    EXPECT_EQ(emptied.inPlace.files, swapped ? 0u : 2u);
    EXPECT_TRUE(emptied.left.Empty());
    EXPECT_EQ(Left(site), written);
    EXPECT_EQ(ReadFile(site + "sub/page.htm"), "new");
    EXPECT_EQ(Beside(), std::set<std::string>{"0001"});
    RemoveAll(site + "index.htm");
    RemoveAll(site + "sub");
  }
}

// Another process that renames the new site away and makes one of its own
// just before the swap never makes the run write elsewhere than under the
// new site's name.
TEST_F(EmptyingAsideTest, ANewSiteReplacedJustBeforeTheSwapStillTakesTheRunsWrites) {
  disk::SetAsideFault([&](disk::AsideStep step, std::string_view) {
    if (step == disk::AsideStep::Exchange && !PathExists(app.path() + "moved")) {
      fs::rename(site, app.path() + "moved");
      WriteFile(site + "theirs.htm", "theirs");
    }
    return 0;
  });
  const Emptied emptied = EmptyAndWrite();
  EXPECT_TRUE(emptied.left.Empty());
  EXPECT_EQ(Left(site), written);
  EXPECT_EQ(Beside(), (std::set<std::string>{"0001", "moved"}));
  EXPECT_EQ(ReadFile(app.path() + "moved/old.htm"), "old");
}

TEST(TemporariesTest, OnlyTheProgramsOwnNamesCarryAnOwner) {
  const struct {
    const char* name;
    long owner;
  } cases[] = {
      {".tovalin-4242-7", 4242}, {".tovalin-copy-4242-7", 4242}, {".tovalin-user-notes.txt", 0},
      {".tovalin-4242", 0},      {".tovalin-4242-7.bak", 0},     {".tovalin-copy-4242", 0},
      {".tovalin.lock", 0},      {"tovalin-4242-7", 0},          {".tovalin--7", 0},
      {".tovalin-0-1", 0},       {".tovalin-99999999999-1", 0},  {".tovalin-12a-1", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(disk::TemporaryOwner(c.name), c.owner) << c.name;
}

// In the folder given, a temporary whose maker is gone goes; one whose maker
// runs stays, and so does anything that only looks like one, or lies below.
TEST(TemporariesTest, OnlyThoseOfGoneProcessesAreRemoved) {
  TempDir dir;
  const std::string gone = std::to_string(GonePid());
  const std::string alive = std::to_string(::getpid());
  const struct {
    std::string name;
    bool removed;
  } cases[] = {
      {".tovalin-" + gone + "-1", true},      {".tovalin-copy-" + gone + "-2", true},
      {".tovalin-" + alive + "-3", false},    {".tovalin-copy-" + alive + "-4", false},
      {".tovalin-user-notes.txt", false},     {".tovalin-" + gone, false},
      {"sub/.tovalin-" + gone + "-5", false}, {".tovalin.lock", false},
  };
  for (const auto& c : cases) WriteFile(dir.path() + c.name, "half");
  EXPECT_EQ(RemoveLeftOverTemporaries(dir.path()), 2u);
  for (const auto& c : cases) EXPECT_EQ(PathExists(dir.path() + c.name), !c.removed) << c.name;
}

// What stands where the run lock's file goes is named, not just "cannot be used".
TEST(RunLockTest, SaysWhatKeepsTheLockFromBeingTaken) {
  TempDir store, elsewhere;
  const std::string lock = store.path() + kRunLockName;
  const struct {
    const char* what;
    std::function<void()> make;
    const char* why;
  } cases[] = {
      {"a link", [&] { fs::create_symlink(elsewhere.path() + "x", lock); }, "is a symbolic link"},
      {"a folder", [&] { MakeFolders(lock); }, "is a folder"},
      {"a pipe", [&] { ::mkfifo(lock.c_str(), 0600); }, "is not a plain file"},
  };
  for (const auto& c : cases) {
    c.make();
    ProjectRunLock::Result result;
    bool interrupted = false;
    std::string why;
    EXPECT_EQ(ProjectRunLock::Take(store.path(), result, interrupted, &why), nullptr) << c.what;
    EXPECT_EQ(result, ProjectRunLock::Result::Failed) << c.what;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.what << ": " << why;
    RemoveAll(lock);
  }
  EXPECT_FALSE(PathExists(elsewhere.path() + "x"));
}

TEST(DiskReserveTest, IsTheSmallerOfOneGibAndFivePercentOfTheDisk) {
  constexpr std::uint64_t MiB = 1 << 20, GiB = std::uint64_t{1} << 30;
  EXPECT_EQ(DiskReserveFor(20 * MiB), MiB);
  EXPECT_EQ(DiskReserveFor(10 * GiB), 512 * MiB);
  EXPECT_EQ(DiskReserveFor(20 * GiB), GiB);
  EXPECT_EQ(DiskReserveFor(4000 * GiB), GiB);
  EXPECT_EQ(DiskReserveFor(0), 0u);
}

// Writes below the kept folder stop once they would eat into the reserve;
// the first refusal says why once, and from then on every write there is
// refused. Writes elsewhere, and once the keeping has ended, go on.
TEST(DiskReserveTest, WritesStopShortOfTheReserve) {
  SeamsOff off;
  TempDir dir, elsewhere;
  constexpr std::uint64_t MiB = 1 << 20;
  std::uint64_t free = 100 * MiB;
  disk::SetDiskSpaceQuery([&](const std::string&) { return disk::DiskSpace{200 * MiB, free}; });
  {
    const KeepDiskReserve keep(dir.path());  // 10 MiB kept
    EXPECT_TRUE(disk::RoomFor(dir.path() + "a.htm", 80 * MiB));
    free = 20 * MiB;  // the disk fills as files are written
    EXPECT_TRUE(disk::TakeReserveStop().empty());
    EXPECT_TRUE(disk::RoomFor(dir.path() + "b.htm", 9 * MiB));
    free = 11 * MiB;
    EXPECT_FALSE(disk::RoomFor(dir.path() + "sub/c.htm", 2 * MiB));
    EXPECT_EQ(errno, kReserveReached);
    const std::string why = disk::TakeReserveStop();
    EXPECT_NE(why.find("10.0 MiB"), std::string::npos) << why;
    EXPECT_NE(why.find(dir.path()), std::string::npos) << why;
    EXPECT_TRUE(disk::TakeReserveStop().empty());
    free = 100 * MiB;
    EXPECT_FALSE(disk::RoomFor(dir.path() + "d.htm", 1));
    EXPECT_TRUE(disk::RoomFor(elsewhere.path() + "e.htm", 50 * MiB));
    // The seam reaches the real writes too.
    EXPECT_FALSE(WriteWholeFile(dir.path() + "f.htm", "f"));
    EXPECT_FALSE(PathExists(dir.path() + "f.htm"));
  }
  EXPECT_TRUE(disk::RoomFor(dir.path() + "g.htm", 90 * MiB));
  EXPECT_TRUE(WriteWholeFile(dir.path() + "g.htm", "g"));
}

// While a write to the new site waits for the last new site's removal, no
// other write waits with it: not one elsewhere (the desktop saving its
// filters, say), and not one to the new site that fits the room there is.
TEST(DiskReserveTest, AWaitForTheLastNewSitesRemovalHoldsUpNoOtherWrite) {
  SeamsOff off;
  TempDir app, elsewhere;
  const std::string site = app.path() + "0001/";
  WriteFile(site + "old.htm", "old");
  std::atomic<bool> removable{false};
  disk::SetRemoveFault([&](std::string_view) {
    while (!removable) ::usleep(1000);
    return 0;
  });
  constexpr std::uint64_t MiB = 1 << 20;
  std::atomic<int> asked{0};
  disk::SetDiskSpaceQuery([&](const std::string&) {
    ++asked;
    return disk::DiskSpace{200 * MiB, 20 * MiB};  // 10 MiB kept, 10 MiB to write
  });
  EmptyingAside emptying(site, {});
  const KeepDiskReserve keep(site);
  ASSERT_EQ(asked, 1);
  auto big = std::async(std::launch::async, [&] { return disk::RoomFor(site + "big.htm", 50 * MiB); });
  // Asked the disk, found too little room, and waits for the removal.
  while (asked < 2) ::usleep(1000);
  auto others = std::async(std::launch::async, [&] {
    return disk::RoomFor(elsewhere.path() + "filters.lst", 1) && disk::RoomFor(site + "small.htm", MiB);
  });
  const bool othersWent = others.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  const bool bigWaited = big.wait_for(std::chrono::seconds(0)) == std::future_status::timeout;
  removable = true;
  EXPECT_TRUE(othersWent);
  EXPECT_TRUE(bigWaited);
  EXPECT_TRUE(others.get());
  EXPECT_FALSE(big.get());  // the removal freed too little
  EXPECT_TRUE(emptying.Finish().Empty());
}

}  // namespace
}  // namespace tovalin::test
