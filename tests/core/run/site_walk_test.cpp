#include "core/run/site_walk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/base/app_vars.h"
#include "core/disk/file_services.h"
#include "core/links/walk_folder.h"
#include "core/run/run_control.h"
#include "core/run/run_counters.h"
#include "support/temp_dir.h"

namespace tovalin::test {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

const std::string kGif = "GIF89a\0\x01\x02"s;  // a picture holds NUL bytes

TEST(FilterTest, LastThreeCharactersLowerCased) {
  struct Case {
    std::string name;
    std::vector<std::string> filters;
    bool passes;
  };
  const std::vector<std::string> defaults = {"htm", "tml"};
  const Case cases[] = {
      {"a.htm", defaults, true},
      {"b.HTML", defaults, true},
      {"c.shtml", defaults, true},
      {"d.php", defaults, false},
      {"style.css", defaults, false},
      {"logo.gif", defaults, false},
      {"page.htm", {"HTM"}, true},
      {"page.html", {"html"}, false},  // four characters never match
      {"ab", {"ab"}, true},
      {"ab", {"xab"}, false},   // a short name is compared whole
      {"page.htm", {}, false},  // an empty list lets nothing pass
      {"page.htm", {"", "htm"}, true},
      {"", {""}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(PassesFilter(c.name, c.filters), c.passes) << c.name;
}

TEST(MediaRowTest, FirstEqualRowOfTheWholeExtension) {
  RunSettings run;
  run.lstMediaExtensions = {"jpeg", "GIF", "mp3", "gif", "peg"};
  const ReadLinksOf links(run);
  EXPECT_EQ(MediaRowOf("logo.gif"), 1u);
  EXPECT_EQ(MediaRowOf("LOGO.GIF"), 1u);
  EXPECT_EQ(MediaRowOf("song.mp3"), 2u);
  EXPECT_EQ(MediaRowOf("verify.jpeg"), 0u);
  EXPECT_EQ(MediaRowOf("x.peg"), 4u);
  EXPECT_EQ(MediaRowOf("page.htm"), std::string::npos);
  EXPECT_EQ(MediaRowOf("gif"), std::string::npos);  // no extension
}

// A site folder and an <App> side by side, a recording page handler.
class SiteWalkTest : public ::testing::Test {
 protected:
  SiteWalkTest() {
    AppVars.ProjNum = "0001";
    AppVars.DomainName = "example.com";
    AppVars.SiteDir = site.path();
    frmLists.lstMediaExtensions = {"jpg", "gif", "mp3"};
    Counters().Reset();
  }
  ~SiteWalkTest() override { Counters().Reset(); }

  void Walk(const std::string& folder = {}) {
    RunContext run(CurrentRunSettings());
    ProcessTheDirectory(run, folder.empty() ? site.path() : folder, controls, handler);
  }
  std::string New(const std::string& rel) const { return NewSitePath() + rel; }

  AppFixture fx;
  TempDir site;
  RunControls controls;
  std::vector<std::string> pages;  // "folder-below-site|name" in the order handled
  std::function<void(const std::string&)> onPage;
  PageHandler handler = [this](RunContext& run, const std::string& folder, const std::string& name, RunControls&) {
    EXPECT_EQ(WalkFolder(), folder);
    // The links read meanwhile are the run's, whatever the shared state says.
    EXPECT_EQ(&LinkRun(), &run.settings);
    EXPECT_EQ(run.settings.siteDir, site.path());
    pages.push_back(folder.substr(site.path().size()) + "|" + name);
    if (onPage) onPage(name);
  };
};

TEST_F(SiteWalkTest, FilesBeforeSubfoldersDepthFirstCopiesUnderTheSitesOwnNames) {
  WriteFile(site.path() + "index.htm", "<a href=x>");
  WriteFile(site.path() + "Style.CSS", "body{}");
  WriteFile(site.path() + "Sub/b.HTML", "b");
  WriteFile(site.path() + "Sub/Logo.GIF", kGif);
  WriteFile(site.path() + "Sub/Deeper/c.shtml", "c");
  WriteFile(site.path() + "Sub/Deeper/song.mp3", "ID3\0"s);
  WriteFile(site.path() + "zeta/d.php", "<?php");
  WriteFile(site.path() + "zeta/e.htm", "e");

  Walk();

  EXPECT_EQ(pages, (std::vector<std::string>{"|index.htm", "Sub/|b.HTML", "Sub/Deeper/|c.shtml", "zeta/|e.htm"}));
  EXPECT_EQ(ReadFile(New("Style.CSS")), "body{}");
  EXPECT_EQ(ReadFile(New("Sub/Logo.GIF")), kGif);
  EXPECT_EQ(ReadFile(New("Sub/Deeper/song.mp3")), "ID3\0"s);
  EXPECT_EQ(ReadFile(New("zeta/d.php")), "<?php");
  // Pages are the page handler's to write; nothing else lands in the new site.
  EXPECT_EQ(Snapshot(NewSitePath()).size(), 4u);

  EXPECT_EQ(Counters().MediaFilesFound, 2u);
  EXPECT_EQ(Counters().MediaFilesPerRow(3), (std::vector<std::size_t>{0, 1, 1}));
  EXPECT_EQ(Counters().CurrentFile(), site.path() + "zeta/e.htm");
  EXPECT_EQ(WalkFolder(), site.path());
  EXPECT_EQ(Counters().WriteErrors, 0u);
  EXPECT_TRUE(fx.ui.messages.empty());
}

TEST_F(SiteWalkTest, SwitchesAndFiltersAreReadAfreshForEachFileAndFolder) {
  WriteFile(site.path() + "a.htm", "a");
  WriteFile(site.path() + "b.css", "b");
  WriteFile(site.path() + "c.php", "c");
  WriteFile(site.path() + "sub/d.htm", "d");

  // The first page turns Include Subdirectories off and adds "css" to the
  // filters; the second (b.css, now a page) adds "php" back by turning the
  // filters off altogether.
  onPage = [this](const std::string& name) {
    if (name == "a.htm") {
      controls.IncludeSubdirectories = false;
      controls.SetFilters({"htm", "css"});
    }
    if (name == "b.css") controls.UseFileExtensionFilters = false;
  };
  Walk();
  EXPECT_EQ(pages, (std::vector<std::string>{"|a.htm", "|b.css", "|c.php"}));
  EXPECT_FALSE(fs::exists(New("sub")));
}

TEST_F(SiteWalkTest, WithoutFiltersEveryTextFileIsAPageAndBinaryFilesAreCopiedUnchanged) {
  controls.UseFileExtensionFilters = false;
  WriteFile(site.path() + "Logo.GIF", kGif);
  WriteFile(site.path() + "notes.txt", "Plain Text");
  WriteFile(site.path() + "empty.dat", "");
  Walk();
  EXPECT_EQ(pages, (std::vector<std::string>{"|empty.dat", "|notes.txt"}));
  EXPECT_EQ(ReadFile(New("Logo.GIF")), kGif);  // byte for byte: not lower-cased, no line break added
  EXPECT_EQ(Counters().MediaFilesFound, 1u);
}

TEST_F(SiteWalkTest, CancelStopsBeforeTheNextFileAndTheNextFolderAtEveryLevel) {
  for (const char* f : {"a/1.htm", "a/2.htm", "a/x/3.htm", "b/4.htm", "c/5.htm", "c/6.css"})
    WriteFile(site.path() + f, "x");
  WriteFile(site.path() + "0.htm", "x");
  onPage = [this](const std::string& name) {
    if (name == "2.htm") controls.Cancel();
  };
  Walk();
  EXPECT_EQ(pages, (std::vector<std::string>{"|0.htm", "a/|1.htm", "a/|2.htm"}));
  EXPECT_EQ(WalkFolder(), site.path());
  EXPECT_FALSE(fs::exists(New("c")));
}

TEST_F(SiteWalkTest, WithoutSubdirectoriesOnlyTheSiteFoldersOwnFiles) {
  controls.IncludeSubdirectories = false;
  WriteFile(site.path() + "a.htm", "a");
  WriteFile(site.path() + "sub/b.htm", "b");
  WriteFile(site.path() + "sub/c.gif", kGif);
  Walk();
  EXPECT_EQ(pages, std::vector<std::string>{"|a.htm"});
  EXPECT_EQ(Counters().MediaFilesFound, 0u);
}

TEST_F(SiteWalkTest, AFileThatVanishesIsSkippedAndTheWalkGoesOn) {
  WriteFile(site.path() + "a.htm", "a");
  WriteFile(site.path() + "b.css", "b");
  WriteFile(site.path() + "c.htm", "c");
  WriteFile(site.path() + "d.gif", kGif);
  onPage = [this](const std::string& name) {
    if (name == "a.htm") {
      fs::remove(site.path() + "b.css");
      fs::remove(site.path() + "c.htm");
    }
  };
  Walk();
  EXPECT_EQ(pages, std::vector<std::string>{"|a.htm"});
  EXPECT_FALSE(fs::exists(New("b.css")));
  EXPECT_EQ(ReadFile(New("d.gif")), kGif);
  EXPECT_EQ(Counters().LinksBrokenCnt, 0u);  // a vanished file is no broken link
  EXPECT_EQ(Counters().WriteErrors, 0u);
}

TEST_F(SiteWalkTest, AFailedCopyIsReportedAndCounted) {
  WriteFile(site.path() + "a.css", "a");
  WriteFile(site.path() + "b.css", "b");
  MakeFolders(New("a.css"));  // a folder where the copy should go
  Walk();
  ASSERT_EQ(fx.ui.messages.size(), 1u);
  EXPECT_EQ(fx.ui.messages[0].text, "Unable to copy file:\r\n" + site.path() + "a.css\r\nto file:\r\n" + New("a.css") +
                                        "\r\n\r\nCopyFile.FileHandle\r\n");
  EXPECT_EQ(Counters().WriteErrors, 1u);
  EXPECT_EQ(ReadFile(New("b.css")), "b");
}

TEST_F(SiteWalkTest, OddEntriesAreLeftAloneAndNamesKeepSpacesAndCase) {
  WriteFile(site.path() + "Mixed Case/Page One.HTM", "p");
  WriteFile(site.path() + "Mixed Case/Read Me.TXT", "r");
  WriteFile(site.path() + ".hidden.css", "h");
  WriteFile(site.path() + ".git/config.htm", "g");
  WriteFile(site.path() + "x.gif", kGif);
  ASSERT_EQ(::mkfifo((site.path() + "pipe.htm").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((site.path() + "pipe.css").c_str(), 0600), 0);
  fs::create_directory_symlink(site.path(), site.path() + "loop");
  fs::create_directory_symlink(fx.app.path(), site.path() + "app");
  fs::create_symlink(site.path() + "x.gif", site.path() + "alias.gif");
  fs::create_symlink("/etc/passwd", site.path() + "passwd.htm");

  Walk();

  EXPECT_EQ(pages, std::vector<std::string>{"Mixed Case/|Page One.HTM"});
  EXPECT_EQ(ReadFile(New("Mixed Case/Read Me.TXT")), "r");
  EXPECT_EQ(Counters().MediaFilesFound, 1u);  // the symlinked picture is not counted
  std::vector<std::string> written;
  for (const auto& [rel, bytes] : Snapshot(NewSitePath())) written.push_back(rel);
  // A hidden file is copied as it is; the devices and the links that lead out
  // of the site (an absolute link among them) are not.
  EXPECT_EQ(written, (std::vector<std::string>{".hidden.css", "Mixed Case/Read Me.TXT", "x.gif"}));
}

bool Noted(const std::string& words) {
  for (const auto& note : Counters().Notes())
    if (note.find(words) != std::string::npos) return true;
  return false;
}

// Links that fan out (each folder holding ten links to the next) would walk
// the same folders once per path through them: 10^7 paths for eight folders.
// A folder link is followed where it really is, not inside a folder reached
// through a link, so the walk grows with the folders and their links.
TEST_F(SiteWalkTest, FolderLinksThatFanOutAreFollowedOnceFromWhereTheyReallyAre) {
  constexpr int kFolders = 8, kLinks = 10;
  for (int f = 1; f <= kFolders; ++f) {
    const std::string folder = site.path() + "f" + std::to_string(f) + "/";
    WriteFile(folder + "page.htm", "p");
    if (f == kFolders) continue;
    for (int l = 0; l < kLinks; ++l)
      fs::create_directory_symlink("../f" + std::to_string(f + 1), folder + "l" + std::to_string(l));
  }
  const ConfineRun confine({site.path()}, {site.path()});  // reads follow links that stay in the site
  Walk();
  // Each real folder, and each link's folder once from the real place.
  EXPECT_EQ(pages.size(), std::size_t{kFolders + (kFolders - 1) * kLinks});
  EXPECT_EQ(std::count(pages.begin(), pages.end(), "f1/l3/|page.htm"), 1);
  EXPECT_EQ(std::count(pages.begin(), pages.end(), "f1/l3/l0/|page.htm"), 0);
  EXPECT_TRUE(fs::is_directory(New("f1/l3")));
  EXPECT_FALSE(PathExists(New("f1/l3/l0")));
  // What was not followed is named.
  EXPECT_TRUE(Noted("a folder link inside a folder reached through a link was not followed: f1/l3/l9"));
  EXPECT_EQ(Counters().ReadErrors, 0u);
}

TEST_F(SiteWalkTest, AFolderLinkAtARealPlaceIsWalkedUnderItsOwnName) {
  WriteFile(site.path() + "v2/index.htm", "v2");
  WriteFile(site.path() + "v2/sub/deep.htm", "d");
  WriteFile(site.path() + "shared/pic.gif", kGif);
  fs::create_directory_symlink("v2", site.path() + "latest");
  fs::create_directory_symlink("../../shared", site.path() + "v2/sub/shared");
  fs::create_directory_symlink("..", site.path() + "v2/up");  // a loop
  const ConfineRun confine({site.path()}, {site.path()});
  Walk();
  for (const char* page : {"latest/|index.htm", "latest/sub/|deep.htm", "v2/|index.htm", "v2/sub/|deep.htm"})
    EXPECT_EQ(std::count(pages.begin(), pages.end(), page), 1) << page;
  // The link in the real folder is followed; through latest/ it is not.
  EXPECT_EQ(ReadFile(New("v2/sub/shared/pic.gif")), kGif);
  EXPECT_FALSE(PathExists(New("latest/sub/shared")));
  EXPECT_TRUE(Noted("not followed: latest/sub/shared"));
  EXPECT_TRUE(Noted("a folder link that leads back into its own folder was not followed: v2/up"));
}

TEST_F(SiteWalkTest, TheProgramsOwnFolderIsNeverWalked) {
  // The run refuses such a site before the walk; the walk keeps out all the same.
  AppVars.AppPath = site.path() + "App/";
  WriteFile(site.path() + "App/0001/old.htm", "old");
  WriteFile(site.path() + "a.htm", "a");
  Walk();
  EXPECT_EQ(pages, std::vector<std::string>{"|a.htm"});
}

}  // namespace
}  // namespace tovalin::test
