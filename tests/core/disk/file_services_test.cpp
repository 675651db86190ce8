/*
 * Exercises the disk services against a real temporary tree: case-blind lookup, which entries
 * count as files or folders, folder making, copying, appending, whole-file and piecewise writes,
 * removal, and path normalization. Most tests use FileServicesTest, whose AppFixture gives each
 * test a fresh app folder through root() and collects user-facing messages in fx.ui.messages, so a
 * test can check both the disk and what the user was told. Symbolic links, FIFOs, hidden names and
 * case variants are planted to show what lookups skip or refuse to follow. Tests that install a
 * read or write fault through disk::SetReadFault or disk::SetWriteFault clear it with an empty
 * function before going on, so later checks see the real disk.
 */
#include "core/disk/file_services.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "core/base/app_vars.h"
#include "core/disk/disk_entries.h"
#include "support/temp_dir.h"

namespace tovalin::test {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

class FileServicesTest : public ::testing::Test {
 protected:
  AppFixture fx;
  // Tests join names straight onto root(), so it ends in a slash; the AppendText test drops that
  // last character to try the form without one.
  std::string root() const { return fx.app.path(); }
};

// A slash is added only when the last character is not one already, so an empty string becomes
// just "/".
TEST(AddSlashTest, AddsOneMissingSlash) {
  EXPECT_EQ(AddSlash("/a"), "/a/");
  EXPECT_EQ(AddSlash("/a/"), "/a/");
  EXPECT_EQ(AddSlash(""), "/");
}

TEST_F(FileServicesTest, NamesAreFoundWithoutRegardToCase) {
  WriteFile(root() + "Site/Docs/Page.HTM", "x");
  EXPECT_TRUE(FileExists(root() + "site/docs/page.htm"));
  EXPECT_TRUE(FileExists(root() + "SITE/DOCS/PAGE.htm"));
  // ResolveCase returns the spelling that is on disk, folder by folder, not the spelling asked
  // for.
  EXPECT_EQ(ResolveCase(root() + "site/docs/page.htm"), root() + "Site/Docs/Page.HTM");
  EXPECT_TRUE(ifDirExists(root() + "site/DOCS/"));
  EXPECT_EQ(LoadFile(root() + "site/docs/page.htm"), "x");

  // An exact match wins; among case variants the smallest name is one fixed choice.
  WriteFile(root() + "c/readme.htm", "lower");
  WriteFile(root() + "c/README.htm", "upper");
  WriteFile(root() + "c/ReadMe.htm", "mixed");
  // "ReadMe.htm" exists with exactly this spelling, so it is chosen over its two case variants.
  EXPECT_EQ(LoadFile(root() + "c/ReadMe.htm"), "mixed");
  // No entry is spelled "rEADME.htm", so the bytewise smallest variant wins: 'R' sorts before 'r',
  // and in "README" against "ReadMe" 'E' (69) sorts before 'e' (101), so "README.htm" is read.
  EXPECT_EQ(LoadFile(root() + "c/rEADME.htm"), "upper");
}

// Only a visible regular file at exactly the given absolute path counts; '*' and '?' are taken
// literally, and hidden names, folders, FIFOs, links, relative or empty paths and a trailing slash
// all give false.
TEST_F(FileServicesTest, FileExistsTestsExactlyOneRegularFile) {
  WriteFile(root() + "a.htm", "x");
  WriteFile(root() + ".hidden.htm", "x");
  MakeFolders(root() + "folder");
  ::mkfifo((root() + "pipe.htm").c_str(), 0600);
  // The link points to a real regular file, so a true result here would mean links were followed.
  fs::create_symlink(root() + "a.htm", root() + "link.htm");
  struct Case {
    std::string path;
    bool exists;
  };
  const Case cases[] = {
      {root() + "a.htm", true},
      {root() + "*.htm", false},
      {root() + "a.*", false},
      {root() + "?.htm", false},
      {root() + ".hidden.htm", false},
      {root() + "folder", false},
      {root() + "folder/", false},
      {root() + "pipe.htm", false},
      {root() + "link.htm", false},
      {"", false},
      {"a.htm", false},
      {root() + "missing.htm", false},
      {root() + "a.htm/", false},
  };
  // The path is streamed into each failure so the failing case is named.
  for (const auto& c : cases) EXPECT_EQ(FileExists(c.path), c.exists) << c.path;
}

TEST_F(FileServicesTest, ListingsLeaveOutHiddenSystemAndLinkedEntries) {
  WriteFile(root() + "s/b.htm", "");
  WriteFile(root() + "s/A.htm", "");
  WriteFile(root() + "s/.git/config", "");
  WriteFile(root() + "s/.hidden", "");
  WriteFile(root() + "s/sub2/x", "");
  WriteFile(root() + "s/Sub1/y", "");
  ::mkfifo((root() + "s/fifo").c_str(), 0600);
  // This link leads back to its own folder, so a listing that followed it would loop.
  fs::create_directory_symlink(root() + "s", root() + "s/loop");
  fs::create_symlink(root() + "s/b.htm", root() + "s/c.htm");

  // ListFiles gives bare names of regular visible files in bytewise order ('A' before 'b'),
  // leaving out the FIFO, the file link and dot names.
  EXPECT_EQ(ListFiles(root() + "s"), (std::vector<std::string>{"A.htm", "b.htm"}));
  // ListFolders gives full paths, also bytewise sorted ("Sub1" before "sub2"), and works whether
  // or not the folder is given with a trailing slash.
  EXPECT_EQ(ListFolders(root() + "s/"), (std::vector<std::string>{root() + "s/Sub1", root() + "s/sub2"}));
  // A folder that does not exist lists as empty rather than failing.
  EXPECT_TRUE(ListFiles(root() + "s/sub2/none").empty());
  EXPECT_TRUE(ListFolders(root() + "s/Sub1").empty());
  // Nothing is found through a directory link.
  EXPECT_FALSE(FileExists(root() + "s/loop/b.htm"));
  EXPECT_FALSE(ifDirExists(root() + "s/loop"));
}

// A rename anywhere on the machine while the kernel resolves ".." beneath a
// folder makes it give up for the moment; such a resolution is tried again.
TEST_F(FileServicesTest, LinksWithDotDotResolveWhileFilesAreRenamedElsewhere) {
  const std::string s = root() + "site/";
  WriteFile(s + "d/page.htm", "page");
  MakeFolders(s + "a");
  MakeFolders(s + "c");
  fs::create_directory_symlink("../d", s + "a/tod");      // a link to a folder
  fs::create_symlink("../d/page.htm", s + "a/page.htm");  // a link to a file
  fs::create_directory_symlink("../a", s + "c/toa");      // through another link
  TempDir elsewhere;
  WriteFile(elsewhere.path() + "x", "x");

  // From here links inside s may be followed, which the lookups below need.
  ConfineRun confine({s}, {s});
  std::atomic<bool> stop{false};
  // The renamer keeps renaming a file in an unrelated folder so that resolutions of ".." below
  // keep meeting a rename in progress.
  std::thread renamer([&] {
    const std::string x = elsewhere.path() + "x", y = elsewhere.path() + "y";
    while (!stop) {
      ::rename(x.c_str(), y.c_str());
      ::rename(y.c_str(), x.c_str());
    }
  });
  int failures = 0;
  // Up to 3000 rounds, stopping after five failures so a broken build does not spin through every
  // round.
  for (int i = 0; i < 3000 && failures < 5; ++i) {
    LookAfresh();
    for (const char* path : {"a/tod/page.htm", "a/page.htm", "c/toa/tod/page.htm", "c/toa/page.htm"})
      if (LoadFile(s + path) != "page") ++failures;
    bool unreadable = true;
    // c/toa leads to a, which holds page.htm (a file link) and tod (a folder link); both must be
    // listed by what they reach, in name order.
    const auto entries = ListFolderEntries(s + "c/toa/", &unreadable);
    if (unreadable || entries.size() != 2 || entries[0].kind != FolderEntry::Kind::File ||
        entries[1].kind != FolderEntry::Kind::Folder)
      ++failures;
  }
  stop = true;
  renamer.join();
  EXPECT_EQ(failures, 0);
}

// A site removed while a run holds it lists as empty through the run's
// handle: that is told from a folder that is empty.
TEST_F(FileServicesTest, AFolderRemovedWhileHeldIsGoneNotEmpty) {
  const std::string s = root() + "site/";
  MakeFolders(s + "empty");
  ConfineRun confine({s}, {s});
  bool unreadable = true;
  // unreadable starts true so the check sees the call clear it for an empty folder that reads.
  EXPECT_TRUE(ListFolderEntries(s + "empty/", &unreadable).empty());
  EXPECT_FALSE(unreadable);
  ASSERT_EQ(::rmdir((s + "empty").c_str()), 0);
  // The site folder itself is removed while the run still holds it.
  ASSERT_EQ(::rmdir(s.c_str()), 0);
  // errno is cleared so the ENOENT checked below can only come from this listing.
  errno = 0;
  EXPECT_TRUE(ListFolderEntries(s, &unreadable).empty());
  EXPECT_TRUE(unreadable);
  EXPECT_EQ(errno, ENOENT);
}

// The last part is treated as a file name when it holds a dot and left unmade; a part without a
// dot, or a trailing slash, is made as a folder.
TEST_F(FileServicesTest, MakeDirMakesTheFolderPart) {
  struct Case {
    std::string arg;
    std::string made;
    std::string notMade;
  };
  const Case cases[] = {
      {root() + "x/y/z.htm", root() + "x/y", root() + "x/y/z.htm"},
      {root() + "p/q/readme", root() + "p/q/readme", ""},
      {root() + "m/n/", root() + "m/n", ""},
      {root() + "k/l.htm?a=b/c.d", root() + "k", root() + "k/l.htm"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(MakeDir(c.arg)) << c.arg;
    EXPECT_TRUE(fs::is_directory(c.made)) << c.arg;
    if (!c.notMade.empty()) {
      EXPECT_FALSE(fs::exists(c.notMade)) << c.arg;
    }
  }
  // Making folders that already exist succeeds and raises no message.
  EXPECT_TRUE(MakeDir(root() + "x/y/z.htm"));  // already there
  EXPECT_TRUE(fx.ui.messages.empty());

  // A relative path is refused, and the user is told the drive must be included.
  EXPECT_FALSE(MakeDir("x/y"));
  ASSERT_EQ(fx.ui.messages.size(), 1u);
  EXPECT_NE(fx.ui.messages[0].text.find("You must include the drive"), std::string::npos);

  WriteFile(root() + "file", "");
  // A regular file where a folder must go makes MakeDir fail.
  EXPECT_FALSE(MakeDir(root() + "file/sub/"));  // a file stands in the way
}

TEST_F(FileServicesTest, CopyFile) {
  WriteFile(root() + "src/a.htm", "bytes\0with nul"s);
  // The source is found whatever its case, the missing "new/deep" folders are made, and 0 means
  // success.
  EXPECT_EQ(CopyFile(root() + "src/A.HTM", root() + "new/deep/a.htm"), 0);
  // The embedded NUL shows the copy is byte-exact, not cut at the first zero byte.
  EXPECT_EQ(ReadFile(root() + "new/deep/a.htm"), "bytes\0with nul"s);

  WriteFile(root() + "new/deep/b.htm", "old");
  // An existing destination file is overwritten.
  EXPECT_EQ(CopyFile(root() + "src/a.htm", root() + "new/deep/b.htm"), 0);
  EXPECT_EQ(ReadFile(root() + "new/deep/b.htm"), "bytes\0with nul"s);

  // The destination's parent is made, never a folder named after an extensionless file.
  EXPECT_EQ(CopyFile(root() + "src/a.htm", root() + "new/README"), 0);
  EXPECT_TRUE(fs::is_regular_file(root() + "new/README"));

  // A missing source returns 1 and leaves nothing at the destination, and raises no message.
  EXPECT_EQ(CopyFile(root() + "src/missing.htm", root() + "new/m.htm"), 1);
  EXPECT_FALSE(fs::exists(root() + "new/m.htm"));
  EXPECT_TRUE(fx.ui.messages.empty());

  MakeFolders(root() + "new/dir.htm");  // a folder where the copy must go
  // A folder at the destination name makes the copy fail with a message.
  EXPECT_EQ(CopyFile(root() + "src/a.htm", root() + "new/dir.htm"), 1);
  ASSERT_EQ(fx.ui.messages.size(), 1u);
  // The message joins source, destination and the failing step with CRLF line ends.
  EXPECT_EQ(fx.ui.messages[0].text, "Unable to copy file:\r\n" + root() + "src/a.htm\r\nto file:\r\n" + root() +
                                        "new/dir.htm\r\n\r\nCopyFile.FileHandle\r\n");
  EXPECT_EQ(fx.ui.messages[0].title, "Tovalin");
}

TEST_F(FileServicesTest, AppendTextAddsOneLineAtATime) {
  // Each call adds the text followed by CRLF, and the folder may be given with or without its
  // trailing slash.
  EXPECT_EQ(AppendText("r.sav", root(), "first[]"), 0);
  EXPECT_EQ(AppendText("r.sav", root().substr(0, root().size() - 1), "two\r\nlines[]"), 0);
  // Text that already holds a CRLF is written as given, with one more CRLF after it.
  EXPECT_EQ(ReadFile(root() + "r.sav"), "first[]\r\ntwo\r\nlines[]\r\n");
  // A missing folder returns 1; it is not made.
  EXPECT_EQ(AppendText("r.sav", root() + "missing/", "x"), 1);
}

// The spelling must match exactly and the entry must be a real folder, not a link to one.
TEST_F(FileServicesTest, ExactFolderExistsTakesTheSpellingAsGivenAndNoLink) {
  MakeFolders(root() + "Sub");
  WriteFile(root() + "file", "x");
  fs::create_directory_symlink(root() + "Sub", root() + "link");
  const struct {
    std::string path;
    bool folder;
  } cases[] = {{"Sub", true}, {"Sub/", true}, {"sub", false}, {"link", false}, {"file", false}, {"gone", false}};
  struct stat sub;
  ASSERT_EQ(::stat((root() + "Sub").c_str(), &sub), 0);
  for (const auto& c : cases) {
    EXPECT_EQ(ExactFolderExists(root() + c.path), c.folder) << c.path;
    // FolderIdOf gives the device and inode pair, matching stat, only where ExactFolderExists is
    // true.
    const auto id = FolderIdOf(root() + c.path);
    EXPECT_EQ(id.has_value(), c.folder) << c.path;
    if (id) {
      EXPECT_EQ(*id, std::make_pair(std::uint64_t(sub.st_dev), std::uint64_t(sub.st_ino))) << c.path;
    }
  }
}

TEST_F(FileServicesTest, StampOfTellsVersionsApart) {
  WriteFile(root() + "Dict.lst", "one");
  // The lower-case spelling finds "Dict.lst" as the case-blind lookups do.
  const auto first = StampOf(root() + "dict.lst");  // found as a lookup finds it
  ASSERT_TRUE(first);
  EXPECT_EQ(first->size, 3);
  // The same unchanged file gives an equal stamp.
  EXPECT_EQ(StampOf(root() + "Dict.lst"), first);
  // The new content has a different size (5 bytes against 3), so the stamps must differ.
  WriteFile(root() + "Dict.lst", "three");
  const auto second = StampOf(root() + "Dict.lst");
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  fs::remove(root() + "Dict.lst");
  // A missing file gives no stamp.
  EXPECT_FALSE(StampOf(root() + "Dict.lst"));
}

// RemoveFile reports true when nothing is left at the name, so an entry already gone, or under a
// missing folder, also succeeds.
TEST_F(FileServicesTest, RemoveFileRemovesTheEntryNeverALinksTarget) {
  WriteFile(root() + "a.txt", "a");
  WriteFile(root() + "target.txt", "kept");
  fs::create_symlink(root() + "target.txt", root() + "link.txt");
  MakeFolders(root() + "folder");

  EXPECT_TRUE(RemoveFile(root() + "a.txt"));
  EXPECT_FALSE(PathExists(root() + "a.txt"));
  // The link itself is unlinked and its target keeps its content.
  EXPECT_TRUE(RemoveFile(root() + "link.txt"));
  EXPECT_FALSE(PathExists(root() + "link.txt"));
  EXPECT_EQ(ReadFile(root() + "target.txt"), "kept");
  // Nothing there is what was asked for.
  EXPECT_TRUE(RemoveFile(root() + "a.txt"));
  EXPECT_TRUE(RemoveFile(root() + "missing/a.txt"));
  // A folder is not a file, so it is refused and left in place.
  EXPECT_FALSE(RemoveFile(root() + "folder"));
  EXPECT_TRUE(PathExists(root() + "folder"));
}

TEST_F(FileServicesTest, RemoveEmptyFolderTakesOnlyAnEmptyFolderNeverALinksTarget) {
  MakeFolders(root() + "empty");
  WriteFile(root() + "full/page.html", "kept");
  MakeFolders(root() + "target");
  fs::create_directory_symlink(root() + "target", root() + "link");
  WriteFile(root() + "file", "kept");
  const struct {
    std::string path;
    bool removed;  // what RemoveEmptyFolder says
    bool there;    // the entry afterwards
  } cases[] = {{"empty", true, false}, {"full", false, true}, {"missing", true, false},
               {"link", false, true},  {"file", false, true}, {"missing/below", true, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(RemoveEmptyFolder(root() + c.path), c.removed) << c.path;
    // symlink_status checks the entry itself, so a link counts as there even though its target
    // also exists.
    EXPECT_EQ(fs::exists(fs::symlink_status(root() + c.path)), c.there) << c.path;
  }
  EXPECT_EQ(ReadFile(root() + "full/page.html"), "kept");
  // The folder the link reached is left in place.
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(root() + "target")));
}

TEST_F(FileServicesTest, WriteWholeFileLeavesNoTemporaryFile) {
  EXPECT_TRUE(WriteWholeFile(root() + "w.txt", "one"));
  EXPECT_TRUE(WriteWholeFile(root() + "w.txt", "two"));
  EXPECT_FALSE(WriteWholeFile(root() + "missing/w.txt", "x"));
  // A name of 255 bytes, the usual per-name limit, leaves no room to lengthen it, yet the write
  // must succeed.
  const std::string longName(255, 'n');
  EXPECT_TRUE(WriteWholeFile(root() + longName, "long"));
  EXPECT_EQ(ReadFile(root() + longName), "long");
  std::remove((root() + longName).c_str());
  // Only w.txt with its last content remains, so no temporary file outlived any of the writes,
  // failed or not.
  auto all = Snapshot(root());
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].first, "w.txt");
  EXPECT_EQ(all[0].second, "two");
}

// A new file is written in place; whatever stands at the name (a file, a
// symbolic link, even one that leads nowhere) is replaced, never written
// through.
TEST_F(FileServicesTest, WriteWholeFileReplacesLinksAndNeverWritesThroughThem) {
  WriteFile(root() + "outside/keep.txt", "keep");
  MakeFolders(root() + "site");
  fs::create_symlink(root() + "outside/keep.txt", root() + "site/link.txt");
  // This link leads nowhere; writing must not create its target.
  fs::create_symlink(root() + "outside/none.txt", root() + "site/dangling.txt");
  for (const char* name : {"link.txt", "dangling.txt", "new.txt"}) {
    EXPECT_TRUE(WriteWholeFile(root() + "site/" + name, "new")) << name;
    // Each name ends as a regular file, not a link.
    EXPECT_FALSE(fs::is_symlink(root() + "site/" + name)) << name;
    EXPECT_EQ(ReadFile(root() + "site/" + name), "new") << name;
  }
  // Neither the old target nor the dangling link's target was written.
  EXPECT_EQ(ReadFile(root() + "outside/keep.txt"), "keep");
  EXPECT_FALSE(fs::exists(root() + "outside/none.txt"));
}

// The disk's edges, for the services every run leans on: links inside a
// folder that point out of it, a fill that gives up, a disk that fills at a
// given byte, entries that are no regular file.
TEST_F(FileServicesTest, DiskEdges) {
  TempDir outside;
  WriteFile(outside.path() + "keep.htm", "keep");
  WriteFile(outside.path() + "deep/keep.htm", "keep");
  const std::string folder = root() + "new/";

  {
    SCOPED_TRACE("EmptyFolder removes links, never what they reach");
    WriteFile(folder + "a.htm", "a");
    WriteFile(folder + "sub/deeper/b.htm", "b");
    // Links at two depths lead out of the folder; emptying must unlink them, not descend into
    // their targets.
    fs::create_directory_symlink(outside.path(), folder + "out");
    fs::create_directory_symlink(outside.path() + "deep", folder + "sub/deeper/out");
    fs::create_symlink(outside.path() + "keep.htm", folder + "sub/keep.htm");
    fs::create_symlink(folder + "gone", folder + "dangling");
    // The folder's contents go but the folder itself stays.
    EXPECT_TRUE(EmptyFolder(folder).Empty());
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_EQ(Snapshot(outside.path()), (std::vector<std::pair<std::string, std::string>>{
                                            {"deep/keep.htm", "keep"}, {"keep.htm", "keep"}}));
    EXPECT_TRUE(EmptyFolder(folder).Empty());  // empty already
    EXPECT_FALSE(EmptyFolder(root() + "missing/").Empty());
    fs::create_directory_symlink(outside.path(), root() + "link");
    // A link to a folder is refused whether named with or without a trailing slash, and is left in
    // place.
    for (const char* named : {"link", "link/"}) EXPECT_FALSE(EmptyFolder(root() + named).Empty()) << named;
    EXPECT_TRUE(fs::exists(outside.path() + "keep.htm"));
    EXPECT_TRUE(fs::is_symlink(root() + "link"));
  }

  const std::string file = folder + "report.html";
  // Writes `pieces` chunks of 1000 bytes, each one letter cycling from 'a', then returns `finish`,
  // which tells WriteFileInPieces whether to keep the result.
  const auto inPieces = [&](std::size_t pieces, bool finish) {
    return WriteFileInPieces(file, [&](FileSink& sink) {
      for (std::size_t i = 0; i < pieces; ++i) sink.Put(std::string(1000, static_cast<char>('a' + i % 26)));
      return finish;
    });
  };
  // Temporary files are expected to start with a dot, so no dot name may remain after a write.
  const auto noTemporaries = [&] {
    for (const auto& e : fs::directory_iterator(folder))
      EXPECT_FALSE(e.path().filename().string().starts_with(".")) << e.path();
  };
  {
    SCOPED_TRACE("WriteFileInPieces replaces the old file only once the new one is whole");
    WriteFile(file, "old");
    EXPECT_TRUE(inPieces(300, true));
    // 300 pieces of 1000 bytes each give 300000 bytes.
    EXPECT_EQ(fs::file_size(file), 300000u);
    WriteFile(file, "old");
    EXPECT_FALSE(inPieces(300, false));  // the fill gives up
    EXPECT_EQ(ReadFile(file), "old");
    noTemporaries();
    // Each room is the byte count after which writes to this file fail; every value, from none up
    // to 299999 (one short of the whole), must fail with ENOSPC and leave the old file.
    for (const std::size_t room : {0u, 1u, 999u, 65536u, 299999u}) {
      SCOPED_TRACE(room);
      // Only this file is limited; every other path gets npos.
      disk::SetWriteFault([&](std::string_view path) { return path == file ? room : std::string::npos; });
      errno = 0;
      EXPECT_FALSE(inPieces(300, true));
      EXPECT_EQ(errno, ENOSPC);
      disk::SetWriteFault({});
      EXPECT_EQ(ReadFile(file), "old");
      noTemporaries();
    }
    // A missing folder makes the write fail before any fill is kept.
    EXPECT_FALSE(WriteFileInPieces(root() + "missing/x.html", [](FileSink&) { return true; }));
  }

  {
    SCOPED_TRACE("FileSizeAt and CutFileBack take the regular file at exactly that path");
    WriteFile(file, "0123456789");
    fs::create_symlink(outside.path() + "keep.htm", folder + "link.sav");
    // A missing file counts as size 0, while a link or a folder gives no size at all.
    EXPECT_EQ(FileSizeAt(file), 10);
    EXPECT_EQ(FileSizeAt(folder + "none.sav"), 0);
    EXPECT_EQ(FileSizeAt(folder + "link.sav"), std::nullopt);
    EXPECT_EQ(FileSizeAt(root() + "new"), std::nullopt);
    // The file is cut to its first 4 bytes.
    EXPECT_TRUE(CutFileBack(file, 4));
    EXPECT_EQ(ReadFile(file), "0123");
    // Cutting a missing file to 0 succeeds without making one.
    EXPECT_TRUE(CutFileBack(folder + "none.sav", 0));
    EXPECT_FALSE(fs::exists(folder + "none.sav"));
    // A link is refused, and its target keeps its content.
    EXPECT_FALSE(CutFileBack(folder + "link.sav", 0));
    EXPECT_EQ(ReadFile(outside.path() + "keep.htm"), "keep");
  }

  {
    SCOPED_TRACE("CanonicalFolder and ListFolderEntries");
    MakeFolders(folder + "Sub");
    fs::create_directory_symlink(folder + "Sub", root() + "sublink");
    // The link is followed, "." and ".." are resolved, and the result ends in a slash.
    EXPECT_EQ(CanonicalFolder(root() + "sublink"), fs::canonical(folder + "Sub").string() + "/");
    EXPECT_EQ(CanonicalFolder(root() + "new/./Sub/../Sub/"), fs::canonical(folder + "Sub").string() + "/");
    EXPECT_EQ(CanonicalFolder(file), std::nullopt);
    EXPECT_EQ(CanonicalFolder(root() + "missing"), std::nullopt);

    fs::create_symlink(folder + "gone", folder + "dangling");
    // A link to itself can never be resolved.
    fs::create_symlink(folder + "loop", folder + "loop");
    fs::create_directory_symlink(folder + "Sub", folder + "to-sub");
    ASSERT_EQ(::mkfifo((folder + "pipe").c_str(), 0600), 0);  // neither file nor folder
    WriteFile(folder + ".hidden", "h");
    using Kind = FolderEntry::Kind;
    std::vector<std::pair<std::string, Kind>> got;
    bool unreadable = true;
    // All entries come back in bytewise order, dot names included, each with a kind.
    for (const auto& e : ListFolderEntries(folder, &unreadable)) got.emplace_back(e.name, e.kind);
    EXPECT_FALSE(unreadable);
    // Outside a run, whose confinement names where links may be followed,
    // no link is.
    EXPECT_EQ(got, (std::vector<std::pair<std::string, Kind>>{{".hidden", Kind::File},
                                                              {"Sub", Kind::Folder},
                                                              {"dangling", Kind::Unreachable},
                                                              {"link.sav", Kind::Unreachable},
                                                              {"loop", Kind::Unreachable},
                                                              {"pipe", Kind::Other},
                                                              {"report.html", Kind::File},
                                                              {"to-sub", Kind::Unreachable}}));
    // Any read under the folder now fails, so the empty result must come with unreadable set,
    // unlike an empty folder that reads.
    disk::SetReadFault([&](std::string_view path) { return path.starts_with(folder); });
    EXPECT_TRUE(ListFolderEntries(folder, &unreadable).empty());
    disk::SetReadFault({});
    EXPECT_TRUE(unreadable);
  }
}

// NormalizePath folds ".", ".." and doubled slashes, keeps a trailing slash, and refuses an empty
// or relative path or one that climbs above "/".
TEST(PathTest, NormalizeAndConfine) {
  struct Case {
    const char* in;
    const char* out;  // nullptr: refused
  };
  const Case cases[] = {
      {"/a/b/../c", "/a/c"},   {"/a/./b//c/", "/a/b/c/"}, {"/a/..", "/"},     {"/..", nullptr},
      {"/a/../../b", nullptr}, {"rel/x", nullptr},        {"/a/b/..", "/a/"}, {"", nullptr},
  };
  for (const auto& c : cases) {
    auto n = NormalizePath(c.in);
    if (c.out) {
      ASSERT_TRUE(n.has_value()) << c.in;
      EXPECT_EQ(*n, c.out) << c.in;
    } else {
      EXPECT_FALSE(n.has_value()) << c.in;
    }
  }
  EXPECT_TRUE(IsInsideRoot("/s/site/", "/s/site/a/b.htm"));
  // The root itself counts as inside, even without its trailing slash.
  EXPECT_TRUE(IsInsideRoot("/s/site/", "/s/site"));
  EXPECT_FALSE(IsInsideRoot("/s/site/", "/s/site/../x.htm"));
  // A shared prefix is not enough: "/s/sitex" is a different folder.
  EXPECT_FALSE(IsInsideRoot("/s/site/", "/s/sitex/a.htm"));
  EXPECT_FALSE(IsInsideRoot("/s/site/", "/s/site/../../../etc/passwd"));
}

}  // namespace
}  // namespace tovalin::test
