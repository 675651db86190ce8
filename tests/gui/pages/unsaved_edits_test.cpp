// Edits not saved yet are never dropped without a word: every way of closing
// a window that holds them asks whether to save them, as File > Exit does.
#include <QPointer>
#include <functional>
#include <string>
#include <utility>

#include "core/base/app_vars.h"
#include "core/project/list_files.h"
#include "core/project/project.h"
#include "gui/browser/frmReport.h"
#include "gui/frame/page_frame.h"
#include "gui/pages/frmConfirm.h"
#include "gui/pages/frmCorvane.h"
#include "gui/pages/frmFilters.h"
#include "gui/pages/frmKeywords.h"
#include "gui/pages/frmKeywordsHowMany.h"
#include "gui/support/wizard_test_support.h"

namespace tovalin::test {
namespace {

const char* const kExitQuestion = "Are you sure you want to exit?";

// A window that holds edits: how to open and edit it, and what its project
// has stored.
struct EditedWindow {
  const char* name;
  std::function<WizardPage*()> openAndEdit;
  std::function<std::string()> stored;
  const char* before;  // stored before the edit
  const char* after;   // stored once the edit is saved
  const char* what;    // the edits, as the question names them
};

// How the window is closed. A page's own close box (the title bar's button
// or Alt+F4) and File > Exit end the program; the filter window's close box
// closes that window alone, and the program's exit from a page or from the
// report window asks about the filter window's edits too.
enum class Way { FileExit, CloseBox, ExitFromAnotherPage, ReportWindowClosed };

class UnsavedEditsTest : public WizardTest {
 protected:
  void SetUp() override {
    WizardTest::SetUp();
    AppVars.AskBeforeExit = true;
    WriteFile(Store() + "0001.key", "one\r\n");
    WriteFile(Store() + "report.html", "<html><head><title>Summary</title></head></html>\r\n");
  }

  EditedWindow Keywords() {
    return {"keywords",
            [this] {
              auto* page = Open<frmKeywords>();
              page->Text1->setText("two");
              page->btn_AddKeyword_Click();
              return page;
            },
            [this] { return ReadFile(Store() + "0001.key"); },
            "one\r\n",
            "one\r\ntwo\r\n",
            "the keyword list"};
  }
  EditedWindow PerName() {
    return {"keywords per file name",
            [this] {
              auto* page = Open<frmKeywordsHowMany>();
              page->txtKeywordsPerFilename->setText("5");
              return page;
            },
            [] { return LoadProject("0001").keywordsPerFileNameText; },
            "3",
            "5",
            "the number of keywords per file name"};
  }
  EditedWindow Corvane() {
    return {"Corvane",
            [this] {
              auto* page = Open<frmCorvane>();
              page->chkUsingCorvane->setChecked(true);
              return page;
            },
            [] { return std::string(LoadProject("0001").usingCorvane ? "on" : "off"); },
            "off",
            "on",
            "the Corvane option"};
  }
  static EditedWindow Filters() {
    return {"filters",
            [] {
              frmFilters::ShowWindow(nullptr);
              frmFilters* window = frmFilters::Loaded();
              window->Text1->setText("txt");
              window->btnAddFilter_Click();
              return static_cast<WizardPage*>(window);
            },
            [] { return JoinList(LoadProject("0001").filters); },
            "htm\r\ntml\r\n",
            "htm\r\ntml\r\ntxt\r\n",
            "the filter list"};
  }
};

TEST_F(UnsavedEditsTest, EveryWayOfClosingAsksToSaveTheEdits) {
  struct Case {
    EditedWindow window;
    Way way;
  };
  const Case cases[] = {
      {Keywords(), Way::FileExit},          {Keywords(), Way::CloseBox},
      {PerName(), Way::FileExit},           {PerName(), Way::CloseBox},
      {Corvane(), Way::FileExit},           {Corvane(), Way::CloseBox},
      {Filters(), Way::CloseBox},           {Filters(), Way::ExitFromAnotherPage},
      {Filters(), Way::ReportWindowClosed},
  };
  for (const Case& c : cases) {
    for (const bool save : {true, false}) {
      SCOPED_TRACE(std::string(c.window.name) + ", way " + std::to_string(static_cast<int>(c.way)) +
                   (save ? ", saved" : ", not saved"));
      ASSERT_EQ(c.window.stored(), c.window.before);
      QPointer<WizardPage> window = c.window.openAndEdit();
      const bool sideWindowAlone = c.way == Way::CloseBox && window == frmFilters::Loaded();
      ui_.questions.clear();
      // Save or not; then No to the exit question, so that the program stays.
      ui_.answers = {save, false};
      QPointer<QWidget> other;
      switch (c.way) {
        case Way::FileExit: window->Menu().optFile_Exit->trigger(); break;
        case Way::CloseBox: window->close(); break;
        case Way::ExitFromAnotherPage: {
          auto* page = Open<frmConfirm>();
          other = page;
          page->Menu().optFile_Exit->trigger();
          break;
        }
        case Way::ReportWindowClosed: {
          auto* report = new frmReport();
          report->show();
          other = report;
          EXPECT_FALSE(report->close());
          break;
        }
      }
      Settle();
      const std::string ending = sideWindowAlone ? "before the window closes?" : "before you exit?";
      ASSERT_GE(ui_.questions.size(), 1u);
      EXPECT_EQ(ui_.questions[0].text,
                "Your changes to " + std::string(c.window.what) + " have not been saved.  Save them " + ending);
      EXPECT_EQ(c.window.stored(), save ? c.window.after : c.window.before);
      if (sideWindowAlone) {
        // The filter window closes, its edits saved or dropped.
        EXPECT_EQ(ui_.questions.size(), 1u);
        EXPECT_EQ(frmFilters::Loaded(), nullptr);
      } else {
        // Then the exit question; on No every window stays as it was.
        ASSERT_EQ(ui_.questions.size(), 2u);
        EXPECT_EQ(ui_.questions[1].text, kExitQuestion);
        EXPECT_TRUE(window && window->isVisible());
        EXPECT_EQ(ui_.ends, 0);
        // Saved: nothing is left to ask about.
        EXPECT_EQ(window->UnsavedEdits().isEmpty(), save);
      }
      if (window) window->Unload();
      if (other) other->deleteLater();
      Settle();
      // The next round starts from the stored state before the edit.
      RemoveAll(Store() + "filters.lst");
      RemoveAll(Store() + "NumberOfKeywords.sav");
      RemoveAll(Store() + "variables.sav");
      WriteFile(Store() + "0001.key", "one\r\n");
    }
  }
}

TEST_F(UnsavedEditsTest, WithoutEditsOnlyTheExitQuestionIsAsked) {
  for (const std::function<WizardPage*()>& open :
       {std::function<WizardPage*()>([this] { return Open<frmKeywords>(); }),
        std::function<WizardPage*()>([this] { return Open<frmKeywordsHowMany>(); }),
        std::function<WizardPage*()>([this] { return Open<frmCorvane>(); })}) {
    WizardPage* page = open();
    frmFilters::ShowWindow(page);
    ui_.questions.clear();
    ui_.answers = {true};
    page->close();
    ASSERT_EQ(ui_.questions.size(), 1u) << page->objectName().toStdString();
    EXPECT_EQ(ui_.questions[0].text, kExitQuestion);
    EXPECT_EQ(ui_.ends, 1);
    ui_.ends = 0;
    page->Unload();
    frmFilters::Loaded()->Unload();
    Settle();
  }
}

// A window that goes while a question waits (the run page leaves as its run
// ends) is not asked about again, nor saved through: the exit goes on with
// the windows that are left.
TEST_F(UnsavedEditsTest, AWindowThatGoesWhileAQuestionWaitsIsSkipped) {
  for (const bool askedOneGoes : {false, true}) {
    SCOPED_TRACE(askedOneGoes ? "the window asked about goes" : "a window not asked about yet goes");
    QPointer<WizardPage> keywords = Keywords().openAndEdit();
    QPointer<WizardPage> filters = Filters().openAndEdit();
    keywords->activateWindow();
    ui_.questions.clear();
    ui_.answers = {true, false};  // save; then No to the exit question
    bool gone = false;
    ui_.whileAsking = [&] {
      if (!std::exchange(gone, true)) delete (askedOneGoes ? keywords : filters).data();
    };
    ExitProgramKeepingEdits();
    ui_.whileAsking = nullptr;
    Settle();
    ASSERT_FALSE(askedOneGoes ? keywords : filters);
    ASSERT_GE(ui_.questions.size(), 2u);
    EXPECT_EQ(ui_.questions.back().text, kExitQuestion);
    EXPECT_EQ(ui_.ends, 0);
    for (auto* window : {keywords.data(), filters.data()})
      if (window) window->Unload();
    Settle();
    RemoveAll(Store() + "filters.lst");
    WriteFile(Store() + "0001.key", "one\r\n");
  }
}

// A save that fails keeps the window, with its edits, and asks nothing more.
TEST_F(UnsavedEditsTest, AFailedSaveKeepsTheWindowOpen) {
  auto* page = Keywords().openAndEdit();
  RemoveAll(Store());
  ui_.answers = {true};
  page->close();
  Settle();
  EXPECT_EQ(ui_.questions.size(), 1u);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_NE(ui_.messages[0].text.find("Form_Unload.frmKeywords"), std::string::npos) << ui_.messages[0].text;
  EXPECT_EQ(OnlyWindow("frmKeywords"), page);
  EXPECT_FALSE(page->UnsavedEdits().isEmpty());
  EXPECT_EQ(ui_.ends, 0);
}

}  // namespace
}  // namespace tovalin::test
