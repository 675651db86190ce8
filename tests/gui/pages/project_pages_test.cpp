// Create a New Project, Load a Saved Project and the site-folder page: the
// walks forward and back, the files they leave in the store, and the inputs
// they refuse.
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <filesystem>

#include "core/base/app_vars.h"
#include "core/base/error_report.h"
#include "core/disk/file_services.h"
#include "core/project/project_files.h"
#include "gui/pages/frmCreate.h"
#include "gui/pages/frmDirectory.h"
#include "gui/pages/frmKeywords.h"
#include "gui/pages/frmLoad.h"
#include "gui/pages/frmLoadCreate.h"
#include "gui/pages/frmMenu.h"
#include "gui/support/pages_test_support.h"

namespace tovalin::test {
namespace {

namespace fs = std::filesystem;
using Files = std::vector<std::pair<std::string, std::string>>;

// This is the help text shown when a domain is empty or cleans to nothing; the Create page and the
// site-folder page both show it.
const char* const kNoDomainText =
    "To continue, you must enter a domain name for your project.  This is the site that Tovalin will use to find "
    "your internal links as well as for other functions.";

class ProjectPagesTest : public PagesTest {
 protected:
  // A user's site: a folder outside <App> with two subfolders.
  TempDir site_{"tovalin-site"};
  std::string site() const { return site_.path(); }
  // images stays empty and pages holds one file, a difference the folder tests rely on.
  void SetUp() override {
    PagesTest::SetUp();
    MakeFolders(site() + "images");
    MakeFolders(site() + "pages");
    WriteFile(site() + "pages/index.htm", "<p>home</p>");
  }
  // Drops one trailing slash so fixture paths compare with Dir1's path. "/a/" becomes "/a", and
  // "/" is left whole.
  static std::string NoSlash(std::string s) {
    if (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
  }
};

// Walks Menu, Load or Create, Create and the site-folder page, checking at each step what AppVars
// holds and what is written to disk.
TEST_F(ProjectPagesTest, CreatedProjectWalksForwardAndBack) {
  auto* menu = Open<frmMenu>();
  Click(menu->btnTovalin);
  auto* fork = Shown<frmLoadCreate>("frmLoadCreate");
  ASSERT_NE(fork, nullptr);
  Click(fork->btnCreate);
  auto* create = Shown<frmCreate>("frmCreate");
  ASSERT_NE(create, nullptr);
  EXPECT_TRUE(create->txtProjName->text().isEmpty());
  // Tools stays disabled while no project exists.
  EXPECT_FALSE(create->Menu().mnuTools->menuAction()->isEnabled());

  create->txtProjName->setText("My Site");
  create->txtDomainName->setText("http://www.mysite.com/");
  Click(create->btnNext);
  auto* dir = Shown<frmDirectory>("frmDirectory");
  ASSERT_NE(dir, nullptr);
  EXPECT_EQ(OnlyWindow("frmCreate"), nullptr);
  EXPECT_EQ(AppVars.ProjNum, "0001");
  EXPECT_EQ(AppVars.ProjectName, "My Site");
  EXPECT_EQ(AppVars.DomainName, "mysite.com");
  EXPECT_EQ(AppVars.ProjectMode, "create");
  // Creating makes an empty new-site folder 0001 and a 0001_store folder holding the name and
  // domain, each ending in [] and CRLF.
  EXPECT_TRUE(fs::is_empty(app() + "0001"));
  EXPECT_EQ(Store("0001"), (Files{{"0001.dom", "mysite.com[]\r\n"}, {"0001.name", "My Site[]\r\n"}}));

  // A new project opens at <App> (no "!!" folder at the volume's root here).
  EXPECT_TRUE(dir->Menu().mnuTools->menuAction()->isEnabled());
  EXPECT_EQ(dir->txtDomainName->text(), "mysite.com");
  if (!ifDirExists("/!!/")) {
    EXPECT_EQ(dir->Dir1->path(), NoSlash(app()));
  }
  EXPECT_EQ(dir->Drive1->currentText(), "/");

  // A highlighted subfolder is the one taken.
  ASSERT_TRUE(dir->Dir1->setPath(site()));
  // With index 1 highlighted, Next takes that subfolder and not the open folder.
  dir->Dir1->setListIndex(1);
  Click(dir->btnNext);
  ASSERT_NE(OnlyWindow("frmKeywords"), nullptr);
  EXPECT_EQ(OnlyWindow("frmDirectory"), nullptr);
  // SiteDir ends with a slash, and 0001.dir stores it with the end mark.
  EXPECT_EQ(AppVars.SiteDir, site() + "pages/");
  EXPECT_EQ(
      Store("0001"),
      (Files{{"0001.dir", site() + "pages/[]\r\n"}, {"0001.dom", "mysite.com[]\r\n"}, {"0001.name", "My Site[]\r\n"}}));

  // Back from the keyword page: the page opens at the saved folder.
  Shown<frmKeywords>("frmKeywords")->Unload();
  dir = Open<frmDirectory>();
  EXPECT_EQ(dir->Dir1->path(), site() + "pages");
  EXPECT_EQ(dir->Dir1->listIndex(), -1);
  EXPECT_EQ(dir->txtDomainName->text(), "mysite.com");
  dir->txtDomainName->setText("www.mysite.org\\");
  Click(dir->btnNext);
  ASSERT_NE(OnlyWindow("frmKeywords"), nullptr);
  EXPECT_EQ(AppVars.DomainName, "mysite.org");
  const Files saved{
      {"0001.dir", site() + "pages/[]\r\n"}, {"0001.dom", "mysite.org[]\r\n"}, {"0001.name", "My Site[]\r\n"}};
  EXPECT_EQ(Store("0001"), saved);

  // Back saves nothing, and leads to Load or Create for a created project.
  Shown<frmKeywords>("frmKeywords")->Unload();
  dir = Open<frmDirectory>();
  // Changes made before Back are thrown away, and the store keeps its earlier contents.
  dir->Dir1->setPath(site() + "images");
  dir->txtDomainName->setText("changed.example");
  Click(dir->btnBack);
  fork = Shown<frmLoadCreate>("frmLoadCreate");
  ASSERT_NE(fork, nullptr);
  EXPECT_EQ(Store("0001"), saved);

  // Creating again takes the next number; the first project stays.
  Click(fork->btnCreate);
  create = Shown<frmCreate>("frmCreate");
  ASSERT_NE(create, nullptr);
  // The same name and domain are allowed again, since numbers tell projects apart.
  create->txtProjName->setText("My Site");
  create->txtDomainName->setText("mysite.com");
  Click(create->btnNext);
  ASSERT_NE(Shown<frmDirectory>("frmDirectory"), nullptr);
  EXPECT_EQ(AppVars.ProjNum, "0002");
  EXPECT_EQ(Store("0001"), saved);
  EXPECT_EQ(Store("0002"), (Files{{"0002.dom", "mysite.com[]\r\n"}, {"0002.name", "My Site[]\r\n"}}));
  // No step of the walk showed a message.
  EXPECT_TRUE(ui_.messages.empty());
}

// Second has a site folder and a keyword file; First has neither.
TEST_F(ProjectPagesTest, LoadedProjectWalksForwardAndBack) {
  MakeProject("0001", "First", "first.example");
  MakeProject({.number = "0002",
               .name = "Second",
               .domain = "second.example",
               .siteFolder = site(),
               .keywords = StringList{"kept"}});
  const Files before = Store("0002");

  auto* fork = Open<frmLoadCreate>();
  Click(fork->btnLoad);
  auto* load = Shown<frmLoad>("frmLoad");
  ASSERT_NE(load, nullptr);
  // The list shows names. lstProjNums and lstDomainNames run parallel to it by row, and row 0
  // starts highlighted.
  ASSERT_EQ(load->lstProjNames->count(), 2);
  EXPECT_EQ(load->lstProjNames->item(0)->text(), "First");
  EXPECT_EQ(load->lstProjNames->item(1)->text(), "Second");
  EXPECT_EQ(load->lstProjNums, (std::vector<std::string>{"0001", "0002"}));
  EXPECT_EQ(load->lstDomainNames, (std::vector<std::string>{"first.example", "second.example"}));
  EXPECT_EQ(load->lstProjNames->currentRow(), 0);

  load->lstProjNames->setCurrentRow(1);
  Click(load->btnNext);
  auto* dir = Shown<frmDirectory>("frmDirectory");
  ASSERT_NE(dir, nullptr);
  EXPECT_EQ(AppVars.ProjNum, "0002");
  EXPECT_EQ(AppVars.ProjectName, "Second");
  EXPECT_EQ(AppVars.DomainName, "second.example");
  // A loaded project opens the folder page at its saved folder, without the trailing slash.
  EXPECT_EQ(AppVars.ProjectMode, "load");
  EXPECT_EQ(dir->Dir1->path(), NoSlash(site()));
  EXPECT_EQ(dir->txtDomainName->text(), "second.example");

  // Back leads to the Load page for a loaded project and saves nothing.
  Click(dir->btnBack);
  load = Shown<frmLoad>("frmLoad");
  ASSERT_NE(load, nullptr);
  EXPECT_EQ(Store("0002"), before);
  Click(load->btnBack);
  fork = Shown<frmLoadCreate>("frmLoadCreate");
  ASSERT_NE(fork, nullptr);

  // A double click loads like Next; Next with nothing highlighted takes the
  // open folder, and the unchanged domain is saved again.
  Click(fork->btnLoad);
  load = Shown<frmLoad>("frmLoad");
  ASSERT_NE(load, nullptr);
  QListWidget* list = load->lstProjNames;
  // The row is clicked first, so the double click lands on a highlighted row.
  const QPoint second = list->visualItemRect(list->item(1)).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second);
  dir = Shown<frmDirectory>("frmDirectory");
  ASSERT_NE(dir, nullptr);
  EXPECT_EQ(AppVars.ProjNum, "0002");
  // Nothing is highlighted in Dir1, so the open folder, the saved one, is taken. The .key file is
  // left as it was, and project 0001 gains no .dir.
  Click(dir->btnNext);
  ASSERT_NE(OnlyWindow("frmKeywords"), nullptr);
  EXPECT_EQ(Store("0002"), (Files{{"0002.dir", site() + "[]\r\n"},
                                  {"0002.dom", "second.example[]\r\n"},
                                  {"0002.key", "kept\r\n"},
                                  {"0002.name", "Second[]\r\n"}}));
  EXPECT_EQ(Store("0001"), (Files{{"0001.dom", "first.example[]\r\n"}, {"0001.name", "First[]\r\n"}}));
  EXPECT_TRUE(ui_.messages.empty());
}

// 0005 is never made, so 0006 lies past the gap and is not listed. 0003 and 0004 are damaged in
// different ways.
TEST_F(ProjectPagesTest, LoadListStopsAtAGapAndTellsOfDamagedProjectsOnce) {
  MakeProject("0001", "Same", "one.example");
  MakeProject("0002", "Same", "two.example");
  MakeFolders(app() + "0003_store");  // neither name nor domain
  WriteFile(app() + "0004_store/0004.name", "Four[]\r\n");
  WriteFile(app() + "0004_store/0004.dom", "four.example\r\n");  // no end mark
  MakeProject("0006", "After the gap", "six.example");

  auto* load = Open<frmLoad>();
  ASSERT_EQ(load->lstProjNames->count(), 4);
  EXPECT_EQ(load->lstProjNums, (std::vector<std::string>{"0001", "0002", "0003", "0004"}));
  // A domain whose file has lost its end mark is read as empty.
  EXPECT_EQ(load->lstDomainNames[3], "");
  // Listed, by its number where its name is lost.
  EXPECT_EQ(load->lstProjNames->item(2)->text(), "(project 0003)");
  EXPECT_EQ(load->lstProjNames->item(3)->text(), "Four");
  // One message: for each file, its project, what is wrong, the file and
  // what to do; no trail, since nothing went wrong in the program.
  ASSERT_EQ(ui_.messages.size(), 1u);
  const std::string& told = ui_.messages[0].text;
  const std::string nameTodo =
      "It is listed by its number.  To give it its name again, write the name followed by [] "
      "into this file with a text editor.";
  const std::string domainTodo =
      "You can still load it: type its domain again on the site-folder page, where Next saves it.";
  for (const std::string& part : std::vector<std::string>{
           "Project 0003:  the file that holds its name is missing.\r\n\r\n" + app() + "0003_store/0003.name\r\n\r\n" +
               nameTodo,
           "Project 0003:  the file that holds its domain is missing.\r\n\r\n" + app() + "0003_store/0003.dom\r\n\r\n" +
               domainTodo,
           "Project 0004 (Four):  the file that holds its domain has lost its end mark [].\r\n\r\n" + app() +
               "0004_store/0004.dom\r\n\r\n" + domainTodo})
    EXPECT_NE(told.find(part), std::string::npos) << part << " in " << told;
  EXPECT_EQ(told.find("frmLoad"), std::string::npos) << told;
  // 0004's name file is whole, so it is not mentioned.
  EXPECT_EQ(told.find("0004.name"), std::string::npos);
  EXPECT_EQ(told.find("delimeters"), std::string::npos);
  // Told once: the next visit lists the same and says nothing.
  load->Unload();
  Settle();
  load = Open<frmLoad>();
  EXPECT_EQ(load->lstProjNames->count(), 4);
  EXPECT_EQ(ui_.messages.size(), 1u);

  // Of two projects with one name, the one at the selected position; a click
  // on the empty space below the list's rows keeps it.
  load->lstProjNames->setCurrentRow(1);
  QWidget* rows = load->lstProjNames->viewport();
  QTest::mouseClick(rows, Qt::LeftButton, {}, QPoint(10, rows->height() - 5));
  QTest::mouseDClick(rows, Qt::LeftButton, {}, QPoint(10, rows->height() - 5));
  EXPECT_EQ(load->lstProjNames->currentRow(), 1);
  EXPECT_TRUE(load->lstProjNames->item(1)->isSelected());
  // The double click on empty space did not load a project: the Load page is still shown.
  EXPECT_EQ(Shown<frmLoad>("frmLoad"), load);
  // Next takes row 1, the second of the two projects named Same, told apart by its number and
  // domain.
  Click(load->btnNext);
  ASSERT_NE(Shown<frmDirectory>("frmDirectory"), nullptr);
  EXPECT_EQ(AppVars.ProjNum, "0002");
  EXPECT_EQ(AppVars.DomainName, "two.example");
}

// A new-site folder without its _store folder is not listed as a project, so the list is empty.
TEST_F(ProjectPagesTest, LoadWithNothingListedShowsTheLoadErrorAndStays) {
  MakeFolders(app() + "0001");  // a new-site folder without its store
  auto* fork = Open<frmLoadCreate>();
  Click(fork->btnLoad);
  auto* load = Shown<frmLoad>("frmLoad");
  ASSERT_NE(load, nullptr);
  EXPECT_EQ(load->lstProjNames->count(), 0);

  // Next with nothing to load opens the help panel with the error instead of a message box.
  Click(load->btnNext);
  EXPECT_EQ(Shown<frmLoad>("frmLoad"), load);
  EXPECT_TRUE(load->HelpOpen());
  EXPECT_EQ(load->textHBHeading->text(), "Load Error");
  EXPECT_EQ(load->textHBText->text(),
            "Please select a project to load by clicking on it in the list or return to the main menu to create a "
            "new project.");
  // No project number was set.
  EXPECT_TRUE(AppVars.ProjNum.empty());

  Click(load->btnBack);
  auto* back = Shown<frmLoadCreate>("frmLoadCreate");
  ASSERT_NE(back, nullptr);
  // Back closes the panel before leaving.
  EXPECT_FALSE(back->HelpOpen());
}

// heading is the help topic each refusal should open. The name is checked before the domain, so an
// empty name wins even when the domain is empty too.
TEST_F(ProjectPagesTest, CreateRefusesAMissingNameOrDomainAndWritesNothing) {
  struct Case {
    const char* name;
    const char* domain;
    const char* heading;  // nullptr: accepted
  };
  const Case cases[] = {
      {"", "example.com", "Project Name"},
      {"", "", "Project Name"},
      {"Name", "", "Domain Name"},
      {"Name", "http://", "Domain Name"},
      {"Name", "www.", "Domain Name"},
      {"Name", "/", "Domain Name"},
      {"Name", "http://www.//", "Domain Name"},
      {"Name", "exa mple.com", "Domain Name"},
      // No host name: refused with the reason.
      {"Name", "-x-.com", "Domain Name"},
      {"Name", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa_b.com", "Domain Name"},
      {" ", "example.com", nullptr},  // a name of spaces is a name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " | " + c.domain);
    // Clearing the program folder makes each accepted case number its project 0001.
    RemoveProjects(app());
    auto* create = Open<frmCreate>();
    create->txtProjName->setText(c.name);
    create->txtDomainName->setText(c.domain);
    Click(create->btnNext);
    // When accepted, the name file holds the name as typed, spaces included.
    if (!c.heading) {
      ASSERT_NE(Shown<frmDirectory>("frmDirectory"), nullptr);
      EXPECT_EQ(ReadFile(app() + "0001_store/0001.name"), std::string(c.name) + "[]\r\n");
      OnlyWindow("frmDirectory")->close();
      continue;
    }
    // The refusal shows on every press, never toggled shut by the second.
    QString reason;
    for (int press = 1; press <= 2; ++press) {
      SCOPED_TRACE(press);
      if (press == 2) Click(create->btnNext);
      EXPECT_EQ(Shown<frmCreate>("frmCreate"), create);
      EXPECT_TRUE(create->HelpOpen());
      EXPECT_EQ(create->textHBHeading->text(), c.heading);
      if (press == 1) reason = create->textHBText->text();
      EXPECT_EQ(create->textHBText->text(), reason);
      EXPECT_FALSE(reason.isEmpty());
    }
    // The reason shown is the one CleanDomain gives. An empty problem means the domain cleaned to
    // nothing, which shows the fixed text.
    if (std::string(c.heading) == "Domain Name") {
      std::string problem;
      CleanDomain(c.domain, &problem);
      EXPECT_EQ(create->textHBText->text(), problem.empty() ? QString(kNoDomainText) : QString::fromStdString(problem));
    }
    // A refusal makes no folders.
    EXPECT_TRUE(ProjectEntries(app()).empty());
    create->Unload();
    Settle();
  }
  // One refusal after another: the open panel takes the new reason.
  auto* create = Open<frmCreate>();
  // The first press has no name, so the Project Name topic opens.
  Click(create->btnNext);
  create->txtProjName->setText("Name");
  // With a name but no domain, the already open panel switches to Domain Name rather than closing.
  Click(create->btnNext);
  EXPECT_TRUE(create->HelpOpen());
  EXPECT_EQ(create->textHBHeading->text(), "Domain Name");
  EXPECT_EQ(create->textHBText->text(), kNoDomainText);
}

// A plain file named 0001_store stands where the store folder must go, so making that folder
// fails.
TEST_F(ProjectPagesTest, CreateStaysWithTheReportWhenAFolderCannotBeMade) {
  WriteFile(app() + "0001_store", "a file in the way");
  auto* create = Open<frmCreate>();
  create->txtProjName->setText("Name");
  create->txtDomainName->setText("example.com");
  Click(create->btnNext);
  EXPECT_EQ(Shown<frmCreate>("frmCreate"), create);
  EXPECT_EQ(OnlyWindow("frmDirectory"), nullptr);
  ASSERT_EQ(ui_.messages.size(), 1u);
  // The report's lines are the action, the path, the system's reason, and the handler with its
  // page.
  EXPECT_EQ(ui_.messages[0].text,
            JoinErrorLines({"An error occured while trying to create the directory:", app() + "0001_store/",
                            "Not a directory", "btnNext_Click.frmCreate"}));
  // Only the blocking file is there; no new-site folder was made.
  EXPECT_EQ(ProjectEntries(app()), std::vector<std::string>{"0001_store"});
  // AppVars stays unset, so nothing treats the project as created.
  EXPECT_TRUE(AppVars.ProjNum.empty());
  EXPECT_TRUE(AppVars.ProjectMode.empty());

  // Once the way is clear, the same page creates the project.
  RemoveAll(app() + "0001_store");
  // The same page and press now succeed, still numbering the project 0001.
  Click(create->btnNext);
  ASSERT_NE(Shown<frmDirectory>("frmDirectory"), nullptr);
  EXPECT_EQ(AppVars.ProjNum, "0001");
}

// Each help link sets the panel's heading and text. Back closes the panel and leaves without
// creating a project.
TEST_F(ProjectPagesTest, CreateHelpTopics) {
  auto* create = Open<frmCreate>();
  EXPECT_EQ(create->Label4->text(), "(example:  mywebsite.com)");
  Click(create->hlpDomainName);
  EXPECT_EQ(create->textHBHeading->text(), "Domain Name");
  EXPECT_EQ(create->textHBText->text(),
            "This is a straightforward step.  Simply enter mywebsite.com.  Mywebsite.com is the domain name of your "
            "website that tells your visitors' browser (and the search engines) where to find your site.");
  Click(create->hlpProjName);
  EXPECT_EQ(create->textHBHeading->text(), "Project Name");
  Click(create->btnBack);
  auto* fork = Shown<frmLoadCreate>("frmLoadCreate");
  ASSERT_NE(fork, nullptr);
  EXPECT_FALSE(fork->HelpOpen());
  EXPECT_TRUE(ProjectEntries(app()).empty());
}

// Sets AppVars as Create would for project 0001, so the folder page can be opened directly.
class SiteFolderPageTest : public ProjectPagesTest {
 protected:
  void SetUp() override {
    ProjectPagesTest::SetUp();
    MakeProject("0001", "Site", "site.example");
    AppVars.ProjNum = "0001";
    AppVars.ProjectName = "Site";
    AppVars.DomainName = "site.example";
    AppVars.ProjectMode = "create";
  }
};

// Each case opens a folder, optionally highlights a subfolder, and presses Next twice; each time
// the page must refuse with a phrase saying why.
TEST_F(SiteFolderPageTest, RefusesFoldersOfTheProgramUnreadableOnesAndOnesWithoutFiles) {
  // The folder above the program folder, found by dropping the trailing slash before taking the
  // parent.
  const std::string parentOfApp = fs::path(NoSlash(app())).parent_path().string();
  // Trees without a file, one of them with a link back up.
  MakeFolders(site() + "empty");
  MakeFolders(site() + "hollow/a/b");
  MakeFolders(site() + "hollow/c");
  // up links from hollow/a back to hollow, so a walk through the tree meets a cycle; the refusal
  // shows that the walk still ends.
  fs::create_directory_symlink("..", site() + "hollow/a/up");
  struct Case {
    std::string open;
    int highlight;
    const char* phrase;  // in the help text
  };
  // Refused are the program folder and anything inside it, the folders that contain it, and
  // folders with no file anywhere beneath.
  const Case cases[] = {
      {app(), -1, "is Tovalin's own folder or lies inside it"},
      {app() + "0001", -1, "is Tovalin's own folder or lies inside it"},
      {app() + "imgs", -1, "is Tovalin's own folder or lies inside it"},
      {parentOfApp, -1, "holds Tovalin's own folder"},
      {"/", -1, "holds Tovalin's own folder"},
      {site() + "empty", -1, "holds no files"},
      {site() + "hollow", -1, "holds no files, and neither do its subfolders"},
      {site() + "images", -1, "holds no files"},
      {site(), 0, "cannot read the folder"},  // highlighted, then removed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.open);
    auto* dir = Open<frmDirectory>();
    ASSERT_TRUE(dir->Dir1->setPath(c.open));
    dir->Dir1->setListIndex(c.highlight);
    // The highlighted subfolder is removed after it is highlighted, so Next meets a folder it
    // cannot read.
    if (c.highlight == 0) RemoveAll(dir->Dir1->entry(0));
    // The refusal shows on every press, never toggled shut by the second.
    for (int press = 1; press <= 2; ++press) {
      SCOPED_TRACE(press);
      Click(dir->btnNext);
      EXPECT_EQ(Shown<frmDirectory>("frmDirectory"), dir);
      EXPECT_TRUE(dir->HelpOpen());
      EXPECT_EQ(dir->textHBHeading->text(), "Choose Your Site");
      EXPECT_TRUE(dir->textHBText->text().contains(c.phrase)) << dir->textHBText->text().toStdString();
    }
    // No refusal writes 0001.dir or sets SiteDir.
    EXPECT_FALSE(PathExists(app() + "0001_store/0001.dir"));
    EXPECT_TRUE(AppVars.SiteDir.empty());
    dir->Unload();
    Settle();
  }
  // Every refusal goes to the help panel, never to a message box.
  EXPECT_TRUE(ui_.messages.empty());
}

// Dir1 resolves the link to its target, and the target path is what is stored, with a trailing
// slash.
TEST_F(SiteFolderPageTest, TakesTheSymlinkFreeFolder) {
  fs::create_directory_symlink(site() + "pages", site() + "link");
  auto* dir = Open<frmDirectory>();
  ASSERT_TRUE(dir->Dir1->setPath(site() + "link"));
  EXPECT_EQ(dir->Dir1->path(), site() + "pages");
  Click(dir->btnNext);
  EXPECT_EQ(AppVars.SiteDir, site() + "pages/");
  EXPECT_EQ(ReadFile(app() + "0001_store/0001.dir"), site() + "pages/[]\r\n");
}

// The store folder vanishes after the page opens; Next reports this and does not make the folder
// again.
TEST_F(SiteFolderPageTest, StaysWhenTheStoreFolderIsMissing) {
  auto* dir = Open<frmDirectory>();
  RemoveAll(app() + "0001_store");
  ASSERT_TRUE(dir->Dir1->setPath(site()));
  Click(dir->btnNext);
  EXPECT_EQ(Shown<frmDirectory>("frmDirectory"), dir);
  EXPECT_EQ(OnlyWindow("frmKeywords"), nullptr);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].text,
            JoinErrorLines({"The directory:", app() + "0001_store/", "does not exist.", "btnNext_Click.frmDirectory"}));
  EXPECT_FALSE(PathExists(app() + "0001_store"));
}

// Next saves the folder before it checks the domain, so 0001.dir is written while the domain is
// refused. 0001.dom and AppVars keep site.example.
TEST_F(SiteFolderPageTest, RefusesADomainThatCleansToNothingAfterSavingTheFolder) {
  for (const char* typed : {"", "http://", "www.", "/", "http://www./"}) {
    SCOPED_TRACE(typed);
    // Removing .dir first shows that it is written during this press.
    RemoveAll(app() + "0001_store/0001.dir");
    auto* dir = Open<frmDirectory>();
    ASSERT_TRUE(dir->Dir1->setPath(site()));
    dir->txtDomainName->setText(typed);
    Click(dir->btnNext);
    EXPECT_EQ(Shown<frmDirectory>("frmDirectory"), dir);
    EXPECT_EQ(dir->textHBHeading->text(), "Domain Name");
    EXPECT_EQ(dir->textHBText->text(), kNoDomainText);
    EXPECT_EQ(ReadFile(app() + "0001_store/0001.dir"), site() + "[]\r\n");
    EXPECT_EQ(ReadFile(app() + "0001_store/0001.dom"), "site.example[]\r\n");
    EXPECT_EQ(AppVars.DomainName, "site.example");
    dir->Unload();
    Settle();
  }
}

// Each refused domain gets its own reason from CleanDomain, and 0001.dom keeps its old value.
TEST_F(SiteFolderPageTest, DomainIsCleanedOrRefusedWithItsReason) {
  for (const char* typed : {"my site.example", "file:///home/me/site", "-x-.com",
                            "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa_b.com"}) {
    SCOPED_TRACE(typed);
    auto* dir = Open<frmDirectory>();
    ASSERT_TRUE(dir->Dir1->setPath(site()));
    dir->txtDomainName->setText(typed);
    Click(dir->btnNext);
    EXPECT_EQ(Shown<frmDirectory>("frmDirectory"), dir);
    std::string problem;
    CleanDomain(typed, &problem);
    ASSERT_FALSE(problem.empty());
    EXPECT_EQ(dir->textHBText->text(), QString::fromStdString(problem));
    EXPECT_EQ(ReadFile(app() + "0001_store/0001.dom"), "site.example[]\r\n");
    dir->Unload();
    Settle();
  }
  auto* dir = Open<frmDirectory>();
  ASSERT_TRUE(dir->Dir1->setPath(site()));
  dir->txtDomainName->setText(" HTTPS://WWW.Other.Example:443/docs/ ");
  Click(dir->btnNext);
  EXPECT_EQ(ReadFile(app() + "0001_store/0001.dom"), "other.example[]\r\n");
  EXPECT_EQ(AppVars.DomainName, "other.example");
}

// The help links set their topics, and Next still moves on while the panel is open.
TEST_F(SiteFolderPageTest, HelpTopicsAndLabels) {
  auto* dir = Open<frmDirectory>();
  EXPECT_EQ(dir->Label3->text(), "(example:  /home/you/www/mysite/)");
  Click(dir->hlpTitle);
  EXPECT_EQ(dir->textHBHeading->text(), "Choose Your Site");
  EXPECT_TRUE(dir->textHBText->text().startsWith("With the drive and folder controls at the far left"));
  Click(dir->hlpDomain);
  EXPECT_EQ(dir->textHBHeading->text(), "Domain Name");
  EXPECT_TRUE(dir->textHBText->text().startsWith("You've already chosen your domain name"));
  // Next with the panel open shuts it first.
  ASSERT_TRUE(dir->Dir1->setPath(site()));
  Click(dir->btnNext);
  ASSERT_NE(OnlyWindow("frmKeywords"), nullptr);
}

// SetVolumeLister replaces the list of volumes with three paths. The project's saved folder
// decides which volume and folder open first.
TEST_F(SiteFolderPageTest, DriveListOpensTheVolumeAndIgnoresOneThatIsGone) {
  TempDir other("tovalin-volume");
  MakeFolders(other.path() + "www");
  const std::string gone = site() + "gone/";
  MakeFolders(gone);
  SetVolumeLister([&] { return std::vector<std::string>{"/", other.path(), gone}; });
  MakeProject({.siteFolder = site() + "pages/"});

  auto* dir = Open<frmDirectory>();
  ASSERT_EQ(dir->Drive1->count(), 3);
  EXPECT_EQ(dir->Dir1->path(), site() + "pages");
  // The saved folder lies under /, so / is the volume shown.
  EXPECT_EQ(dir->Drive1->currentText().toStdString(), "/");

  dir->Drive1->setCurrentIndex(dir->Drive1->findText(QString::fromStdString(other.path())));
  EXPECT_EQ(dir->Dir1->path(), NoSlash(other.path()));
  EXPECT_EQ(dir->Dir1->folderCount(), 1);

  // The third volume is removed before it is chosen. The choice is ignored, and both the folder
  // and the volume list stay on the previous one.
  RemoveAll(gone);
  dir->Drive1->setCurrentIndex(dir->Drive1->findText(QString::fromStdString(gone)));
  EXPECT_EQ(dir->Dir1->path(), NoSlash(other.path()));
  EXPECT_EQ(dir->Drive1->currentText().toStdString(), other.path());
}

// A saved folder that is gone opens the page near where it was, and is told
// with the project, its file and what to do; so is a file without its end
// mark, which opens where a new project does.
TEST_F(SiteFolderPageTest, ADamagedOrGoneSavedFolderIsToldAndOpensNearIt) {
  const std::string dirFile = app() + "0001_store/0001.dir";
  const std::string todo =
      "\r\n\r\n" + dirFile + "\r\n\r\nChoose the folder where your site files are located; Next saves it.";
  // opens is the folder Dir1 should show, and told is the whole message, empty when none is
  // expected.
  struct Case {
    const char* what;
    std::string stored;  // the .dir file's bytes
    std::string opens;   // "" for the program's folder
    std::string told;
  };
  // A missing folder under the site opens at the nearest folder still there, even two levels up.
  // One inside the program folder, or one whose file lost its end mark, opens where a new project
  // does.
  const Case cases[] = {
      {"gone", site() + "removed/[]\r\n", NoSlash(site()),
       "Project 0001 (Site):  the site folder saved for it, " + site() + "removed/, is missing." + todo},
      {"gone with its parent", site() + "x/y/[]\r\n", NoSlash(site()),
       "Project 0001 (Site):  the site folder saved for it, " + site() + "x/y/, is missing." + todo},
      {"gone from inside the program's folder", app() + "gone/[]\r\n", "",
       "Project 0001 (Site):  the site folder saved for it, " + app() + "gone/, is missing." + todo},
      {"no end mark", site() + "\r\n", "",
       "Project 0001 (Site):  the file that holds its site folder has lost its end mark [], so the folder saved in it "
       "is not known." +
           todo},
      {"there", site() + "pages/[]\r\n", site() + "pages", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui_.messages.clear();
    WriteFile(dirFile, c.stored);
    auto* dir = Open<frmDirectory>();
    if (!c.opens.empty()) {
      EXPECT_EQ(dir->Dir1->path(), c.opens);
    } else if (!ifDirExists("/!!/")) {
      EXPECT_EQ(dir->Dir1->path(), NoSlash(app()));
    }
    // The domain is read from its own file whatever state the folder file is in.
    EXPECT_EQ(dir->txtDomainName->text(), "site.example");
    if (c.told.empty()) {
      EXPECT_TRUE(ui_.messages.empty());
    } else {
      ASSERT_EQ(ui_.messages.size(), 1u);
      EXPECT_EQ(ui_.messages[0].text, c.told);
    }
    dir->Unload();
    Settle();
  }
}

}  // namespace
}  // namespace tovalin::test
