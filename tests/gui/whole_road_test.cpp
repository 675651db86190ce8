// The whole road: the program started offscreen with an <App> of its own,
// a project created and set up page by page, the run, the reports and the
// expanded site; then the project loaded again, changed and run again. The
// user's site folder is never written.
#include <QAction>
#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/base/app_vars.h"
#include "core/project/list_files.h"
#include "gui/browser/frmReport.h"
#include "gui/browser/help_pages.h"
#include "gui/pages/frmConfirm.h"
#include "gui/pages/frmCorvane.h"
#include "gui/pages/frmCreate.h"
#include "gui/pages/frmDirectory.h"
#include "gui/pages/frmDoItAlready.h"
#include "gui/pages/frmFilters.h"
#include "gui/pages/frmKeywords.h"
#include "gui/pages/frmKeywordsHowMany.h"
#include "gui/pages/frmLoad.h"
#include "gui/pages/frmLoadCreate.h"
#include "gui/pages/frmMenu.h"
#include "gui/pages/frmSplash.h"
#include "gui/run/frmProcess.h"
#include "gui/run/run_page_fixture.h"
#include "gui/support/pages_test_support.h"
#include "gui/wizard_windows.h"
#include "support/temp_dir.h"

namespace tovalin::test {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

const char* const kStyle = "BODY { COLOR: NAVY }\r\n";

// A small site: three pages in two folders, a picture, a style sheet, and
// links of every kind.
void WriteSite(const std::string& site) {
  WriteFile(site + "index.htm",
            "<html><head><title>Home</title></head><body>\r\n"
            "<a href=\"about.htm\">About us</a>\r\n"
            "<a href=\"products/list.htm\">Products</a>\r\n"
            "<a href=\"http://www.other.com/\">A friend</a>\r\n"
            "<a href=\"missing.htm\">Gone</a>\r\n"
            "<a href=\"logo.gif\">Our logo</a>\r\n"
            "</body></html>\r\n");
  WriteFile(site + "about.htm",
            "<html><head><title>About</title></head><body><a href=\"index.htm\">home</a></body></html>\r\n");
  WriteFile(site + "products/list.htm",
            "<html><head><title>List</title></head><body><a href=\"../about.htm\">about</a></body></html>\r\n");
  WriteFile(site + "logo.gif", "GIF89a\x01\x02");
  WriteFile(site + "style.css", kStyle);
}

std::set<std::string> Names(const Files& files) {
  std::set<std::string> names;
  for (const auto& [name, bytes] : files) names.insert(name);
  return names;
}

std::string Content(const Files& files, const std::string& name) {
  for (const auto& [n, bytes] : files)
    if (n == name) return bytes;
  return "<missing>";
}

// The keyworded names among the files: six digits, then "-word" pieces.
std::vector<std::string> KeywordedNames(const std::set<std::string>& names) {
  static const std::regex keyworded(R"((?:.*/)?\d{6}(-[^/]+)*\.htm)");
  std::vector<std::string> found;
  for (const auto& name : names)
    if (std::regex_match(name, keyworded)) found.push_back(name);
  return found;
}

// The words of a keyworded name, in order.
std::vector<std::string> WordsOf(const std::string& path) {
  std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  name = name.substr(7, name.size() - 7 - 4);
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start <= name.size() && !name.empty()) {
    const std::size_t dash = name.find('-', start);
    words.push_back(name.substr(start, dash == std::string::npos ? std::string::npos : dash - start));
    if (dash == std::string::npos) break;
    start = dash + 1;
  }
  return words;
}

class WholeRoadTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    WriteSite(Site());
    siteBefore_ = Snapshot(Site());
  }
  void TearDown() override {
    SetHelpPageOpener(nullptr);
    UiTest::TearDown();
  }

  std::string Site() const { return site_.path(); }
  std::string Store() const { return App() + "0001_store/"; }
  std::string NewSite() const { return App() + "0001/"; }

  // Starts the program as main() does, past the splash's three seconds.
  frmMenu* StartProgram() {
    for (QWidget* window : QApplication::topLevelWidgets())
      if (!window->parentWidget()) window->deleteLater();
    Settle();
    ResetAppVars();
    RegisterWizardWindows();
    auto* splash = new frmSplash(App());
    splash->show();
    splash->Timer1_Timer();
    auto* menu = Shown<frmMenu>("frmMenu");
    EXPECT_EQ(OnlyWindow("frmSplash"), nullptr);
    return menu;
  }

  static void TypeKeyword(frmKeywords* page, const QString& keyword) {
    page->Text1->setFocus();
    QTest::keyClicks(page->Text1, keyword);
    QTest::keyClick(page->Text1, Qt::Key_Return);
  }

  // The keywords-per-name page from the number it shows to the one wanted,
  // then the Corvane page, which shows Corvane off, to on or off.
  static void WordsPerNameThenCorvane(const QString& shown, const QString& wanted, bool corvane) {
    auto* many = Shown<frmKeywordsHowMany>("frmKeywordsHowMany");
    ASSERT_NE(many, nullptr);
    EXPECT_EQ(many->txtKeywordsPerFilename->text(), shown);
    many->txtKeywordsPerFilename->setText(wanted);
    Click(many->btnNext);
    auto* page = Shown<frmCorvane>("frmCorvane");
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->chkUsingCorvane->isChecked());
    page->chkUsingCorvane->setChecked(corvane);
    Click(page->btnNext);
  }

  // From Go Ahead to the report window; the counters as the walk left them.
  std::map<std::string, std::string> RunFromGoAhead(frmDoItAlready* go) {
    std::map<std::string, std::string> counters;
    Click(go->btnDoItAlready);
    QPointer<frmProcess> run = Shown<frmProcess>("frmProcess");
    EXPECT_NE(run, nullptr);
    if (!run) return counters;
    QObject::connect(run, &frmProcess::RunFinished, run, [&counters, page = run.data()] {
      for (QLabel* label : page->Canvas()->findChildren<QLabel*>())
        if (label->objectName().startsWith("lbl"))
          counters[label->objectName().toStdString()] = label->text().toStdString();
    });
    EXPECT_TRUE(WaitUntil([] { return !Windows("frmReport").isEmpty(); }, 60000));
    EXPECT_TRUE(WaitUntil([&] { return run.isNull(); }));
    return counters;
  }

  // The first road: create, set up and run project 0001.
  void CreateAndRun() {
    frmMenu* menu = StartProgram();
    ASSERT_NE(menu, nullptr);
    Click(menu->btnTovalin);
    auto* fork = Shown<frmLoadCreate>("frmLoadCreate");
    ASSERT_NE(fork, nullptr);
    Click(fork->btnCreate);
    auto* create = Shown<frmCreate>("frmCreate");
    ASSERT_NE(create, nullptr);
    create->txtProjName->setText("Mortgage Site");
    create->txtDomainName->setText("http://www.example.com/");
    Click(create->btnNext);

    auto* dir = Shown<frmDirectory>("frmDirectory");
    ASSERT_NE(dir, nullptr);
    ASSERT_TRUE(dir->Dir1->setPath(Site()));
    Click(dir->btnNext);

    auto* keywords = Shown<frmKeywords>("frmKeywords");
    ASSERT_NE(keywords, nullptr);
    for (const char* kw : {"refinance", "rates", "mortgage"}) TypeKeyword(keywords, kw);
    EXPECT_EQ(keywords->KeywordCount->text(), "3");
    Click(keywords->btnNext);

    WordsPerNameThenCorvane("3", "2", false);

    auto* confirm = Shown<frmConfirm>("frmConfirm");
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->lblProjName->text(), "Mortgage Site");
    EXPECT_EQ(confirm->lblOrigSiteDir->text().toStdString(), Site());
    EXPECT_EQ(confirm->lblNewSiteDir->text().toStdString(), NewSite() + "\n(the last new site there will be replaced)");
    EXPECT_EQ(confirm->lblDomainName->text(), "example.com");
    EXPECT_EQ(KeywordItems(confirm->lstKeywords), (std::vector<std::string>{"rates", "mortgage", "refinance"}));
    EXPECT_EQ(confirm->lblTotalKeywords->text(), "3");
    Click(confirm->btnExpand);

    auto* go = Shown<frmDoItAlready>("frmDoItAlready");
    ASSERT_NE(go, nullptr);
    firstCounters_ = RunFromGoAhead(go);
  }

  TempDir site_{"tovalin-road-site"};
  Files siteBefore_;
  std::map<std::string, std::string> firstCounters_;
};

TEST_F(WholeRoadTest, CreateSetUpAndRunAProject) {
  CreateAndRun();
  if (HasFatalFailure()) return;
  EXPECT_EQ(Snapshot(Site()), siteBefore_);
  EXPECT_EQ(ProjectEntries(App()), (std::vector<std::string>{"0001", "0001_store"}));
  EXPECT_TRUE(ui_.messages.empty());

  // The counters of the walk: three pages with four internal links, each of
  // which made a keyworded copy (two keywords in its name, counted twice);
  // the missing page is a broken link, the friend's site an external one,
  // the logo a media file with one link.
  EXPECT_EQ(firstCounters_["lblFilesCnt"], "3");
  EXPECT_EQ(firstCounters_["lblPagesAdded"], "4");
  EXPECT_EQ(firstCounters_["lblLinksInternalCnt"], "4");
  EXPECT_EQ(firstCounters_["lblKeywordsAdded"], "16");
  EXPECT_EQ(firstCounters_["lblLinksExternalCnt"], "1");
  EXPECT_EQ(firstCounters_["lblLinksBrokenCnt"], "1");
  EXPECT_EQ(firstCounters_["lblMediaFilesFound"], "1");
  EXPECT_EQ(firstCounters_["lblLinksMedia"], "1");

  // The store: what the pages wrote and what the run and the report step
  // added.
  const Files store = Snapshot(Store());
  EXPECT_EQ(Content(store, "0001.name"), "Mortgage Site[]\r\n");
  EXPECT_EQ(Content(store, "0001.dom"), "example.com[]\r\n");
  EXPECT_EQ(Content(store, "0001.dir"), Site() + "[]\r\n");
  EXPECT_EQ(Content(store, "0001.key"), "rates\r\nmortgage\r\nrefinance\r\n");
  EXPECT_EQ(Content(store, "NumberOfKeywords.sav"), "2[][]\r\n");
  EXPECT_EQ(Content(store, "variables.sav"), "|||UsingCorvane|||False\r\n");
  EXPECT_NE(Content(store, "ExternalLinksLinks.sav").find("http://www.other.com/"), std::string::npos);
  EXPECT_EQ(Content(store, "ExternalLinksFiles.sav"), Site() + "index.htm[]\r\n");
  EXPECT_NE(Content(store, "BrokenLinksLinks.sav").find("missing.htm"), std::string::npos);
  for (const char* report :
       {"report.html", "report_media.html", "report_linksexternal.html", "report_linksbroken.html"})
    EXPECT_NE(Content(store, report), "<missing>") << report;
  EXPECT_NE(Content(store, "report.html").find("Mortgage Site"), std::string::npos);
  EXPECT_NE(Content(store, "report_linksexternal.html").find("other.com"), std::string::npos);

  // The new site: every file of the site, the pages lower-cased, the style
  // sheet (no page by the filters) as it was, and one copy per internal link
  // beside its target, named with two of the keywords.
  const Files site = Snapshot(NewSite());
  const std::set<std::string> names = Names(site);
  for (const char* name : {"index.htm", "about.htm", "products/list.htm", "logo.gif", "style.css"})
    EXPECT_EQ(names.count(name), 1u) << name;
  EXPECT_EQ(Content(site, "style.css"), kStyle);
  EXPECT_EQ(Content(site, "logo.gif"), "GIF89a\x01\x02");
  const std::vector<std::string> copies = KeywordedNames(names);
  ASSERT_EQ(copies.size(), 4u);
  const std::set<std::string> keywords{"rates", "mortgage", "refinance"};
  for (const std::string& copy : copies) {
    const auto words = WordsOf(copy);
    ASSERT_EQ(words.size(), 2u) << copy;
    EXPECT_NE(words[0], words[1]);
    for (const auto& word : words) EXPECT_EQ(keywords.count(word), 1u) << copy;
  }
  // Each copy lies beside its target and holds it: index.htm links to its
  // copies of about.htm and products/list.htm, about.htm to one of
  // index.htm, and list.htm's "../about.htm" to a second copy of about.htm.
  // The broken and external links stay as they were.
  const std::string index = Content(site, "index.htm");
  EXPECT_NE(index.find("<title>Home</title>"), std::string::npos);  // the page keeps its text
  EXPECT_NE(index.find("href=\"http://www.other.com/\""), std::string::npos);
  EXPECT_NE(index.find("href=\"missing.htm\""), std::string::npos);
  std::map<std::string, int> copiesOf;
  for (const std::string& copy : copies) {
    const std::string bytes = Content(site, copy);
    for (const char* title : {"Home", "About", "List"})
      if (bytes.find(std::string("<title>") + title + "</title>") != std::string::npos) ++copiesOf[title];
    const bool inProducts = copy.rfind("products/", 0) == 0;
    EXPECT_EQ(inProducts, bytes.find("<title>List</title>") != std::string::npos) << copy;
  }
  EXPECT_EQ(copiesOf, (std::map<std::string, int>{{"About", 2}, {"Home", 1}, {"List", 1}}));
  const std::regex copyLink(R"re(href="((?:products/)?\d{6}-[a-z]+-[a-z]+\.htm)")re");
  int linksInIndex = 0;
  for (std::sregex_iterator it(index.begin(), index.end(), copyLink), end; it != end; ++it) {
    EXPECT_EQ(names.count((*it)[1]), 1u) << (*it)[1];
    ++linksInIndex;
  }
  EXPECT_EQ(linksInIndex, 2);

  // The report window shows the summary report; closing it asks to exit.
  QWidget* report = OnlyWindow("frmReport");
  ASSERT_NE(report, nullptr);
  report->close();
  Settle();
  ASSERT_FALSE(ui_.questions.empty());
  EXPECT_EQ(ui_.questions.back().title, "Exit");
  EXPECT_EQ(ui_.ends, 0);
}

TEST_F(WholeRoadTest, LoadTheProjectChangeItAndRunItAgain) {
  CreateAndRun();
  if (HasFatalFailure()) return;
  const std::set<std::string> firstRun = Names(Snapshot(NewSite()));

  frmMenu* menu = StartProgram();
  ASSERT_NE(menu, nullptr);
  Click(menu->btnTovalin);
  auto* fork = Shown<frmLoadCreate>("frmLoadCreate");
  ASSERT_NE(fork, nullptr);
  Click(fork->btnLoad);
  auto* load = Shown<frmLoad>("frmLoad");
  ASSERT_NE(load, nullptr);
  ASSERT_EQ(load->lstProjNames->count(), 1);
  EXPECT_EQ(load->lstProjNames->item(0)->text(), "Mortgage Site");
  Click(load->btnNext);

  auto* dir = Shown<frmDirectory>("frmDirectory");
  ASSERT_NE(dir, nullptr);
  EXPECT_EQ(AppVars.ProjNum, "0001");
  EXPECT_EQ(AppVars.ProjectMode, "load");
  // The saved folder is where the page opens; Next with nothing highlighted
  // takes it.
  Click(dir->btnNext);

  auto* keywords = Shown<frmKeywords>("frmKeywords");
  ASSERT_NE(keywords, nullptr);
  EXPECT_EQ(KeywordItems(keywords->lstKeywords), (std::vector<std::string>{"rates", "mortgage", "refinance"}));
  TypeKeyword(keywords, "loans");
  // The style sheet is a page from now on: the filter window's edit, saved.
  keywords->Menu().optFileFilters->trigger();
  Settle();
  frmFilters* filters = frmFilters::Loaded();
  ASSERT_NE(filters, nullptr);
  filters->Text1->setText("css");
  filters->btnAddFilter_Click();
  Click(filters->btnDone);
  Click(keywords->btnNext);

  WordsPerNameThenCorvane("2", "1", true);
  auto* confirm = Shown<frmConfirm>("frmConfirm");
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(confirm->lstKeywords->count(), 4);
  Click(confirm->btnExpand);
  auto* go = Shown<frmDoItAlready>("frmDoItAlready");
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go->lblTotalKeywords->text(), "4");
  const auto counters = RunFromGoAhead(go);

  EXPECT_EQ(Snapshot(Site()), siteBefore_);
  EXPECT_EQ(ProjectEntries(App()), (std::vector<std::string>{"0001", "0001_store"}));
  const Files store = Snapshot(Store());
  // "loans" was added after "rates", a keyword of its length.
  EXPECT_EQ(Content(store, "0001.key"), "rates\r\nloans\r\nmortgage\r\nrefinance\r\n");
  EXPECT_EQ(Content(store, "NumberOfKeywords.sav"), "1[][]\r\n");
  EXPECT_EQ(Content(store, "variables.sav"), "|||UsingCorvane|||True\r\n");
  EXPECT_EQ(Content(store, "filters.lst"), "htm\r\ntml\r\ncss\r\n");
  EXPECT_EQ(ReadFile(App() + "LastProjFilters.chk"), "0001[]\r\n");

  // Four files are pages now; dictionary words (never a keyword, and not
  // counted) name the new copies.
  EXPECT_EQ(counters.at("lblFilesCnt"), "4");
  EXPECT_EQ(counters.at("lblKeywordsAdded"), "0");
  const Files site = Snapshot(NewSite());
  // Rewritten by the run, which adds a line break; the routing pass adds
  // none to a file that ends with one.
  EXPECT_EQ(Content(site, "style.css"), std::string(kStyle) + "\r\n");
  std::vector<std::string> added;
  for (const std::string& copy : KeywordedNames(Names(site)))
    if (!firstRun.count(copy)) added.push_back(copy);
  ASSERT_EQ(added.size(), 4u);
  std::vector<std::string> dictionary;
  LoadList("lst", "dictionary", dictionary);
  const std::set<std::string> keywordSet{"loans", "rates", "mortgage", "refinance"};
  for (const std::string& copy : added) {
    const auto words = WordsOf(copy);
    ASSERT_EQ(words.size(), 1u) << copy;
    EXPECT_EQ(keywordSet.count(words[0]), 0u) << copy;
    EXPECT_NE(std::find(dictionary.begin(), dictionary.end(), words[0]), dictionary.end()) << copy;
  }
  EXPECT_NE(OnlyWindow("frmReport"), nullptr);
  EXPECT_TRUE(ui_.messages.empty());
}

// Not a test: the README's screenshots, taken along the first road. Run it
// under a virtual X server, as README.md ("Using Tovalin") shows.
TEST_F(WholeRoadTest, DISABLED_ScreenshotsOfTheMainPages) {
  const QString dir = qEnvironmentVariable("TOVALIN_SCREENSHOT_DIR");
  ASSERT_FALSE(dir.isEmpty()) << "set TOVALIN_SCREENSHOT_DIR";
  QDir().mkpath(dir);
  const auto shoot = [&](QWidget* window, const char* name) {
    ASSERT_NE(window, nullptr) << name;
    Settle();
    QTest::qWait(150);
    EXPECT_TRUE(window->grab().save(dir + "/" + name + ".png")) << name;
  };

  frmMenu* menu = StartProgram();
  shoot(menu, "01-main-menu");
  Click(menu->btnTovalin);
  Click(Shown<frmLoadCreate>("frmLoadCreate")->btnCreate);
  auto* create = Shown<frmCreate>("frmCreate");
  create->txtProjName->setText("Mortgage Site");
  create->txtDomainName->setText("www.example.com");
  shoot(create, "02-create-project");
  Click(create->btnNext);
  auto* dir1 = Shown<frmDirectory>("frmDirectory");
  ASSERT_TRUE(dir1->Dir1->setPath(Site()));
  shoot(dir1, "03-site-folder");
  Click(dir1->btnNext);
  auto* keywords = Shown<frmKeywords>("frmKeywords");
  for (const char* kw : {"refinance", "rates", "mortgage", "home loan"}) TypeKeyword(keywords, kw);
  Click(keywords->hlpTitle);
  shoot(keywords, "04-keywords");
  Click(keywords->btnNext);
  auto* many = Shown<frmKeywordsHowMany>("frmKeywordsHowMany");
  many->txtKeywordsPerFilename->setText("2");
  shoot(many, "05-keywords-per-file-name");
  Click(many->btnNext);
  auto* corvane = Shown<frmCorvane>("frmCorvane");
  shoot(corvane, "06-corvane");
  Click(corvane->btnNext);
  auto* confirm = Shown<frmConfirm>("frmConfirm");
  shoot(confirm, "07-confirm");
  confirm->Menu().optFileFilters->trigger();
  shoot(frmFilters::Loaded(), "08-filters");
  frmFilters::Loaded()->close();
  Click(confirm->btnExpand);
  auto* go = Shown<frmDoItAlready>("frmDoItAlready");
  shoot(go, "09-go-ahead");
  Click(go->btnDoItAlready);
  QPointer<frmProcess> run = Shown<frmProcess>("frmProcess");
  ASSERT_NE(run, nullptr);
  bool shot = false;
  QObject::connect(run, &frmProcess::RunFinished, run, [&] {
    shoot(run.data(), "10-run");
    shot = true;
  });
  ASSERT_TRUE(WaitUntil([&] { return shot; }));
  ASSERT_TRUE(WaitUntil([] { return !Windows("frmReport").isEmpty(); }, 60000));
  QTest::qWait(3000);
  shoot(OnlyWindow("frmReport"), "11-report");
}

}  // namespace
}  // namespace tovalin::test
