// The file-extension filter window: its one instance, loading, the edits and
// their confirmations, Done and the close box, and the project it belongs to.
#include <QAction>
#include <QMenu>
#include <QTest>
#include <string>
#include <vector>

#include "core/base/app_vars.h"
#include "gui/pages/frmFilters.h"
#include "gui/pages/frmKeywords.h"
#include "gui/support/wizard_test_support.h"
#include "support/temp_dir.h"

namespace tovalin::test {
namespace {

using Items = std::vector<std::string>;

class FilterWindowTest : public WizardTest {
 protected:
  std::string FilterFile(const std::string& number = "0001") const { return Store(number) + "filters.lst"; }
  std::string CheckFile() const { return App() + "LastProjFilters.chk"; }
  // Opened as Tools > Edit File Extension Filters opens it, from a page.
  frmFilters* OpenFromMenu() {
    auto* page = Open<frmKeywords>();
    page->Menu().optFileFilters->trigger();
    Settle();
    return frmFilters::Loaded();
  }
  static std::string Count(const frmFilters* w) { return w->lblFilterCount->text().toStdString(); }
};

TEST_F(FilterWindowTest, OpensWithTheDefaultsOrTheSavedListAsOneWindow) {
  frmFilters* w = OpenFromMenu();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->Items(), (Items{"htm", "tml"}));
  EXPECT_EQ(Count(w), "2");
  EXPECT_EQ(w->windowTitle(), "Tovalin");
  EXPECT_TRUE(w->lblDetails->text().startsWith("Filters let you specify"));
  EXPECT_FALSE(w->Menu().mnuTools->menuAction()->isEnabled());
  EXPECT_FALSE(w->btnNext->isVisible());
  // The menu again: the same window, its list as it stands.
  w->Text1->setText("txt");
  w->btnAddFilter_Click();
  Open<frmKeywords>()->Menu().optFileFilters->trigger();
  Settle();
  EXPECT_EQ(Windows("frmFilters").size(), 1);
  EXPECT_EQ(frmFilters::Loaded(), w);
  EXPECT_EQ(w->Items(), (Items{"htm", "tml", "txt"}));
  w->close();
  Settle();

  WriteFile(FilterFile(), "htm\r\nasp\r\nphp\r\n");
  w = OpenFromMenu();
  EXPECT_EQ(w->Items(), (Items{"htm", "asp", "php"}));
  EXPECT_EQ(Count(w), "3");
}

// A filter file that holds no list would leave the window, and a run, with no
// filter: the defaults stand in, and the message names the project, the file
// and what to do. Done saves them over it.
TEST_F(FilterWindowTest, ADamagedFilterFileGivesTheDefaultsAndIsNamed) {
  const std::string todo =
      "\r\n\r\nTovalin uses the default filters htm and tml instead.  To keep them, press Done in "
      "the filter window (Tools > Edit File Extension Filters): that saves them in place of the "
      "damaged file.";
  const std::pair<std::string, std::string> cases[] = {
      {std::string("GIF89a\x01\0\x1b\xff", 10), "line 1 of their file holds a character that no text file holds."},
      {"htm\nasp\n", "no line of their file ends with a line break."},
      {"", "their file is empty."},
  };
  for (const auto& [bytes, wrong] : cases) {
    SCOPED_TRACE(wrong);
    WriteFile(FilterFile(), bytes);
    ui_.messages.clear();
    frmFilters* w = OpenFromMenu();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Items(), (Items{"htm", "tml"}));
    EXPECT_EQ(Count(w), "2");
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].text, "Project 0001 (Test Project):  its file-extension filters cannot be read: " +
                                        wrong + "\r\n\r\n" + FilterFile() + todo);
    EXPECT_EQ(frmFilters::FiltersForRun(), (Items{"htm", "tml"}));
    Click(w->btnDone);
    EXPECT_EQ(ReadFile(FilterFile()), "htm\r\ntml\r\n");
    Settle();
  }
  // A list saved empty on purpose is no damage.
  WriteFile(FilterFile(), "\r\n");
  ui_.messages.clear();
  EXPECT_EQ(OpenFromMenu()->Items(), (Items{""}));
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(FilterWindowTest, AddLowerCasesEnterKeepsTheTextAndOnlyTheLengthIsChecked) {
  frmFilters* w = OpenFromMenu();
  w->Text1->setText("HTM");
  Click(w->btnAddFilter);
  w->Text1->setFocus();
  QTest::keyClicks(w->Text1, "HTM");
  QTest::keyClick(w->Text1, Qt::Key_Return);
  w->Text1->setText(".*");
  w->btnAddFilter_Click();
  EXPECT_EQ(w->Items(), (Items{"htm", "tml", "htm", "HTM", ".*"}));
  EXPECT_EQ(Count(w), "5");
  EXPECT_TRUE(w->Text1->text().isEmpty());
  // An empty box changes nothing.
  Click(w->btnAddFilter);
  QTest::keyClick(w->Text1, Qt::Key_Enter);
  EXPECT_EQ(Count(w), "5");
}

// A name is matched on its last three characters, so a longer filter could
// never match: it is refused with the reason, by Add and by Enter, on every
// press, and stays in the box to be corrected.
TEST_F(FilterWindowTest, AFilterLongerThanThreeCharactersIsRefusedWithItsReason) {
  frmFilters* w = OpenFromMenu();
  struct Case {
    const char* typed;
    bool byEnter;
  };
  for (const Case c : {Case{"html", false}, Case{"html", true}, Case{"toolongfilter", false}, Case{" htm", true}}) {
    SCOPED_TRACE(c.typed);
    w->Text1->setText(c.typed);
    for (int press = 1; press <= 2; ++press) {
      if (c.byEnter) {
        w->Text1->setFocus();
        QTest::keyClick(w->Text1, Qt::Key_Return);
      } else {
        Click(w->btnAddFilter);
      }
      EXPECT_TRUE(w->HelpOpen()) << press;
      EXPECT_EQ(w->textHBHeading->text(), "Filter Too Long");
      EXPECT_TRUE(w->textHBText->text().contains("last three characters of a file's name"));
    }
    EXPECT_EQ(w->Text1->text(), c.typed);
    EXPECT_EQ(w->Items(), (Items{"htm", "tml"}));
    EXPECT_EQ(Count(w), "2");
    EXPECT_EQ(Windows("frmFilters").size(), 1) << "Enter is not Done";
  }
  w->Text1->setText("tml");
  Click(w->btnAddFilter);
  EXPECT_EQ(w->Items(), (Items{"htm", "tml", "tml"}));
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(FilterWindowTest, RemoveClearAndResetAskAndNoChangesNothing) {
  WriteFile(FilterFile(), "htm\r\nasp\r\nphp\r\n");
  frmFilters* w = OpenFromMenu();

  // Nothing selected: the help panel, no question; again: the panel shuts.
  Click(w->btnRemoveFilter);
  EXPECT_TRUE(w->HelpOpen());
  EXPECT_EQ(w->textHBHeading->text(), "Nothing Selected");
  EXPECT_EQ(w->textHBText->text(),
            "\nYou must select a filter to be removed by clicking on the filter in the filter list");
  Click(w->btnRemoveFilter);
  EXPECT_FALSE(w->HelpOpen());
  EXPECT_TRUE(ui_.questions.empty());

  ui_.answers = {false, false, false};
  w->List1->setCurrentRow(1);
  Click(w->btnRemoveFilter);
  Click(w->btnClearList);
  Click(w->btnResetList);
  EXPECT_EQ(w->Items(), (Items{"htm", "asp", "php"}));
  EXPECT_EQ(Count(w), "3");
  ASSERT_EQ(ui_.questions.size(), 3u);
  EXPECT_EQ(ui_.questions[0].title, "Clear Filters List");
  EXPECT_EQ(ui_.questions[0].text, "Are you sure you want to remove the selected filter?");
  for (std::size_t i : {1u, 2u}) {
    EXPECT_EQ(ui_.questions[i].title, "Clear Filters List");
    EXPECT_EQ(ui_.questions[i].text, "Are you sure you want to clear the filters list?");
  }

  ui_.answers = {true, true, true};
  Click(w->btnRemoveFilter);
  EXPECT_EQ(w->Items(), (Items{"htm", "php"}));
  EXPECT_EQ(Count(w), "2");
  Click(w->btnClearList);
  EXPECT_TRUE(w->Items().empty());
  EXPECT_EQ(Count(w), "0");
  Click(w->btnResetList);
  EXPECT_EQ(w->Items(), (Items{"htm", "tml"}));
  EXPECT_EQ(Count(w), "2");
}

TEST_F(FilterWindowTest, DoneSavesAndTheCloseBoxAsksFirst) {
  WriteFile(CheckFile(), "0007[]\r\n");
  frmFilters* w = OpenFromMenu();
  ui_.answers = {true};
  Click(w->btnClearList);
  Click(w->btnDone);
  Settle();
  EXPECT_EQ(frmFilters::Loaded(), nullptr);
  EXPECT_EQ(ReadFile(FilterFile()), "\r\n");
  EXPECT_EQ(ReadFile(CheckFile()), "0001[]\r\n");
  // A cleared list reads back as one empty filter.
  w = OpenFromMenu();
  EXPECT_EQ(w->Items(), (Items{""}));
  EXPECT_EQ(Count(w), "1");

  // Closed with edits: answered No, they are dropped.
  ui_.answers = {true, false};
  Click(w->btnResetList);
  w->close();
  Settle();
  ASSERT_EQ(ui_.questions.size(), 3u);
  EXPECT_EQ(ui_.questions[2].text,
            "Your changes to the filter list have not been saved.  Save them before the window closes?");
  EXPECT_EQ(frmFilters::Loaded(), nullptr);
  EXPECT_EQ(ReadFile(FilterFile()), "\r\n");
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_EQ(ui_.ends, 0);
}

TEST_F(FilterWindowTest, AFailedSaveIsReportedAndTheWindowStays) {
  frmFilters* w = OpenFromMenu();
  RemoveAll(Store());
  Click(w->btnDone);
  Settle();
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_NE(ui_.messages[0].text.find(FilterFile()), std::string::npos);
  EXPECT_EQ(frmFilters::Loaded(), w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(PathExists(CheckFile()));
}

TEST_F(FilterWindowTest, TheListBelongsToTheProjectItWasLoadedFor) {
  MakeProject("0002", "Second", "second.example");
  WriteFile(FilterFile("0002"), "txt\r\n");
  frmFilters* w = OpenFromMenu();
  w->Text1->setText("php");
  w->btnAddFilter_Click();
  EXPECT_EQ(w->Project(), "0001");

  // Another project is chosen while the window stays open: the first
  // project's unsaved list never reaches the second's store.
  AppVars.ProjNum = "0002";
  Click(w->btnDone);
  Settle();
  EXPECT_EQ(ReadFile(FilterFile("0002")), "txt\r\n");
  EXPECT_FALSE(PathExists(FilterFile("0001")));
  EXPECT_EQ(ReadFile(CheckFile()), "0002[]\r\n");

  // Shown again for another project, it holds that project's list.
  w = OpenFromMenu();
  w->Text1->setText("asp");
  w->btnAddFilter_Click();
  AppVars.ProjNum = "0001";
  w = OpenFromMenu();
  EXPECT_EQ(w->Project(), "0001");
  EXPECT_EQ(w->Items(), (Items{"htm", "tml"}));
  EXPECT_EQ(frmFilters::FiltersForRun(), (Items{"htm", "tml"}));
}

TEST_F(FilterWindowTest, HelpTopicsAndTheHelpMenu) {
  frmFilters* w = OpenFromMenu();
  const std::pair<PictureBox*, const char*> icons[] = {
      {w->hlpAddFilter, "Add a Filter"},
      {w->hlpRemoveFilter, "Remove a Filter"},
      {w->hlpClearList, "Clear the List"},
      {w->hlpResetList, "Reset Filter List"},
  };
  for (const auto& [icon, heading] : icons) {
    Click(icon);
    EXPECT_EQ(w->textHBHeading->text(), heading);
    if (icon == w->hlpClearList) {
      EXPECT_TRUE(w->textHBText->text().contains("from your list.Use this option"));
    }
  }
  Click(w->btnCloseHelp);
  EXPECT_FALSE(w->HelpOpen());

  // Its Help items open the other side windows; Exit and the options do
  // nothing here.
  w->Menu().optHelp_About->trigger();
  w->Menu().optHelp_ReportingErrors->trigger();
  w->Menu().optFile_Exit->trigger();
  w->Menu().optSubdirs->trigger();
  Settle();
  EXPECT_NE(OnlyWindow("frmAbout"), nullptr);
  EXPECT_NE(OnlyWindow("frmErrorReporting"), nullptr);
  EXPECT_TRUE(ui_.questions.empty());
  EXPECT_TRUE(w->Menu().optSubdirs->isChecked());
}

}  // namespace
}  // namespace tovalin::test
