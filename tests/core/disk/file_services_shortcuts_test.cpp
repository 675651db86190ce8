// The file services' shortcuts for bulk runs (remembered folders and
// listings, copies without temporary files, rewrites in place) must answer as
// the plain services do, also after the disk has changed under them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/base/app_vars.h"
#include "core/base/strings.h"
#include "core/disk/disk_entries.h"
#include "core/disk/file_services.h"
#include "core/disk/kept_bytes.h"
#include "core/disk/made_names.h"
#include "support/open_counter.h"
#include "support/temp_dir.h"

namespace tovalin::test {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

TEST(LowerAsciiBulkTest, EveryByteAtEveryOffsetAsOneByOne) {
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  for (std::size_t offset = 0; offset < 9; ++offset) {
    const std::string text = std::string(offset, 'Q') + all + "XYZ";
    std::string expected = text;
    for (char& c : expected) c = LowerAscii(c);
    EXPECT_EQ(LowerAscii(text), expected) << offset;
  }
}

class FileServicesShortcutTest : public ::testing::Test {
 protected:
  AppFixture fx;
  std::string root() const { return fx.app.path(); }

  // Every path a lookup looks at, through the stat seam; a run's trust in its
  // site folder ends with it.
  struct LookRecorder {
    std::vector<std::string> looks;
    LookRecorder() {
      disk::SetStatFault([this](std::string_view path) {
        looks.emplace_back(path);
        return false;
      });
    }
    ~LookRecorder() {
      disk::SetStatFault({});
      ForgetSiteFolder();
    }
    LookRecorder(const LookRecorder&) = delete;
    LookRecorder& operator=(const LookRecorder&) = delete;
  };
};

TEST_F(FileServicesShortcutTest, RememberedFoldersFollowTheDisk) {
  WriteFile(root() + "Site/Docs/a.htm", "a");
  ASSERT_EQ(ResolveCase(root() + "site/docs/a.htm"), root() + "Site/Docs/a.htm");
  ASSERT_EQ(ResolveCase(root() + "site/docs/"), root() + "Site/Docs/");
  ASSERT_EQ(ResolveCase(root() + "site/docs/"), root() + "Site/Docs/");

  // The folder renamed: the old answer is not given again.
  fs::rename(root() + "Site/Docs", root() + "Site/Papers");
  EXPECT_FALSE(ifDirExists(root() + "site/docs/"));
  EXPECT_FALSE(FileExists(root() + "site/docs/a.htm"));
  EXPECT_EQ(ResolveCase(root() + "site/papers/A.HTM"), root() + "Site/Papers/a.htm");

  // A folder that was found once and is now a symbolic link is not followed.
  fs::rename(root() + "Site/Papers", root() + "Elsewhere");
  fs::create_directory_symlink(root() + "Elsewhere", root() + "Site/Papers");
  EXPECT_FALSE(FileExists(root() + "site/papers/a.htm"));
  EXPECT_FALSE(LoadFile(root() + "Site/Papers/a.htm"));
  EXPECT_TRUE(ListFiles(root() + "Site/Papers").empty());

  // Names that appear after a lookup are found; names that go are not.
  WriteFile(root() + "Elsewhere/B.htm", "b");
  EXPECT_EQ(ResolveCase(root() + "elsewhere/b.htm"), root() + "Elsewhere/B.htm");
  fs::remove(root() + "Elsewhere/B.htm");
  EXPECT_FALSE(FileExists(root() + "elsewhere/b.htm"));
  WriteFile(root() + "Elsewhere/b.HTM", "b2");
  EXPECT_EQ(LoadFile(root() + "elsewhere/B.htm"), "b2");
}

// While a run trusts its site folder, what a lookup found there is taken
// again without a look; what was found before the run, what lies elsewhere,
// and everything once the run ends are looked at as before.
// A name found in another letter case is not given once the exact name is
// there too, also in the site folder a run trusts.
TEST_F(FileServicesShortcutTest, AnExactNameThatAppearsComesBeforeTheCaseVariantFoundEarlier) {
  for (const bool trusted : {false, true}) {
    SCOPED_TRACE(trusted ? "trusted" : "not trusted");
    const std::string site = root() + (trusted ? "t/" : "u/");
    WriteFile(site + "A.HTM", "upper");
    if (trusted) TrustSiteFolder(site);
    ASSERT_EQ(ResolveCase(site + "a.htm"), site + "A.HTM");
    ASSERT_EQ(ResolveCase(site + "a.htm"), site + "A.HTM");
    WriteFile(site + "a.htm", "lower");
    EXPECT_EQ(ResolveCase(site + "a.htm"), site + "a.htm");
    EXPECT_EQ(LoadFile(ResolveCase(site + "a.htm").value_or("")).value_or(""), "lower");
    ForgetSiteFolder();
  }
}

TEST_F(FileServicesShortcutTest, WhatARunFoundInItsSiteFolderStandsUntilItEnds) {
  WriteFile(root() + "Site/Docs/a.htm", "a");
  WriteFile(root() + "Site/gone.htm", "g");
  WriteFile(root() + "other/b.htm", "b");
  LookRecorder recorder;
  std::vector<std::string>& looks = recorder.looks;
  const std::string site = root() + "Site";
  const auto looksAt = [&](const std::string& path) {
    looks.clear();
    EXPECT_TRUE(path.back() == '/' ? ifDirExists(path) : FileExists(path)) << path;
    return !looks.empty();
  };
  ASSERT_TRUE(FileExists(site + "/docs/A.htm"));
  ASSERT_TRUE(FileExists(site + "/gone.htm"));
  ASSERT_TRUE(FileExists(root() + "other/b.htm"));

  TrustSiteFolder(site);
  EXPECT_TRUE(looksAt(site + "/docs/A.htm"));  // found before the run
  EXPECT_FALSE(looksAt(site + "/docs/"));
  // Found in another letter case: one look, whether the exact name is there now.
  looks.clear();
  EXPECT_TRUE(FileExists(site + "/docs/A.htm"));
  EXPECT_EQ(looks, std::vector<std::string>{site + "/docs/A.htm"});
  // Under its own name: none.
  EXPECT_TRUE(looksAt(site + "/Docs/a.htm"));
  EXPECT_FALSE(looksAt(site + "/Docs/a.htm"));
  EXPECT_EQ(StampOf(site + "/docs/A.htm")->size, 1);
  EXPECT_TRUE(looksAt(root() + "other/b.htm"));
  EXPECT_TRUE(looksAt(root() + "other/b.htm"));

  // A file removed under the run still counts as there; it cannot be read.
  EXPECT_TRUE(looksAt(site + "/gone.htm"));
  fs::remove(site + "/gone.htm");
  EXPECT_FALSE(looksAt(site + "/gone.htm"));
  EXPECT_FALSE(LoadFile(site + "/gone.htm"));

  // Once the run has ended, what went is missing.
  ForgetSiteFolder();
  EXPECT_FALSE(FileExists(site + "/gone.htm"));
  TrustSiteFolder(site);
  EXPECT_FALSE(FileExists(site + "/gone.htm"));
}

// A broken link asks for a name that is not there, on every page that has it:
// while a run trusts its site folder, the folder's listing that the run took
// tells that without a look, also below a folder that is not there. A listing
// taken before the run is not trusted.
TEST_F(FileServicesShortcutTest, ARunTellsMissingNamesInItsSiteFolderFromWhatItListed) {
  const std::string site = root() + "Site";
  WriteFile(site + "/Docs/Page.HTM", "p");
  // A listing is kept once the folder's stamps are a moment old.
  const auto age = [&] {
    struct stat st {};
    ASSERT_EQ(::stat((site + "/Docs").c_str(), &st), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(st.st_mtim.tv_nsec != 0 ? 250 : 3100));
  };
  age();
  LookRecorder recorder;
  std::vector<std::string>& looks = recorder.looks;
  const auto looksFor = [&](const std::string& path) {
    looks.clear();
    EXPECT_FALSE(FileExists(path)) << path;
    return looks;
  };

  // Listed before the run: the name added since is found under the trust.
  EXPECT_FALSE(FileExists(site + "/docs/added.htm"));
  WriteFile(site + "/Docs/Added.htm", "a");
  age();
  TrustSiteFolder(site);
  EXPECT_EQ(ResolveCase(site + "/docs/added.htm"), site + "/Docs/Added.htm");

  EXPECT_EQ(ResolveCase(site + "/docs/page.htm"), site + "/Docs/Page.HTM");
  EXPECT_TRUE(looksFor(site + "/docs/missing.htm").empty());
  EXPECT_TRUE(looksFor(site + "/docs/gone/missing.htm").empty());

  // A name that appears under the run is not seen until it ends.
  WriteFile(site + "/Docs/late.htm", "l");
  EXPECT_FALSE(FileExists(site + "/docs/late.htm"));
  ForgetSiteFolder();
  EXPECT_TRUE(FileExists(site + "/docs/late.htm"));

  // Outside a run every miss looks, but only below the nearest folder found.
  EXPECT_FALSE(looksFor(site + "/docs/missing.htm").empty());
  for (const std::string& look : looksFor(site + "/docs/gone/missing.htm"))
    EXPECT_TRUE(look.starts_with(site + "/Docs")) << look;
}

TEST_F(FileServicesShortcutTest, AFolderListingThatIsOldStillMeetsLaterChanges) {
  WriteFile(root() + "old/Page.HTM", "p");
  WriteFile(root() + "old/Other.htm", "o");
  // Make the folder look unchanged for a long time, so its listing is kept.
  const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(root() + "old", longAgo);
  EXPECT_EQ(ResolveCase(root() + "old/page.htm"), root() + "old/Page.HTM");
  EXPECT_FALSE(FileExists(root() + "old/missing.htm"));

  WriteFile(root() + "old/Missing.HTM", "m");  // the folder changes: its listing is read again
  EXPECT_EQ(ResolveCase(root() + "old/missing.htm"), root() + "old/Missing.HTM");
  fs::remove(root() + "old/Page.HTM");
  EXPECT_FALSE(FileExists(root() + "old/page.htm"));
}

TEST_F(FileServicesShortcutTest, CopyFileWritesNewNamesReplacesOldOnesAndMakesFolders) {
  WriteFile(root() + "src/a.htm", "new");
  EXPECT_EQ(CopyFile(root() + "src/a.htm", root() + "out/deep/a.htm"), 0);  // folders made
  EXPECT_EQ(ReadFile(root() + "out/deep/a.htm"), "new");
  WriteFile(root() + "out/b.htm", "old content, longer");
  EXPECT_EQ(CopyFile(root() + "src/a.htm", root() + "out/b.htm"), 0);  // replaced
  EXPECT_EQ(ReadFile(root() + "out/b.htm"), "new");

  EXPECT_EQ(CopyFile(root() + "src/gone.htm", root() + "out/c.htm"), 1);
  EXPECT_FALSE(fs::exists(root() + "out/c.htm"));
  EXPECT_TRUE(fx.ui.messages.empty());

  // A symbolic link in the destination's place is replaced, never written through.
  WriteFile(root() + "target.htm", "keep");
  fs::create_symlink(root() + "target.htm", root() + "out/link.htm");
  EXPECT_EQ(CopyFile(root() + "src/a.htm", root() + "out/link.htm"), 0);
  EXPECT_EQ(ReadFile(root() + "target.htm"), "keep");
  EXPECT_EQ(ReadFile(root() + "out/link.htm"), "new");
}

TEST_F(FileServicesShortcutTest, CopyToAFreeNameLeavesATakenNameAlone) {
  WriteFile(root() + "src/a.htm", "new");
  WriteFile(root() + "out/taken.htm", "old");
  EXPECT_EQ(CopyFoundFileToFreeName(root() + "src/a.htm", root() + "out/taken.htm"), 2);
  EXPECT_EQ(ReadFile(root() + "out/taken.htm"), "old");
  EXPECT_EQ(CopyFoundFileToFreeName(root() + "src/a.htm", root() + "out/sub/free.htm"), 0);
  EXPECT_EQ(ReadFile(root() + "out/sub/free.htm"), "new");
  EXPECT_TRUE(fx.ui.messages.empty());
  // A folder in the way is no name to skip: the copy fails and says so.
  MakeFolders(root() + "out/folder.htm");
  EXPECT_EQ(CopyFoundFileToFreeName(root() + "src/a.htm", root() + "out/folder.htm"), 1);
  EXPECT_EQ(fx.ui.messages.size(), 1u);
}

// A folder's listing is kept once its stamps are a moment old (those of a
// site made just before a run are); a change right after the listing was
// kept still gives the folder new stamps, and the listing is read again.
TEST_F(FileServicesShortcutTest, AListingKeptAMomentAfterAChangeMeetsTheNextOne) {
  WriteFile(root() + "new/Page.HTM", "p");
  struct stat st {};
  ASSERT_EQ(::stat((root() + "new").c_str(), &st), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(st.st_mtim.tv_nsec != 0 ? 250 : 3100));
  EXPECT_FALSE(FileExists(root() + "new/missing.htm"));  // listed, and kept
  EXPECT_EQ(ResolveCase(root() + "new/page.htm"), root() + "new/Page.HTM");
  for (int i = 0; i < 3; ++i) {
    WriteFile(root() + "new/Missing" + std::to_string(i) + ".HTM", "m");
    EXPECT_EQ(ResolveCase(root() + "new/missing" + std::to_string(i) + ".htm"),
              root() + "new/Missing" + std::to_string(i) + ".HTM");
  }
  fs::rename(root() + "new/Page.HTM", root() + "new/Renamed.HTM");
  EXPECT_FALSE(FileExists(root() + "new/page.htm"));
  EXPECT_EQ(ResolveCase(root() + "new/renamed.htm"), root() + "new/Renamed.HTM");
}

// Copies go from file to file without passing through memory, or through a
// buffer where the two files cannot share that: either way every byte arrives,
// also of a file that grew after the lookup saw it.
TEST_F(FileServicesShortcutTest, CopiesAreWholeWhateverTheSizeOrFileSystem) {
  std::string big;
  for (std::size_t i = 0; i < 3 * 65536 + 7; ++i) big += static_cast<char>(i * 7 % 251);
  const std::pair<const char*, std::string> cases[] = {{"empty", ""}, {"one", "x"}, {"big", big}};
  for (const auto& [name, bytes] : cases) {
    WriteFile(root() + "src/" + name + ".htm", bytes);
    EXPECT_EQ(CopyFoundFileToFreeName(root() + "src/" + name + ".htm", root() + "out/" + name + ".htm"), 0) << name;
    EXPECT_EQ(ReadFile(root() + "out/" + name + ".htm"), bytes) << name;
  }

  // Grown after the lookup: the copy has the bytes the file has now.
  ASSERT_TRUE(FileExists(root() + "src/one.htm"));
  WriteFile(root() + "src/one.htm", "x" + big);
  EXPECT_EQ(CopyFile(root() + "src/one.htm", root() + "out/grown.htm"), 0);
  EXPECT_EQ(ReadFile(root() + "out/grown.htm"), "x" + big);

  // Over an existing file, through a temporary one that does not stay.
  EXPECT_EQ(CopyFile(root() + "src/big.htm", root() + "out/one.htm"), 0);
  EXPECT_EQ(ReadFile(root() + "out/one.htm"), big);
  for (const auto& entry : fs::directory_iterator(root() + "out"))
    EXPECT_EQ(entry.path().filename().string().find(".tovalin"), std::string::npos) << entry.path();

  // From another file system, where there is one at hand (/dev/shm).
  struct stat here {
  }, shm{};
  if (::stat(root().c_str(), &here) == 0 && ::stat("/dev/shm", &shm) == 0 && here.st_dev != shm.st_dev &&
      ::access("/dev/shm", W_OK) == 0) {
    const std::string source = "/dev/shm/tovalin-copy-test-" + std::to_string(::getpid());
    WriteFile(source, big);
    EXPECT_EQ(CopyFile(source, root() + "out/other-fs.htm"), 0);
    fs::remove(source);
    EXPECT_EQ(ReadFile(root() + "out/other-fs.htm"), big);
  }

  // From a file a lookup has just given, opened without a second lookup.
  EXPECT_EQ(CopyFoundFileToFreeName(root() + "src/big.htm", root() + "out/found.htm"), 0);
  EXPECT_EQ(ReadFile(root() + "out/found.htm"), big);
  EXPECT_EQ(CopyFoundFileToFreeName(root() + "src/big.htm", root() + "out/found.htm"), 2);
  EXPECT_TRUE(fx.ui.messages.empty());
  // A pipe that took its place is not read (nor waited on): the copy fails.
  ASSERT_EQ(::mkfifo((root() + "src/pipe.htm").c_str(), 0644), 0);
  EXPECT_EQ(CopyFoundFileToFreeName(root() + "src/pipe.htm", root() + "out/pipe.htm"), 1);
  EXPECT_FALSE(fs::exists(root() + "out/pipe.htm"));
  EXPECT_EQ(fx.ui.messages.size(), 1u);
}

TEST_F(FileServicesShortcutTest, AppendTextOnlyToRegularFiles) {
  EXPECT_EQ(AppendText("r.sav", root(), "one"), 0);
  EXPECT_EQ(AppendText("r.sav", root(), "two"), 0);
  EXPECT_EQ(ReadFile(root() + "r.sav"), "one\r\ntwo\r\n");
  MakeFolders(root() + "dir.sav");
  EXPECT_EQ(AppendText("dir.sav", root(), "x"), 1);
  WriteFile(root() + "target.sav", "keep");
  fs::create_symlink(root() + "target.sav", root() + "link.sav");
  EXPECT_EQ(AppendText("link.sav", root(), "x"), 1);
  EXPECT_EQ(ReadFile(root() + "target.sav"), "keep");
  ASSERT_EQ(::mkfifo((root() + "pipe.sav").c_str(), 0600), 0);
  EXPECT_EQ(AppendText("pipe.sav", root(), "x"), 1);
}

TEST_F(FileServicesShortcutTest, LoadFileReadsWholeFilesOfAnySize) {
  for (std::size_t size : {0u, 1u, 4095u, 65536u, 200000u}) {
    std::string bytes(size, 'x');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7);
    WriteFile(root() + "f.bin", bytes);
    EXPECT_EQ(LoadFile(root() + "f.bin"), bytes) << size;
  }
}

// Copies queued behind a run: names are taken at once, whatever reaches a
// path with a copy pending sees the copy, and nothing is lost at the end.
class DeferredCopiesTest : public FileServicesShortcutTest {
 protected:
  void SetUp() override { BeginDeferredCopies(); }
  void TearDown() override {
    FinishDeferredCopies();
    TakeFailedCopies();
  }
  // A source that has been still long enough for its bytes to be kept.
  void WriteStillFile(const std::string& path, const std::string& bytes) {
    WriteFile(path, bytes);
    std::this_thread::sleep_for(std::chrono::milliseconds(StillEnough()));
  }
  int StillEnough() {
    struct stat st {};
    return ::stat(root().c_str(), &st) == 0 && st.st_mtim.tv_nsec != 0 ? 250 : 3100;
  }
};

TEST_F(DeferredCopiesTest, NamesAreTakenAtOnceAndEveryCopyArrives) {
  WriteStillFile(root() + "src/a.htm", "aaa");
  WriteFile(root() + "out/old.htm", "old");
  MakeFolders(root() + "out/sub.htm");

  // Taken on disk before, taken by a copy still queued, taken by a write of
  // the run's own: all answer 2 and keep what they hold.
  EXPECT_EQ(CopyFoundFileToFreeName(root() + "src/a.htm", root() + "out/old.htm"), 2);
  EXPECT_EQ(CopyFoundFileToFreeName(root() + "src/a.htm", root() + "out/new.htm"), 0);
  EXPECT_EQ(CopyFoundFileToFreeName(root() + "src/a.htm", root() + "out/new.htm"), 2);
  ASSERT_TRUE(WriteWholeFile(root() + "out/page.htm", "page"));
  EXPECT_EQ(CopyFoundFileToFreeName(root() + "src/a.htm", root() + "out/page.htm"), 2);
  // A folder in the way fails as an immediate copy does.
  EXPECT_EQ(CopyFoundFileToFreeName(root() + "src/a.htm", root() + "out/sub.htm"), 1);
  EXPECT_EQ(fx.ui.messages.size(), 1u);

  // Reading a copy still pending waits for it.
  EXPECT_EQ(LoadFile(root() + "out/new.htm"), "aaa");
  // Once written, the copy's name is still taken; so is one that another
  // program made after the folder was first looked at.
  EXPECT_EQ(CopyFoundFileToFreeName(root() + "src/a.htm", root() + "out/new.htm"), 2);
  WriteFile(root() + "out/later.htm", "later");
  EXPECT_EQ(CopyFoundFileToFreeName(root() + "src/a.htm", root() + "out/later.htm"), 2);
  EXPECT_EQ(ReadFile(root() + "out/later.htm"), "later");
  for (int i = 0; i < 300; ++i)
    ASSERT_EQ(CopyFoundFileToFreeName(root() + "src/a.htm", root() + "out/many/" + std::to_string(i) + ".htm"), 0) << i;
  EXPECT_EQ(ListFiles(root() + "out/many").size(), 300u);
  EXPECT_EQ(ReadFile(root() + "out/old.htm"), "old");
  EXPECT_EQ(ReadFile(root() + "out/page.htm"), "page");

  EXPECT_EQ(CopyFoundFileToFreeName(root() + "src/a.htm", root() + "out/last.htm"), 0);
  FinishDeferredCopies();
  EXPECT_EQ(ReadFile(root() + "out/last.htm"), "aaa");
  EXPECT_TRUE(TakeFailedCopies().empty());
}

// In a new site emptied for the run, a name is free unless the run made it,
// without a look at the disk. Whatever made it, a file, a folder or a copy,
// it is taken; a file another program put there meanwhile is not replaced,
// and its copy is reported as failed.
TEST_F(DeferredCopiesTest, InAFolderEmptiedForTheRunTheRunsOwnNamesAreTaken) {
  WriteStillFile(root() + "src/a.htm", "aaa");
  MakeFolders(root() + "out");
  // With the shortcuts off the names are not trusted, and the disk says.
  disk::TrustEmptied(root() + "out");
  SetRunShortcuts(false);
  WriteFile(root() + "out/early.htm", "early");
  EXPECT_EQ(CopyFoundFileToFreeName(root() + "src/a.htm", root() + "out/early.htm"), 2);
  SetRunShortcuts(true);
  disk::ForgetEmptied();

  disk::TrustEmptied(root() + "out");
  struct Forget {
    ~Forget() { disk::ForgetEmptied(); }
  } forget;

  ASSERT_TRUE(WriteWholeFile(root() + "out/page.htm", "page"));
  ASSERT_TRUE(MakeDir(root() + "out/sub/deeper.htm/"));
  ASSERT_EQ(AppendText("log.htm", root() + "out/sub", "line"), 0);
  EXPECT_EQ(CopyFoundFileToFreeName(root() + "src/a.htm", root() + "out/page.htm"), 2);
  EXPECT_EQ(CopyFoundFileToFreeName(root() + "src/a.htm", root() + "out/sub/log.htm"), 2);
  EXPECT_EQ(CopyFoundFileToFreeName(root() + "src/a.htm", root() + "out/sub/deeper.htm"), 1);
  fx.ui.messages.clear();
  EXPECT_EQ(CopyFoundFileToFreeName(root() + "src/a.htm", root() + "out/new.htm"), 0);
  EXPECT_EQ(CopyFoundFileToFreeName(root() + "src/a.htm", root() + "out/new.htm"), 2);
  FinishDeferredCopies();
  EXPECT_EQ(CopyFoundFileToFreeName(root() + "src/a.htm", root() + "out/new.htm"), 2);

  // Outside the emptied folder, and on a path that could lead out of it,
  // the disk is asked as before.
  WriteFile(root() + "elsewhere.htm", "mine");
  EXPECT_EQ(CopyFoundFileToFreeName(root() + "src/a.htm", root() + "elsewhere.htm"), 2);
  EXPECT_EQ(CopyFoundFileToFreeName(root() + "src/a.htm", root() + "out/sub/../../elsewhere.htm"), 2);
  EXPECT_EQ(ReadFile(root() + "elsewhere.htm"), "mine");

  BeginDeferredCopies();
  WriteFile(root() + "out/other.htm", "other");
  EXPECT_EQ(CopyFoundFileToFreeName(root() + "src/a.htm", root() + "out/other.htm"), 0);
  FinishDeferredCopies();
  EXPECT_EQ(ReadFile(root() + "out/other.htm"), "other");
  const auto failed = TakeFailedCopies();
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].destination, root() + "out/other.htm");
  EXPECT_EQ(failed[0].error, EEXIST);

  // Once forgotten, the disk says again.
  disk::ForgetEmptied();
  BeginDeferredCopies();
  WriteFile(root() + "out/later.htm", "later");
  EXPECT_EQ(CopyFoundFileToFreeName(root() + "src/a.htm", root() + "out/later.htm"), 2);
  EXPECT_EQ(ReadFile(root() + "out/page.htm"), "page");
  EXPECT_EQ(ReadFile(root() + "out/new.htm"), "aaa");
}

// More bytes than the queue holds: the run waits for room, nothing is lost.
TEST_F(DeferredCopiesTest, ALongQueueOfLargeCopiesWaitsForRoom) {
  std::string big(250 * 1024, 'b');
  for (std::size_t i = 0; i < big.size(); i += 97) big[i] = static_cast<char>('a' + i % 26);
  WriteFile(root() + "src/big.htm", big);
  for (int i = 0; i < 80; ++i) {
    ASSERT_TRUE(FileExists(root() + "src/big.htm"));
    ASSERT_EQ(CopyFoundFileToFreeName(root() + "src/big.htm", root() + "out/" + std::to_string(i) + ".htm"), 0);
  }
  FinishDeferredCopies();
  for (int i = 0; i < 80; ++i) EXPECT_EQ(ReadFile(root() + "out/" + std::to_string(i) + ".htm"), big) << i;
  EXPECT_TRUE(TakeFailedCopies().empty());
}

TEST_F(DeferredCopiesTest, AChangedSourceIsReadAgain) {
  struct Step {
    const char* source;
    const char* bytes;
    bool still;            // unchanged long enough for its bytes to be kept
    const char* lookedUp;  // the file looked up just before the copy
    const char* copy;
  };
  const Step steps[] = {
      {"a", "first", true, "a", "1"},
      {"a", "other", true, "a", "2"},   // same size, new bytes: the kept ones are not used
      {"a", "third", false, "a", "3"},  // changed a moment ago: read, not kept
      {"a", "forth", false, "a", "4"},
      {"b", "bbb", true, "b", "b1"},
      {"b", "BBB", false, "a", "b2"},  // another file looked up last: this one is looked at itself
  };
  for (const Step& step : steps) {
    const std::string source = root() + "src/" + step.source + ".htm";
    if (step.still)
      WriteStillFile(source, step.bytes);
    else
      WriteFile(source, step.bytes);
    ASSERT_TRUE(FileExists(root() + "src/" + step.lookedUp + ".htm"));
    EXPECT_EQ(CopyFoundFileToFreeName(source, root() + "out/" + step.copy + ".htm"), 0) << step.copy;
  }
  FinishDeferredCopies();
  // A source not kept is read when its copy is written, which may be after
  // a later change: a copy has the bytes of its step or of a later one of the
  // same source, never older ones.
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const std::string copy = ReadFile(root() + "out/" + steps[i].copy + ".htm");
    bool fresh = false;
    for (std::size_t j = i; j < std::size(steps); ++j)
      fresh = fresh || (std::string_view(steps[j].source) == steps[i].source && copy == steps[j].bytes);
    EXPECT_TRUE(fresh) << steps[i].copy << ": " << copy;
  }
}

// With no bytes kept, a source is read for its first copy and later copies
// are made from that one, until the source or that copy is not as it was.
TEST_F(DeferredCopiesTest, LaterCopiesComeFromTheFirstWhileBothStayAsTheyWere) {
  struct KeepNothing {
    KeepNothing() { disk::Kept().SetMaxTotal(0); }
    ~KeepNothing() { disk::Kept().SetMaxTotal(disk::KeptBytes::kDefaultMaxTotal); }
  } keepNothing;
  const std::string source = root() + "src/a.htm";
  const std::string out = root() + "out/";
  WriteStillFile(source, "first");
  MakeFolders(out);
  OpenCounter opens;
  // Before each copy; reads: how often the source has been opened once the
  // copy is written.
  struct Step {
    const char* before;
    const char* bytes;
    int reads;
  };
  const Step steps[] = {
      {"", "first", 1},        {"", "first", 1},
      {"rewrite", "first", 2},                           // the copy read from written over in place: not copied from
      {"", "first", 2},        {"replace", "first", 3},  // another file renamed over it
      {"", "first", 3},        {"remove", "first", 4},
      {"source", "second", 5},  // the source changed: read again
      {"", "second", 5},       {"", "second", 5},
  };
  std::string origin;  // the copy the source was read for last
  int reads = 0;
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const Step& step = steps[i];
    const std::string before = step.before;
    if (before == "rewrite") {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));  // a new tick of the stamps
      WriteFile(origin, "FIRST");
    } else if (before == "replace") {
      WriteFile(out + "other.tmp", "first");
      fs::rename(out + "other.tmp", origin);
    } else if (before == "remove") {
      fs::remove(origin);
    } else if (before == "source") {
      WriteStillFile(source, "second");
    }
    const std::string copy = out + std::to_string(i) + ".htm";
    ASSERT_TRUE(FileExists(source));
    ASSERT_EQ(CopyFoundFileToFreeName(source, copy), 0) << copy;
    EXPECT_EQ(LoadFile(copy), step.bytes) << copy;  // waits for the copy
    EXPECT_EQ(opens.Of(source), step.reads) << copy;
    if (opens.Of(source) != reads) origin = copy;
    reads = opens.Of(source);
  }
  // Copies into other folders come from the same origin.
  for (const char* folder : {"a/", "a/b/"}) {
    MakeFolders(out + folder);
    ASSERT_EQ(CopyFoundFileToFreeName(source, out + folder + "x.htm"), 0) << folder;
    EXPECT_EQ(LoadFile(out + folder + "x.htm"), "second") << folder;
    EXPECT_EQ(opens.Of(source), reads) << folder;
  }
  FinishDeferredCopies();
  EXPECT_TRUE(TakeFailedCopies().empty());
  EXPECT_EQ(ReadFile(out + "1.htm"), "first");
  EXPECT_EQ(ReadFile(out + "9.htm"), "second");
}

TEST_F(DeferredCopiesTest, ACopyThatCannotBeWrittenIsHandedBack) {
  WriteStillFile(root() + "src/a.htm", "aaa");
  MakeFolders(root() + "out/gone");
  EXPECT_EQ(CopyFoundFileToFreeName(root() + "src/a.htm", root() + "out/gone/x.htm"), 0);
  fs::remove_all(root() + "out/gone");  // behind the services' back, before the writer got to it
  FinishDeferredCopies();
  const auto failed = TakeFailedCopies();
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].source, root() + "src/a.htm");
  EXPECT_EQ(failed[0].destination, root() + "out/gone/x.htm");
  EXPECT_FALSE(fs::exists(root() + "out/gone"));
  EXPECT_TRUE(TakeFailedCopies().empty());
}

// Enough copies over enough folders that several threads write them: the
// failed ones come back in the order they were queued, and a step after them
// hears of exactly those of its copies.
TEST_F(DeferredCopiesTest, CopiesWrittenSideBySideFailAndReportInQueueOrder) {
  struct NoFaults {
    ~NoFaults() { disk::SetWriteFault({}); }
  } noFaults;
  WriteStillFile(root() + "src/a.htm", "aaa");
  WriteFile(root() + "src/fresh.htm", "fresh");  // read by the writer, not kept
  disk::SetWriteFault([](std::string_view path) -> std::size_t {
    return path.find("/bad") != std::string_view::npos ? 0 : std::string_view::npos;
  });
  std::vector<std::string> expectFailed;
  std::vector<std::uint64_t> tickets, failedTickets;
  for (int i = 0; i < 200; ++i) {
    const std::string source = root() + (i % 4 ? "src/a.htm" : "src/fresh.htm");
    const std::string dest =
        root() + "out/f" + std::to_string(i % 7) + "/" + (i % 5 == 3 ? "bad" : "ok") + std::to_string(i) + ".htm";
    if (i < 7) MakeFolders(root() + "out/f" + std::to_string(i));
    ASSERT_TRUE(FileExists(source));
    ASSERT_EQ(CopyFoundFileToFreeName(source, dest), 0) << dest;
    tickets.push_back(LastQueuedCopy());
    if (i % 5 == 3) {
      expectFailed.push_back(dest);
      failedTickets.push_back(tickets.back());
    }
  }
  std::vector<std::uint64_t> heard;
  bool stepRan = false;
  AfterQueuedCopies(tickets, [&](const FailedTickets& failed) {
    heard = failed;
    stepRan = true;
  });
  FinishDeferredCopies();
  ASSERT_TRUE(stepRan);
  EXPECT_EQ(heard, failedTickets);
  std::vector<std::string> failed;
  for (const auto& f : TakeFailedCopies()) failed.push_back(f.destination);
  EXPECT_EQ(failed, expectFailed);
  for (int i = 0; i < 200; ++i) {
    if (i % 5 == 3) continue;
    const std::string dest = root() + "out/f" + std::to_string(i % 7) + "/ok" + std::to_string(i) + ".htm";
    EXPECT_EQ(ReadFile(dest), i % 4 ? "aaa" : "fresh") << dest;
  }
}

// Lookups in a run go through kept handles of the folders they looked in.
// A folder made again is seen at once; one swapped for a link is not
// followed once the walk looks afresh (as it does at every folder).
TEST_F(FileServicesShortcutTest, KeptFolderHandlesMeetAFolderMadeAgainOrSwappedForALink) {
  TempDir outside;
  WriteFile(outside.path() + "x.htm", "outside");
  WriteFile(root() + "s/d/x.htm", "inside");
  ConfineRun confine({root() + "s"});
  ASSERT_TRUE(FileExists(root() + "s/d/x.htm"));

  fs::remove_all(root() + "s/d");
  EXPECT_FALSE(FileExists(root() + "s/d/x.htm"));
  WriteFile(root() + "s/d/y.htm", "again");
  EXPECT_TRUE(FileExists(root() + "s/d/y.htm"));

  fs::rename(root() + "s/d", root() + "moved");
  fs::create_directory_symlink(outside.path(), root() + "s/d");
  LookAfresh();
  EXPECT_FALSE(FileExists(root() + "s/d/x.htm"));
  EXPECT_FALSE(LoadFile(root() + "s/d/x.htm").has_value());
}

}  // namespace
}  // namespace tovalin::test
