/*
 * Tests of project creation and the project list. CleanDomain and HostNameProblem judge typed
 * domains; FirstFreeProjectNumber and CreateProject make a numbered new-site folder and its store
 * folder with the name and domain value files; ReadProjectList reads them back.
 * StartFolderForSitePage, VolumeOf and CheckSiteFolder decide where the site page opens and which
 * site folders are refused. Read faults are injected through the file services' hook and cleared
 * again inside the test that sets them.
 */
#include "core/project/project_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "core/base/app_vars.h"
#include "core/base/error_report.h"
#include "core/disk/disk_entries.h"
#include "core/disk/file_services.h"
#include "core/project/startup.h"
#include "support/temp_dir.h"
#include "support/test_project.h"

namespace tovalin::test {
namespace {

namespace fs = std::filesystem;

// An <App> with the shipped data files, started as the program starts.
class ProjectFilesTest : public ::testing::Test {
 protected:
  // The shipped data is copied before Init_Vars runs, the order the program itself follows at
  // start.
  ProjectFilesTest() {
    fx.CopyShippedData();
    Init_Vars(fx.app.path());
  }
  // app() reads AppVars.AppPath each time, so a test that changes it, as the site-folder test
  // does, moves every later path with it.
  std::string app() const { return AppVars.AppPath; }
  std::vector<std::string> Entries() const { return ProjectEntries(app()); }
  // On failure, failed names the step that went wrong and is printed with the check.
  void MakeProject(const TestProject& project) {
    std::string failed;
    EXPECT_TRUE(MakeTestProject(project, &failed)) << failed;
  }

  // ui_ is bound to a member of fx, so fx must stay declared first: members are built in
  // declaration order.
  AppFixture fx;
  RecordingUI& ui_ = fx.ui;
};

TEST(CleanDomainTest, KeepsTheHostNameAndRefusesWhatIsNone) {
  const std::string label63(63, 'a');
  // Three parts of 63 and a last of 61: 253 bytes in all.
  const std::string longest = label63 + "." + label63 + "." + label63 + "." + std::string(61, 'b');
  struct Case {
    std::string typed;
    std::string cleaned;
    // A case with no reason must be accepted with an empty problem; one with a reason must return
    // "" and a message containing it.
    const char* reason = nullptr;  // refused, with a message holding this
  };
  const Case cases[] = {
      {"example.com", "example.com"},
      {"http://www.example.com/", "example.com"},
      {"http://example.com", "example.com"},
      {"www.example.com", "example.com"},
      {"http://http://www.www.example.com//", "example.com"},
      {"example.com\\/", "example.com"},
      {"HTTP://WWW.Example.COM", "example.com"},
      {"https://example.com", "example.com"},
      {"HtTpS://Docs.Python.org/3/library/", "docs.python.org"},
      {" \texample.com \r\n", "example.com"},
      {"example.com:8080", "example.com"},
      {"https://user@example.com:443/a?b#c", "example.com"},
      {"sub.example.co.uk.", "sub.example.co.uk"},
      {"www.example.com.", "example.com"},
      // Host names of every shape.
      {"localhost", "localhost"},
      {"192.168.0.1", "192.168.0.1"},
      {"a-b.c-d.example", "a-b.c-d.example"},
      {"xn--bcher-kva.example", "xn--bcher-kva.example"},
      {"B\xC3\xBC"
       "cher.example",
       "b\xC3\xBC"
       "cher.example"},
      {label63 + ".com", label63 + ".com"},
      {longest, longest},
      {longest + ".", longest},
      // Nothing left.
      {"http://", ""},
      {"www.", ""},
      {"/", ""},
      {"", ""},
      {"   ", ""},
      // Refused: blanks inside, a file address, no host name.
      {"my site.com", "", "letters, digits, hyphens and dots only"},
      {"file:///home/me/site", "", "A file address"},
      {"FILE:/x", "", "A file address"},
      {"..example.com", "", "an empty part between its dots"},
      {"example..com", "", "an empty part between its dots"},
      {"exa\"mple.com", "", "letters, digits, hyphens and dots only, such as example.com, not \"\"\""},
      {"a_b.example", "", "not \"_\""},
      {std::string(70, 'a') + "_b.com", "", "not \"_\""},
      {"-x-.com", "", "cannot begin or end with a hyphen, as \"-x-\" does"},
      {"example-.com", "", "cannot begin or end with a hyphen"},
      {"www.-example.com", "", "cannot begin or end with a hyphen"},
      {label63 + "a.com", "", "at most 63 characters, and \"aaaa"},
      {longest + "b", "", "at most 253 characters, and this one holds 254"},
  };
  for (const auto& c : cases) {
    std::string problem;
    EXPECT_EQ(CleanDomain(c.typed, &problem), c.cleaned) << "typed: " << c.typed;
    if (c.reason) {
      EXPECT_NE(problem.find(c.reason), std::string::npos) << "typed: " << c.typed << "\nsaid: " << problem;
    } else {
      EXPECT_EQ(problem, "") << "typed: " << c.typed;
    }
    // What is kept is a host name by the one check a run makes.
    if (!c.cleaned.empty()) {
      EXPECT_EQ(HostNameProblem(c.cleaned), "") << c.cleaned;
    }
  }
}

// The value holds 1000000 letters plus ".com", 1000004 in all; the message quotes only its start,
// so it stays under 300 bytes, and it is the very message HostNameProblem gives.
TEST(CleanDomainTest, AHugeValueIsRefusedAndQuotedByItsStart) {
  const std::string huge = std::string(1000000, 'a') + ".com";
  std::string problem;
  EXPECT_EQ(CleanDomain(huge, &problem), "");
  EXPECT_NE(problem.find("holds 1000004"), std::string::npos) << problem.substr(0, 200);
  EXPECT_LT(problem.size(), 300u);
  EXPECT_EQ(HostNameProblem(huge), problem);
}

// The number chosen is the lowest without a plain NNNN folder; for {"0001", "0003"} that is 0002,
// and a store folder alone never takes a number.
TEST_F(ProjectFilesTest, NumberIsTheLowestWithoutANewSiteFolder) {
  struct Case {
    std::vector<std::string> folders;
    const char* expected;
  };
  const Case cases[] = {
      {{}, "0001"},
      {{"0001"}, "0002"},
      {{"0001", "0003"}, "0002"},
      {{"0002", "0003"}, "0001"},
      // Store folders play no part in the choice.
      {{"0001", "0002_store", "0003_store"}, "0002"},
      {{"0001_store"}, "0001"},
  };
  for (const auto& c : cases) {
    // RemoveProjects clears the folders of the case before, so each case starts from an empty app
    // folder.
    RemoveProjects(app());
    for (const auto& f : c.folders) MakeFolders(app() + f);
    EXPECT_EQ(FirstFreeProjectNumber(), c.expected) << ::testing::PrintToString(c.folders);
  }
}

// With 0001 taken, the project gets 0002: an empty 0002 folder, and the name and domain each
// written with the "[]" end mark and CR LF into 0002_store.
TEST_F(ProjectFilesTest, CreateWritesFoldersAndValueFilesByteForByte) {
  MakeFolders(app() + "0001");
  auto number = CreateProject("My Site", "example.com");
  ASSERT_EQ(number, "0002");
  EXPECT_TRUE(ifDirExists(app() + "0002/"));
  EXPECT_TRUE(fs::is_empty(app() + "0002"));
  using Files = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(Snapshot(app() + "0002_store"), (Files{{"0002.dom", "example.com[]\r\n"}, {"0002.name", "My Site[]\r\n"}}));
  EXPECT_TRUE(ui_.messages.empty());
}

// Path characters in the name and domain end up only inside the files' contents: the app folder
// holds just 0001 and 0001_store, and nothing appears two levels up.
TEST_F(ProjectFilesTest, NameAndDomainAreStoredAsTypedAndNeverNameAPath) {
  const std::string name = "../../escape/[]x\\y/*";
  const std::string domain = "../0002/evil/";
  ASSERT_EQ(CreateProject(name, domain), "0001");
  EXPECT_EQ(ReadFile(app() + "0001_store/0001.name"), name + "[]\r\n");
  EXPECT_EQ(ReadFile(app() + "0001_store/0001.dom"), domain + "[]\r\n");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"0001", "0001_store"}));
  EXPECT_EQ(Snapshot(app() + "0001_store").size(), 2u);
  EXPECT_TRUE(fs::is_empty(app() + "0001"));
  EXPECT_FALSE(fs::exists(fs::path(app()).parent_path().parent_path() / "escape"));
}

// 0002 counts as free because only its store exists; creating it rewrites the name, adds the
// domain and keeps the keyword file already there.
TEST_F(ProjectFilesTest, CreateTakesOverAStoreFolderWithoutItsNewSiteFolder) {
  MakeFolders(app() + "0001");
  WriteFile(app() + "0002_store/0002.name", "Old[]\r\n");
  WriteFile(app() + "0002_store/0002.key", "kept\r\n");
  ASSERT_EQ(CreateProject("New", "new.example"), "0002");
  EXPECT_EQ(ReadFile(app() + "0002_store/0002.name"), "New[]\r\n");
  EXPECT_EQ(ReadFile(app() + "0002_store/0002.dom"), "new.example[]\r\n");
  EXPECT_EQ(ReadFile(app() + "0002_store/0002.key"), "kept\r\n");
}

// A plain file where a folder must go makes the folder step fail. CreateProject then returns
// nullopt and shows one message with the folder, the system's reason and the routine, and
// afterwards the blocking file is the only entry left.
TEST_F(ProjectFilesTest, FailedCreateReportsAndLeavesNoProjectFolderBehind) {
  struct Case {
    const char* blocker;       // a plain file where a folder must go
    const char* failedFolder;  // named in the report
    std::vector<std::string> after;
  };
  const Case cases[] = {
      {"0001", "0001/", {"0001"}},
      {"0001_store", "0001_store/", {"0001_store"}},
  };
  for (const auto& c : cases) {
    RemoveProjects(app());
    ui_.messages.clear();
    WriteFile(app() + c.blocker, "in the way");
    EXPECT_EQ(CreateProject("Name", "example.com"), std::nullopt) << c.blocker;
    ASSERT_EQ(ui_.messages.size(), 1u) << c.blocker;
    EXPECT_EQ(ui_.messages[0].title, "Tovalin");
    EXPECT_EQ(ui_.messages[0].text,
              JoinErrorLines({"An error occured while trying to create the directory:", app() + c.failedFolder,
                              "Not a directory", "btnNext_Click.frmCreate"}));
    EXPECT_EQ(Entries(), c.after) << c.blocker;
  }
}

// A folder where 0001.dom must go makes the value-file write fail; the new 0001 folder is removed,
// while the store, which was there before, keeps its own files.
TEST_F(ProjectFilesTest, FailedValueFileKeepsATakenOverStoreButRemovesTheNewFolder) {
  MakeFolders(app() + "0001_store/0001.dom");  // a folder where the file must go
  WriteFile(app() + "0001_store/notes.txt", "mine");
  EXPECT_EQ(CreateProject("Name", "example.com"), std::nullopt);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_NE(ui_.messages[0].text.find(app() + "0001_store/0001.dom"), std::string::npos);
  EXPECT_FALSE(fs::exists(app() + "0001"));
  EXPECT_EQ(ReadFile(app() + "0001_store/notes.txt"), "mine");
}

// Numbers are read from 0001 upward: 0003 has only a new-site folder, which ends the list, so 0004
// is never reached.
TEST_F(ProjectFilesTest, ProjectListStopsAtTheFirstGap) {
  for (const std::string n : {"0001", "0002", "0004"})
    MakeProject({.number = n, .name = "Name " + n, .domain = "dom" + n + ".example"});
  MakeFolders(app() + "0003");  // a new-site folder alone does not list a project
  std::vector<DamagedProjectFile> damaged;
  auto list = ReadProjectList(damaged);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].number, "0001");
  EXPECT_EQ(list[0].name, "Name 0001");
  EXPECT_EQ(list[0].domain, "dom0001.example");
  EXPECT_EQ(list[1].number, "0002");
  EXPECT_TRUE(damaged.empty());
  EXPECT_TRUE(ui_.messages.empty());
}

// A name is cut at its first end mark, a file without one reads as empty and is noted with missing
// false, and an absent name file is noted with missing true; a line break inside the domain is
// kept. Notes come in project order.
TEST_F(ProjectFilesTest, ProjectListNotesDamagedFilesAndStillListsTheProject) {
  WriteFile(app() + "0001_store/0001.name", "Cut[]here[]\r\n");
  WriteFile(app() + "0001_store/0001.dom", "no end mark\r\n");
  MakeFolders(app() + "0002_store");
  WriteFile(app() + "0002_store/0002.dom", "two\r\nlines[]\r\n");
  std::vector<DamagedProjectFile> damaged;
  auto list = ReadProjectList(damaged);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "Cut");
  EXPECT_EQ(list[0].domain, "");
  EXPECT_EQ(list[1].name, "");
  EXPECT_EQ(list[1].domain, "two\r\nlines");
  // Noted for the page's one message, not reported here.
  EXPECT_TRUE(ui_.messages.empty());
  ASSERT_EQ(damaged.size(), 2u);
  EXPECT_EQ(damaged[0].number, "0001");
  EXPECT_EQ(damaged[0].path, app() + "0001_store/0001.dom");
  EXPECT_FALSE(damaged[0].isName);
  EXPECT_FALSE(damaged[0].missing);
  EXPECT_EQ(damaged[1].number, "0002");
  EXPECT_EQ(damaged[1].path, app() + "0002_store/0002.name");
  EXPECT_TRUE(damaged[1].isName);
  EXPECT_TRUE(damaged[1].missing);
}

// The saved .dir folder wins when it exists and its file has the end mark, then the volume's "!!"
// folder, then the app folder; each result ends with a slash, as "site" gives "site/".
TEST_F(ProjectFilesTest, SitePageStartsAtTheSavedFolderElseBangElseApp) {
  AppVars.ProjNum = "0001";
  const std::string volume = app() + "volume/";
  MakeFolders(volume);
  EXPECT_EQ(StartFolderForSitePage(volume), app());

  MakeFolders(volume + "!!");
  EXPECT_EQ(StartFolderForSitePage(volume), volume + "!!/");

  MakeFolders(app() + "site");
  WriteFile(app() + "0001_store/0001.dir", app() + "site[]\r\n");
  EXPECT_EQ(StartFolderForSitePage(volume), app() + "site/");

  // A saved folder that is gone, or a file without its end mark, falls back.
  WriteFile(app() + "0001_store/0001.dir", app() + "gone/[]\r\n");
  EXPECT_EQ(StartFolderForSitePage(volume), volume + "!!/");
  WriteFile(app() + "0001_store/0001.dir", app() + "site/\r\n");
  EXPECT_EQ(StartFolderForSitePage(volume), volume + "!!/");
}

// The longest listed volume that is the folder or holds it at a slash boundary is chosen, with a
// slash added; with no volumes the answer is "/".
TEST(VolumeOfTest, TheDeepestVolumeThatHoldsTheFolder) {
  const std::vector<std::string> volumes = {"/", "/mnt/data", "/mnt/data/deep/", "/media/usb/"};
  const std::pair<const char*, const char*> cases[] = {
      {"/home/me/site/", "/"},
      {"/mnt/data", "/mnt/data/"},
      {"/mnt/data/www/", "/mnt/data/"},
      {"/mnt/data/deep/www", "/mnt/data/deep/"},
      {"/mnt/database/", "/"},  // a shared prefix is not a volume of its own
      {"/media/usb/site/", "/media/usb/"},
  };
  for (const auto& [folder, volume] : cases) EXPECT_EQ(VolumeOf(folder, volumes), volume) << folder;
  EXPECT_EQ(VolumeOf("/mnt/data/www/", {}), "/");
}

TEST_F(ProjectFilesTest, SiteFolderMayNotHoldOrLieInsideTheProgramFolder) {
  // <App> here is a folder inside the temporary folder so that its parent
  // and siblings can be tried.
  const std::string top = app();
  // The app folder becomes top/prog/, so top itself, its parent "/" and the sibling "progress" can
  // be tried.
  AppVars.AppPath = top + "prog/";
  MakeFolders(top + "prog/0001");
  MakeFolders(top + "site/pages");
  MakeFolders(top + "progress");  // shares a prefix with <App> but is not inside
  // The link leads to prog, so a check that resolves links sees it as inside the app folder.
  fs::create_directory_symlink(top + "prog", top + "link-to-prog");

  struct Case {
    std::string folder;
    SiteFolderCheck expected;
  };
  const Case cases[] = {
      {top + "site", SiteFolderCheck::Ok},
      {top + "site/pages/", SiteFolderCheck::Ok},
      {top + "progress", SiteFolderCheck::Ok},
      {top + "prog", SiteFolderCheck::InsideApp},
      {top + "prog/0001/", SiteFolderCheck::InsideApp},
      {top + "link-to-prog", SiteFolderCheck::InsideApp},
      {top + "site/../prog", SiteFolderCheck::InsideApp},
      {top, SiteFolderCheck::HoldsApp},
      {"/", SiteFolderCheck::HoldsApp},
      {top + "missing", SiteFolderCheck::Unreadable},
      {"", SiteFolderCheck::Unreadable},
  };
  for (const auto& c : cases) {
    std::string canonical = "untouched";
    EXPECT_EQ(CheckSiteFolder(c.folder, &canonical), c.expected) << c.folder;
    // The canonical path is written only on Ok and keeps "untouched" for every refusal.
    if (c.expected != SiteFolderCheck::Ok) {
      EXPECT_EQ(canonical, "untouched") << c.folder;
    }
  }
  std::string canonical;
  // "site/pages/../pages" resolves to site/pages/, with a trailing slash.
  ASSERT_EQ(CheckSiteFolder(top + "site/pages/../pages", &canonical), SiteFolderCheck::Ok);
  EXPECT_EQ(canonical, top + "site/pages/");
}

// A folder that may not be read, through the file services' seam.
TEST_F(ProjectFilesTest, UnreadableSiteFolderIsRefused) {
  const std::string locked = app() + "locked";
  MakeFolders(locked);
  // Any path that begins with the locked folder's path counts as unreadable, and the hook is
  // cleared before the checks so later reads are not affected; a null canonical pointer is
  // accepted.
  disk::SetReadFault([&](std::string_view path) { return path.substr(0, locked.size()) == locked; });
  const SiteFolderCheck check = CheckSiteFolder(locked, nullptr);
  disk::SetReadFault({});
  EXPECT_EQ(check, SiteFolderCheck::Unreadable);
}

}  // namespace
}  // namespace tovalin::test
