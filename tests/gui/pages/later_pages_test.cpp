// The keywords-per-file-name, Corvane, Confirm and Go Ahead pages: what they
// read when they open, what Back and Next store, and the start of the run.
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <atomic>
#include <chrono>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "core/base/app_vars.h"
#include "core/project/project.h"
#include "gui/pages/frmConfirm.h"
#include "gui/pages/frmCorvane.h"
#include "gui/pages/frmDoItAlready.h"
#include "gui/pages/frmFilters.h"
#include "gui/pages/frmKeywords.h"
#include "gui/pages/frmKeywordsHowMany.h"
#include "gui/run/frmProcess.h"
#include "gui/run/run_page_fixture.h"
#include "gui/support/wizard_test_support.h"
#include "support/temp_dir.h"

namespace tovalin::test {
namespace {

using Items = std::vector<std::string>;

// The cases show how LeadingNumber reads text. Blanks before and between characters are skipped,
// so " 1 2" gives 12 and "- 3" gives -3. Reading stops at the first character that cannot continue
// the number: "1.2.3" gives 1.2 and "2e+x" gives 2. Words and hex prefixes give 0. Values above
// the double range become infinity, and values below its smallest magnitude become 0.
TEST(KeywordsPerFilenameText, ReadsTheLeadingDecimalNumberOnly) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::pair<const char*, double> cases[] = {
      {"3", 3},
      {"2.5", 2.5},
      {"", 0},
      {"abc", 0},
      {"4 words", 4},
      {" 1 2", 12},
      {"\t7\n", 7},
      {"-2", -2},
      {"+5", 5},
      {".5", 0.5},
      {"1.2.3", 1.2},
      {"1e2", 100},
      {"1E-1", 0.1},
      {"1e", 1},
      {"2e+x", 2},
      {"- 3", -3},
      {"--3", 0},
      {"inf", 0},
      {"Infinity", 0},
      {"nan", 0},
      {"0x10", 0},
      {"&H10", 0},
      {"1e400", inf},
      {"-1e400", -inf},
      {"1e-400", 0},
      {"0.000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000001",
       0},
  };
  // Streaming the text into the failure message names the case that failed, since the loop alone
  // would not.
  for (const auto& [text, number] : cases) EXPECT_EQ(LeadingNumber(text), number) << '"' << text << '"';
}

TEST(KeywordsPerFilenameText, BecomesAWholeCountTheEngineCanBound) {
  const long most = std::numeric_limits<long>::max();
  const long least = std::numeric_limits<long>::min();
  const std::pair<double, long> cases[] = {
      {3, 3},     {2.5, 3},      {0, 0},          {-0.5, 0},
      {-1.5, -1}, {1e300, most}, {-1e300, least}, {std::numeric_limits<double>::infinity(), most},
  };
  for (const auto& [number, count] : cases) EXPECT_EQ(KeywordsPerFilenameOf(number), count) << number;
}

class LaterPagesTest : public WizardTest {
 protected:
  // As the expected contents below show, NumberOfKeywords.sav holds the count followed by the [][]
  // end mark, and variables.sav holds |||key|||value lines.
  std::string NumberFile() const { return Store() + "NumberOfKeywords.sav"; }
  std::string Settings() const { return Store() + "variables.sav"; }
};

// With no stored file the box offers 3. Next writes the count, the end mark and CRLF, sets
// AppVars.KeywordsPerFilename and moves on to the Corvane page.
TEST_F(LaterPagesTest, KeywordsPerFilenameDefaultsToThreeAndStoresAWholeNumber) {
  auto* page = Open<frmKeywordsHowMany>();
  EXPECT_EQ(page->txtKeywordsPerFilename->text(), "3");
  EXPECT_TRUE(page->lblDesc->text().startsWith("As your site is expanded"));
  Click(page->btnNext);
  EXPECT_EQ(ReadFile(NumberFile()), "3[][]\r\n");
  EXPECT_EQ(AppVars.KeywordsPerFilename, 3);
  ASSERT_NE(Shown<frmCorvane>("frmCorvane"), nullptr);

  // Blanks around the number go; it is stored as the number it is.
  page = Open<frmKeywordsHowMany>();
  // Back saves just as Next does, but returns to the keyword page.
  page->txtKeywordsPerFilename->setText(" 07 ");
  Click(page->btnBack);
  EXPECT_EQ(ReadFile(NumberFile()), "7[][]\r\n");
  EXPECT_EQ(AppVars.KeywordsPerFilename, 7);
  ASSERT_NE(Shown<frmKeywords>("frmKeywords"), nullptr);
  page = Open<frmKeywordsHowMany>();
  // Reopening reads the saved file, so the box shows the number as stored and not as typed.
  EXPECT_EQ(page->txtKeywordsPerFilename->text(), "7");
  // 0 is inside the accepted range, so it is saved without a message.
  page->txtKeywordsPerFilename->setText("0");
  Click(page->btnNext);
  EXPECT_EQ(ReadFile(NumberFile()), "0[][]\r\n");
  EXPECT_TRUE(ui_.messages.empty());
}

// Anything but a whole number from 0 to 99 is refused by Back and Next alike:
// the page stays, says why, and the stored number is unchanged.
TEST_F(LaterPagesTest, KeywordsPerFilenameRefusesWhatIsNotAWholeNumberUpTo99) {
  // A known stored value lets each refusal prove that the file was left untouched.
  WriteFile(NumberFile(), "5[][]\r\n");
  // LeadingNumber would read "2 words" as 2, "+3" as 3 and "1e2" as 100, yet all three are refused
  // here, so this check is stricter than that reader.
  const char* const refused[] = {"many", "", "   ", "2 words", "2.5", "-1", "100", "1e2", "+3", "\xd9\xa3"};
  for (const char* typed : refused) {
    for (bool next : {true, false}) {
      SCOPED_TRACE(std::string("\"") + typed + (next ? "\", Next" : "\", Back"));
      auto* page = Open<frmKeywordsHowMany>();
      page->txtKeywordsPerFilename->setText(QString::fromUtf8(typed));
      // Clearing first ties the expected single message to this click alone.
      ui_.messages.clear();
      Click(next ? page->btnNext : page->btnBack);
      EXPECT_EQ(Shown<frmKeywordsHowMany>("frmKeywordsHowMany"), page);
      ASSERT_EQ(ui_.messages.size(), 1u);
      EXPECT_NE(ui_.messages[0].text.find("whole number from 0 to 99"), std::string::npos);
      EXPECT_EQ(ReadFile(NumberFile()), "5[][]\r\n");
      // Focus returns to the box so the user can retype at once.
      EXPECT_EQ(page->focusWidget(), page->txtKeywordsPerFilename);
      // The page is unloaded and events are settled so that the next Open builds a fresh page.
      page->Unload();
      Settle();
    }
  }
  // Leading whitespace such as a tab is still accepted, and 99 is the top of the range.
  EXPECT_EQ(WholeNumberUpTo99("99"), 99);
  EXPECT_EQ(WholeNumberUpTo99("\t4"), 4);
}

// A stored value that Next would refuse is named with its project and file
// when the page opens, and the box offers 3 in its place.
TEST_F(LaterPagesTest, ADamagedStoredNumberIsNamedAndThreeOffered) {
  // Each message ends with a blank line, the file's path, another blank line and what to do next.
  const std::string todo = "\r\n\r\n" + NumberFile() + "\r\n\r\nThe box shows 3 instead; Next saves it.";
  // The damaged stored values are a word, a number above 99, an over-long number and a file
  // without its end mark. The 50-digit value is quoted as its first 40 characters followed by
  // "...".
  const std::pair<std::string, std::string> cases[] = {
      {"abc[][]\r\n",
       "the number of keywords per file name saved for it, \"abc\", is not a whole number from 0 to 99."},
      {"250[][]\r\n",
       "the number of keywords per file name saved for it, \"250\", is not a whole number from 0 to 99."},
      {std::string(50, '7') + "[][]\r\n", "the number of keywords per file name saved for it, \"" +
                                              std::string(40, '7') + "...\", is not a whole number from 0 to 99."},
      {"4\r\n", "the file that holds its number of keywords per file name has lost its end mark []."},
  };
  for (const auto& [stored, wrong] : cases) {
    SCOPED_TRACE(stored.substr(0, 10));
    WriteFile(NumberFile(), stored);
    ui_.messages.clear();
    auto* page = Open<frmKeywordsHowMany>();
    EXPECT_EQ(page->txtKeywordsPerFilename->text(), "3");
    ASSERT_EQ(ui_.messages.size(), 1u);
    // The project is named by its number and, in brackets, its name, followed by two spaces.
    EXPECT_EQ(ui_.messages[0].text, "Project 0001 (Test Project):  " + wrong + todo);
    // Next replaces the damaged value with the offered 3, which is why the final reopen shows no
    // message.
    Click(page->btnNext);
    EXPECT_EQ(ReadFile(NumberFile()), "3[][]\r\n");
    Settle();
  }
  ui_.messages.clear();
  // The silent open after the last repair shows that the message comes from the stored value and
  // not from every open.
  Open<frmKeywordsHowMany>();
  EXPECT_TRUE(ui_.messages.empty());
}

// The word fileNOTexist followed by the end mark is not read as a usable number, so the box offers
// 3.
TEST_F(LaterPagesTest, AStoredFileNotExistInAnyCaseShowsThree) {
  WriteFile(NumberFile(), "fileNOTexist[][]\r\n");
  EXPECT_EQ(Open<frmKeywordsHowMany>()->txtKeywordsPerFilename->text(), "3");
}

// An unticked box is stored as False and a ticked one as True, each on a |||UsingCorvane||| line.
// Only the exact text True ticks the box when the page opens.
TEST_F(LaterPagesTest, CorvaneTickIsTrueOnlyAsExactlyStored) {
  auto* page = Open<frmCorvane>();
  EXPECT_FALSE(page->chkUsingCorvane->isChecked());
  // Next goes forward to the Confirm page.
  Click(page->btnNext);
  EXPECT_EQ(ReadFile(Settings()), "|||UsingCorvane|||False\r\n");
  EXPECT_FALSE(AppVars.UsingCorvane);
  ASSERT_NE(Shown<frmConfirm>("frmConfirm"), nullptr);

  page = Open<frmCorvane>();
  page->chkUsingCorvane->setChecked(true);
  // Back saves too, then returns to the keywords-per-file-name page.
  Click(page->btnBack);
  EXPECT_EQ(ReadFile(Settings()), "|||UsingCorvane|||True\r\n");
  EXPECT_TRUE(AppVars.UsingCorvane);
  ASSERT_NE(Shown<frmKeywordsHowMany>("frmKeywordsHowMany"), nullptr);
  EXPECT_TRUE(Open<frmCorvane>()->chkUsingCorvane->isChecked());

  // Another letter case is not "True": the box is empty and leaving stores
  // "False".
  WriteFile(Settings(), "|||UsingCorvane|||true\r\n");
  page = Open<frmCorvane>();
  EXPECT_FALSE(page->chkUsingCorvane->isChecked());
  Click(page->btnNext);
  EXPECT_EQ(ReadFile(Settings()), "|||UsingCorvane|||False\r\n");
}

// What the desktop hands its run (the pages' values, the filter window's
// list, the run's keyword list) is what the headless driver reads from the
// same store.
TEST_F(LaterPagesTest, TheDesktopAndTheDriverReadAStoreAlike) {
  // Each case gives the files to write, then the values that both the pages and LoadProject should
  // read from them.
  struct Case {
    const char* perName;    // NumberOfKeywords.sav; nullptr: no file
    const char* variables;  // variables.sav; nullptr: no file
    const char* keywords;   // 0001.key
    const char* filters;    // filters.lst; nullptr: no file
    long perNameCount;
    bool corvane;
    Items keywordList;
    Items filterList;
  };
  // In the last case, a single [] end mark is accepted and a lone CR splits keyword lines. A blank
  // filter line stays as an empty entry. Corvane reads as true, which only the first line, whose
  // key differs in case, could give.
  const Case cases[] = {
      {"2[][]\r\n",
       "|||UsingCorvane|||true\r\n",
       "rates\r\nmortgage",
       nullptr,
       2,
       false,
       {"rates", "mortgage"},
       {"htm", "tml"}},
      {"3[][]\r\n", "|||UsingCorvane|||True\r\n", "a\r\nbb\r\n", "php\r\n", 3, true, {"a", "bb"}, {"php"}},
      // An empty filter file holds no list: the defaults, and a word of it.
      {nullptr, nullptr, "\r\n", "", 3, false, {}, {"htm", "tml"}},
      {"0[]",
       "|||usingcorvane|||True\r\n|||UsingCorvane|||False\r\n",
       "a\rb\r\n",
       "htm\r\n\r\n",
       0,
       true,
       {"a", "b"},
       {"htm", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keywords);
    // Each case starts from an empty store, so no file left by the previous case is read.
    RemoveAll(Store());
    MakeFolders(Store());
    if (c.perName) WriteFile(NumberFile(), c.perName);
    if (c.variables) WriteFile(Settings(), c.variables);
    WriteFile(Store() + "0001.key", c.keywords);
    if (c.filters) WriteFile(Store() + "filters.lst", c.filters);

    // Opening the two pages loads their stored values into AppVars.
    Open<frmKeywordsHowMany>();
    Open<frmCorvane>();
    // Whatever filter window an earlier case left loaded is deleted before FiltersForRun reads the
    // list; deleting a null pointer does nothing.
    delete frmFilters::Loaded();
    const Items filters = frmFilters::FiltersForRun();
    // RefreshMasterKeywordList fills frmLists.lstKeywords from the project's .key file.
    ASSERT_TRUE(RefreshMasterKeywordList());
    EXPECT_EQ(AppVars.KeywordsPerFilename, c.perNameCount);
    EXPECT_EQ(AppVars.UsingCorvane, c.corvane);
    EXPECT_EQ(frmLists.lstKeywords, c.keywordList);
    EXPECT_EQ(filters, c.filterList);

    // LoadProject reads the same store in one call, and each of its fields must equal what the
    // pages and windows produced.
    const Project stored = LoadProject("0001");
    EXPECT_EQ(stored.keywordsPerFileName, AppVars.KeywordsPerFilename);
    EXPECT_EQ(stored.usingCorvane, AppVars.UsingCorvane);
    EXPECT_EQ(stored.keywords, frmLists.lstKeywords);
    EXPECT_EQ(stored.filters, filters);
  }
  // Across all four cases just one message appears, and it names filters.lst.
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_NE(ui_.messages[0].text.find("filters.lst"), std::string::npos) << ui_.messages[0].text;
}

// With the store folder removed, neither page can write its file.
TEST_F(LaterPagesTest, FailedSavesAreReportedAndThePagesStay) {
  RemoveAll(Store());
  auto* many = Open<frmKeywordsHowMany>();
  Click(many->btnNext);
  auto* corvane = Open<frmCorvane>();
  corvane->chkUsingCorvane->setChecked(true);
  Click(corvane->btnBack);
  Settle();
  // One message arrives per failed click, each naming the file it tried to write.
  ASSERT_EQ(ui_.messages.size(), 2u);
  EXPECT_NE(ui_.messages[0].text.find(NumberFile()), std::string::npos);
  // The system's error text is followed on the next line by the handler and its page.
  EXPECT_NE(ui_.messages[0].text.find("No such file or directory\r\nbtnNext_Click.frmKeywordsHowMany"),
            std::string::npos)
      << ui_.messages[0].text;
  EXPECT_NE(ui_.messages[1].text.find(Settings()), std::string::npos);
  EXPECT_NE(ui_.messages[1].text.find("btnBack_Click.frmCorvane"), std::string::npos);
  // Neither page moved on: each is still the only window of its kind, and neither Confirm nor the
  // keyword page was opened.
  EXPECT_EQ(OnlyWindow("frmKeywordsHowMany"), many);
  EXPECT_EQ(OnlyWindow("frmCorvane"), corvane);
  EXPECT_EQ(OnlyWindow("frmConfirm"), nullptr);
  EXPECT_EQ(OnlyWindow("frmKeywords"), nullptr);
}

// The help title opens a panel on the page; moving to another page shuts it first.
TEST_F(LaterPagesTest, HelpPanelsCloseBeforeEveryMove) {
  auto* many = Open<frmKeywordsHowMany>();
  Click(many->hlpTitle);
  EXPECT_TRUE(many->HelpOpen());
  EXPECT_EQ(many->textHBHeading->text(), "Keywords Per Filename");
  Click(many->btnNext);
  auto* corvane = Shown<frmCorvane>("frmCorvane");
  ASSERT_NE(corvane, nullptr);
  // The page reached by Next opens at the standard width.
  EXPECT_EQ(corvane->width(), AppVars.StdWidth);
  Click(corvane->hlpTitle);
  EXPECT_EQ(corvane->textHBHeading->text(), "Using Corvane");
  Click(corvane->btnBack);
  many = Shown<frmKeywordsHowMany>("frmKeywordsHowMany");
  ASSERT_NE(many, nullptr);
  // After Back, the returning page has its panel shut and is at the standard width.
  EXPECT_FALSE(many->HelpOpen());
  EXPECT_EQ(many->width(), AppVars.StdWidth);
}

// Confirm fills its labels from AppVars and the project, and recounts the keywords as it lists
// them.
TEST_F(LaterPagesTest, ConfirmShowsTheSavedValuesAndRecountsOnEveryVisit) {
  AppVars.SiteDir = "/home/me/site/";
  AppVars.TotalKeywords = 5;
  // Three keywords are stored while AppVars claims five, so the label and the recount can be told
  // apart.
  MakeProject({.keywords = StringList{"a", "bb", "ccc"}});
  auto* confirm = Open<frmConfirm>();
  EXPECT_EQ(confirm->lblProjName->text(), "Test Project");
  EXPECT_EQ(confirm->lblOrigSiteDir->text(), "/home/me/site/");
  // The new-site folder is the project number under the program folder. The warning line appears
  // only on this page, while Go Ahead shows the bare path.
  EXPECT_EQ(confirm->lblNewSiteDir->text().toStdString(), App() + "0001/\n(the last new site there will be replaced)");
  EXPECT_EQ(confirm->lblDomainName->text(), "example.com");
  EXPECT_EQ(KeywordItems(confirm->lstKeywords), (Items{"a", "bb", "ccc"}));
  // The count held when the page opened; the recount is what goes on.
  EXPECT_EQ(confirm->lblTotalKeywords->text(), "5");
  EXPECT_EQ(AppVars.TotalKeywords, 3);
  // Tools is enabled here and Next is hidden; btnExpand is the way on to Go Ahead.
  EXPECT_TRUE(confirm->Menu().mnuTools->menuAction()->isEnabled());
  EXPECT_FALSE(confirm->btnNext->isVisible());

  // Go Ahead shows the total as recounted, 3.
  Click(confirm->btnExpand);
  auto* go = Shown<frmDoItAlready>("frmDoItAlready");
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go->lblTotalKeywords->text(), "3");
  EXPECT_EQ(go->lblProjName->text(), "Test Project");
  EXPECT_EQ(go->lblOrigSiteDir->text(), "/home/me/site/");
  EXPECT_EQ(go->lblNewSiteDir->text().toStdString(), App() + "0001/");
  // The go-ahead button's position on its page is pinned.
  EXPECT_EQ(go->btnDoItAlready->pos(), QPoint(166, 112));

  // Back and forward again: the list once, the same total.
  Click(go->btnBack);
  confirm = Shown<frmConfirm>("frmConfirm");
  ASSERT_NE(confirm, nullptr);
  // Reopening reloads the list from the file without adding to it, so it holds 3 rows rather than
  // 6. The label now shows 3, the count left by the last visit.
  EXPECT_EQ(confirm->lstKeywords->count(), 3);
  EXPECT_EQ(confirm->lblTotalKeywords->text(), "3");
  Click(confirm->btnBack);
  EXPECT_NE(Shown<frmCorvane>("frmCorvane"), nullptr);

  // Without a keyword file the list is empty and the count goes to 0.
  RemoveAll(Store() + "0001.key");
  confirm = Open<frmConfirm>();
  EXPECT_EQ(confirm->lstKeywords->count(), 0);
  // The label still shows the previous visit's count while the recount sets the total to 0.
  EXPECT_EQ(confirm->lblTotalKeywords->text(), "3");
  EXPECT_EQ(AppVars.TotalKeywords, 0);
  EXPECT_TRUE(ui_.messages.empty());
}

// Each test starts with a saved project named Test Project.
class GoAheadTest : public ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    MakeProject({.name = "Test Project"});
  }
};

// The hooks stand in for the run's work: Run records the filter list it is given.
TEST_F(GoAheadTest, TheButtonShowsTheRunPageWhichRunsWithTheSavedFilters) {
  std::vector<std::string> filtersSeen;
  std::atomic<bool> ran{false};
  RunPageHooks hooks;
  // ran is atomic because WaitUntil reads it while Run sets it.
  hooks.Run = [&](RunControls& controls) {
    filtersSeen = controls.Filters();
    ran = true;
  };
  // The report step fails, so the run page stays to be looked at.
  hooks.Report = [](ReportProgress&, RunControls&) { return false; };
  SetRunPageHooks(hooks);
  // The filters saved with the project are what the run must see.
  MakeProject({.filters = StringList{"htm", "txt"}});

  // Go Ahead is created and shown directly rather than through Open.
  auto* go = new frmDoItAlready;
  go->show();
  // The click closes Go Ahead and leaves a run page as the only frmProcess window.
  Click(go->btnDoItAlready);
  Settle();
  EXPECT_EQ(OnlyWindow("frmDoItAlready"), nullptr);
  // The QPointer turns null if the run page is destroyed, so later checks do not reach a deleted
  // window.
  QPointer<frmProcess> run = qobject_cast<frmProcess*>(OnlyWindow("frmProcess"));
  ASSERT_NE(run, nullptr);
  // The run loaded the filter window without showing it.
  ASSERT_NE(frmFilters::Loaded(), nullptr);
  EXPECT_FALSE(frmFilters::Loaded()->isVisible());
  // The run may start after the click returns, so the test waits for Run before comparing filters.
  ASSERT_TRUE(WaitUntil([&] { return ran.load(); }));
  EXPECT_EQ(filtersSeen, (Items{"htm", "txt"}));
}

// Records whether a run page existed as each message was shown.
class RunPageWatchingUI : public RecordingUI {
 public:
  // runPageThere holds one entry per message: true when any top-level widget was a run page at
  // that moment.
  std::vector<bool> runPageThere;
  void ShowMessage(const std::string& title, const std::string& text, MessageIcon icon) override {
    bool there = false;
    // QApplication::topLevelWidgets includes hidden windows, so a run page is found even before it
    // shows.
    for (QWidget* w : QApplication::topLevelWidgets()) there = there || qobject_cast<frmProcess*>(w) != nullptr;
    runPageThere.push_back(there);
    // The base class still records the message, so messages keeps working as in the other tests.
    RecordingUI::ShowMessage(title, text, icon);
  }
};

// A damaged filter file is told before the run page exists, whose run would
// start under the message; the run goes with the defaults.
TEST_F(GoAheadTest, ADamagedFilterFileIsToldBeforeTheRunStarts) {
  RunPageWatchingUI watching;
  // Messages go to this watcher, and the fixture's ui_ is put back at the end.
  SetUserInterface(&watching);
  std::vector<std::string> filtersSeen;
  std::atomic<bool> ran{false};
  RunPageHooks hooks;
  hooks.Run = [&](RunControls& controls) {
    filtersSeen = controls.Filters();
    ran = true;
  };
  hooks.Report = [](ReportProgress&, RunControls&) { return false; };
  SetRunPageHooks(hooks);
  // The file holds bytes that are not a filter list, zero bytes among them. The length argument
  // keeps those zero bytes, which a plain C string would cut off.
  WriteFile(Store() + "filters.lst", std::string("\x89PNG\0\0", 6));

  auto* go = new frmDoItAlready;
  go->show();
  Click(go->btnDoItAlready);
  ASSERT_TRUE(WaitUntil([&] { return ran.load(); }));
  ASSERT_EQ(watching.messages.size(), 1u);
  EXPECT_NE(watching.messages[0].text.find("filters.lst"), std::string::npos);
  // A single false means the run page did not exist yet when the message was shown.
  EXPECT_EQ(watching.runPageThere, std::vector<bool>{false});
  // The damaged file gives way to the default list, htm and tml.
  EXPECT_EQ(filtersSeen, (Items{"htm", "tml"}));
  Settle();
  SetUserInterface(&ui_);
}

// Run loops until cancelled, so the run page stays alive while the filter window is edited.
TEST_F(GoAheadTest, AnOpenFilterWindowsEditsCountForTheRunFromTheNextFile) {
  std::atomic<bool> started{false};
  RunPageHooks hooks;
  hooks.Run = [&](RunControls& controls) {
    started = true;
    while (!controls.CheckCancel()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  };
  hooks.Report = [](ReportProgress&, RunControls&) { return false; };
  SetRunPageHooks(hooks);

  // Edited, not saved: the run starts with the window's list all the same.
  frmFilters::ShowWindow(nullptr);
  // After ShowWindow, Loaded returns the window that was opened.
  frmFilters* filters = frmFilters::Loaded();
  ASSERT_NE(filters, nullptr);
  // Typed as PHP, the filter reaches the run as php, after the two defaults.
  filters->Text1->setText("PHP");
  filters->btnAddFilter_Click();

  auto* go = new frmDoItAlready;
  go->show();
  Click(go->btnDoItAlready);
  Settle();
  QPointer<frmProcess> run = qobject_cast<frmProcess*>(OnlyWindow("frmProcess"));
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return started.load(); }));
  // The run reads its filters through its controls, which here reflect the open window's unsaved
  // list.
  EXPECT_EQ(run->Controls().Filters(), (Items{"htm", "tml", "php"}));
  // Starting the run reuses the open filter window rather than loading another.
  EXPECT_EQ(frmFilters::Loaded(), filters);

  // Edits during the run reach it at once.
  ui_.answers = {true};
  // The queued yes answers the question the removal asks, and the run sees the shorter list at
  // once.
  filters->List1->setCurrentRow(0);
  filters->btnRemoveFilter_Click();
  EXPECT_EQ(run->Controls().Filters(), (Items{"tml", "php"}));
  // Closed without Done and without saving: the edits are dropped for the
  // run too.
  ui_.answers = {false};
  // The queued no at closing declines to save. The window is gone, the run falls back to the
  // defaults, and filters.lst is never written.
  filters->close();
  Settle();
  EXPECT_EQ(frmFilters::Loaded(), nullptr);
  EXPECT_EQ(run->Controls().Filters(), (Items{"htm", "tml"}));
  EXPECT_FALSE(PathExists(Store() + "filters.lst"));
  ui_.answers = {true};
  // The final yes answers the question Cancel asks, so the run is cancelled before the test ends.
  run->btnCancel_Click();
}

}  // namespace
}  // namespace tovalin::test
