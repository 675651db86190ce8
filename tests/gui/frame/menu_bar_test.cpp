// The common menu bar: its items, what each kind of window answers and
// switches off, the saved Show Welcome setting and the run switches.
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>
#include <array>
#include <atomic>
#include <thread>

#include "core/base/app_vars.h"
#include "core/project/settings.h"
#include "core/run/run_control.h"
#include "gui/frame/page_frame.h"
#include "gui/frame/window_openers.h"
#include "gui/pages/frmMenu.h"
#include "gui/pages/frmWelcome.h"
#include "gui/support/ui_fixture.h"

namespace tovalin::test {
namespace {

class PlainPage : public WizardPage {
 public:
  explicit PlainPage(MenuKind kind) : WizardPage("frmPlain", kind) { SetupPage("", false, false); }
};

constexpr std::array<MenuItem, 7> kItems = {MenuItem::Exit,        MenuItem::Subdirs,     MenuItem::UseFilters,
                                            MenuItem::ShowWelcome, MenuItem::EditFilters, MenuItem::ReportingErrors,
                                            MenuItem::About};

class MenuBarTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The side-window openers are replaced below, and StartUp runs before that, so every opening
    // that a menu choice asks for is counted and no side window is shown.
    StartUp();
    const std::pair<SideWindow, int*> openers[] = {{SideWindow::Filters, &filters_opened_},
                                                   {SideWindow::About, &about_opened_},
                                                   {SideWindow::ErrorReporting, &errors_opened_}};
    for (const auto& [window, count] : openers) {
      // Each opener bumps its own counter through the captured pointer and records the window it
      // was handed as current, which lets Choose check who asked.
      SetSideWindowOpener(window, [this, count = count](QWidget* current) {
        ++*count;
        last_current_ = current;
      });
    }
  }

  // Chooses the item once and tells whether anything happened.
  bool Choose(WizardPage* page, MenuItem item) {
    // Four things are snapshotted before the single trigger: the item's tick, the number of
    // questions asked, the total of side-window openings and the saved settings file. Any change
    // in them after the trigger counts as an answer. For example, Show Welcome on a Wizard page
    // flips its tick and rewrites variables.sav.
    QAction* action = page->Menu().Item(item);
    const bool tickBefore = action->isChecked();
    const auto questionsBefore = ui_.questions.size();
    const int openedBefore = filters_opened_ + about_opened_ + errors_opened_;
    const std::string settingsBefore = ReadFile(App() + "variables.sav");
    // Cleared so that a current window recorded by an earlier choice cannot satisfy the check
    // below.
    last_current_ = nullptr;
    action->trigger();
    const bool opened = filters_opened_ + about_opened_ + errors_opened_ != openedBefore;
    if (opened) {
      EXPECT_EQ(last_current_, page) << "opened beside the window whose menu was used";
    }
    return action->isChecked() != tickBefore || ui_.questions.size() != questionsBefore || opened ||
           ReadFile(App() + "variables.sav") != settingsBefore;
  }

  // Counters for the Filters, About and Error Reporting windows. They are only ever compared as a
  // sum.
  int filters_opened_ = 0;
  int about_opened_ = 0;
  int errors_opened_ = 0;
  QWidget* last_current_ = nullptr;
};

// A fresh Wizard-kind page, checked against the whole bar right after set-up, before anything has
// been chosen.
TEST_F(MenuBarTest, BarHoldsTheMenusAndItemsInTheirFreshState) {
  QPointer<PlainPage> page = new PlainPage(MenuKind::Wizard);
  const QList<QAction*> menus = page->menuBar()->actions();
  QStringList captions;
  for (QAction* menu : menus) captions << menu->text();
  EXPECT_EQ(captions, QStringList({"&File", "&Options", "&Tools", "&Help"}));

  struct Item {
    const char* name;
    const char* caption;
    bool checkable;
    bool ticked;
  };
  // Each menu's actions in order. The Help menu's separator counts as an action with empty text,
  // which is why Help lists three entries.
  const std::pair<const char*, std::vector<Item>> expected[] = {
      {"mnuFile", {{"optFile_Exit", "E&xit", false, false}}},
      {"mnuOptions",
       {{"optSubdirs", "Include &Subdirectories", true, true},
        {"optUseFilters", "Use &File Extension Filters", true, true},
        {"optShowWelcome", "Show &Welcome Screen at Start", true, false}}},
      {"mnuTools", {{"optFileFilters", "Edit &File Extension Filters", false, false}}},
      {"mnuHelp",
       {{"optHelp_ReportingErrors", "&Reporting Errors", false, false},
        {"sep1", "", false, false},
        {"optHelp_About", "&About", false, false}}},
  };
  for (const auto& [menuName, items] : expected) {
    SCOPED_TRACE(menuName);
    auto* menu = page->findChild<QMenu*>(menuName);
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> actions = menu->actions();
    // The size is asserted first so that the per-item loop cannot index past either list.
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(items.size()));
    for (std::size_t i = 0; i < items.size(); ++i) {
      SCOPED_TRACE(items[i].name);
      EXPECT_EQ(actions[i]->objectName(), items[i].name);
      EXPECT_EQ(actions[i]->text(), items[i].caption);
      EXPECT_EQ(actions[i]->isCheckable(), items[i].checkable);
      EXPECT_EQ(actions[i]->isChecked(), items[i].ticked);
      EXPECT_TRUE(actions[i]->shortcut().isEmpty());
      EXPECT_TRUE(actions[i]->isEnabled());
    }
  }
}

// What a window does not answer is greyed: an item that can be chosen does
// something, and a menu without such an item cannot be opened.
TEST_F(MenuBarTest, EachKindOfWindowAnswersItsItemsAndGreysTheRest) {
  struct Row {
    const char* window;
    std::function<WizardPage*()> make;
    // answers[i] belongs to kItems[i]: Exit, Subdirs, UseFilters, ShowWelcome, EditFilters,
    // ReportingErrors, About.
    std::array<bool, 7> answers;  // in kItems order
  };
  const std::array<bool, 7> all = {true, true, true, true, true, true, true};
  const std::array<bool, 7> none = {};
  // The same as all except index 4, Edit File Extension Filters.
  const std::array<bool, 7> noTools = {true, true, true, true, false, true, true};
  const std::vector<Row> rows = {
      {"Welcome", [] { return new frmWelcome; }, none},
      {"progress page", [] { return new PlainPage(MenuKind::Silent); }, none},
      // Before any project: no filters to edit.
      {"Main Menu", [] { return new frmMenu; }, noTools},
      {"Load or Create", [] { return new PlainPage(MenuKind::WizardNoTools); }, noTools},
      {"site folder to run page", [] { return new PlainPage(MenuKind::Wizard); }, all},
      {"filter window",
       [] { return new PlainPage(MenuKind::Filters); },
       {false, false, false, false, false, true, true}},
      {"About", [] { return new PlainPage(MenuKind::About); }, {false, false, false, false, false, true, false}},
      {"Error Reporting",
       [] { return new PlainPage(MenuKind::ErrorReporting); },
       {false, false, false, false, false, false, true}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.window);
    // Each row starts without the settings file that the previous row's choices may have saved.
    RemoveAll(App() + "variables.sav");
    QPointer<WizardPage> page = row.make();
    page->show();
    const CommonMenu& menu = page->Menu();
    for (std::size_t i = 0; i < kItems.size(); ++i) {
      QAction* action = menu.Item(kItems[i]);
      SCOPED_TRACE(action->objectName().toStdString());
      // Every item's parent is the QMenu that holds it. An item can be chosen only if it and its
      // menu are both enabled, since a greyed menu cannot be opened.
      const auto* holder = qobject_cast<QMenu*>(action->parent());
      ASSERT_NE(holder, nullptr);
      const bool choosable = action->isEnabled() && holder->menuAction()->isEnabled();
      EXPECT_EQ(choosable, row.answers[i]);
      // Every item is really chosen, Exit included on rows that answer it. The check after the
      // loop expects the window to survive that Exit.
      EXPECT_EQ(Choose(page, kItems[i]), row.answers[i]);
    }
    // A bar menu is enabled exactly when at least one of its items is answered in this row. For
    // example, on the Main Menu row, Tools holds only Edit Filters (index 4, false), so mnuTools
    // is greyed.
    for (QMenu* bar : {menu.mnuFile, menu.mnuOptions, menu.mnuTools, menu.mnuHelp}) {
      SCOPED_TRACE(bar->objectName().toStdString());
      bool any = false;
      for (std::size_t i = 0; i < kItems.size(); ++i)
        any = any || (menu.Item(kItems[i])->parent() == bar && row.answers[i]);
      EXPECT_EQ(bar->menuAction()->isEnabled(), any);
    }
    ASSERT_FALSE(page.isNull()) << "File > Exit answered No keeps the window";
    page->Unload();
    Settle();
  }
}

TEST_F(MenuBarTest, ShowWelcomeIsSavedAtOnceAndLaterPagesFollowIt) {
  // The setting is written as 1 and StartUp runs again. The assertion below shows that a page
  // built afterwards starts ticked.
  WriteGlobalSetting("ShowWelcome", "1");
  StartUp();
  QPointer<PlainPage> page = new PlainPage(MenuKind::Wizard);
  ASSERT_TRUE(page->Menu().optShowWelcome->isChecked());

  // One trigger unticks the item and saves 0 at once, both in the settings store and in AppVars.
  page->Menu().optShowWelcome->trigger();
  EXPECT_FALSE(page->Menu().optShowWelcome->isChecked());
  EXPECT_EQ(GetVariable("ShowWelcome", 0), "0");
  EXPECT_EQ(AppVars.ShowWelcome, "0");
  {
    // A page built after the change takes the saved 0, not the tick of the page that changed it.
    QPointer<PlainPage> next = new PlainPage(MenuKind::Wizard);
    EXPECT_FALSE(next->Menu().optShowWelcome->isChecked());
    next->Unload();
  }

  page->Menu().optShowWelcome->trigger();
  EXPECT_TRUE(page->Menu().optShowWelcome->isChecked());
  EXPECT_EQ(GetVariable("ShowWelcome", 0), "1");
  QPointer<PlainPage> later = new PlainPage(MenuKind::Wizard);
  EXPECT_TRUE(later->Menu().optShowWelcome->isChecked());
  // Neither save showed a message.
  EXPECT_TRUE(ui_.messages.empty());
}

// Escape in an open menu shuts it and leaves the bar: the focus is back on
// the page's control, and a later arrow key moves on the page, never into
// the bar (which would open a menu nobody sees coming).
TEST_F(MenuBarTest, EscapeInAMenuGivesTheFocusBackToThePage) {
  QPointer<PlainPage> page = new PlainPage(MenuKind::Wizard);
  // A focusable control on the canvas, so there is a page widget for the focus to return to.
  auto* edit = new QLineEdit(page->Canvas());
  edit->setGeometry(20, 40, 200, 24);
  page->show();
  page->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(page));
  QMenuBar* bar = page->menuBar();
  const CommonMenu& menu = page->Menu();
  struct Case {
    const char* what;
    std::function<void()> open;
    QMenu* opened;
  };
  // The File menu is opened from the keyboard, and the Help menu is opened by making its bar entry
  // active as a click would.
  const Case cases[] = {
      {"Alt, then Down",
       [&] {
         QTest::keyClick(edit, Qt::Key_Alt);
         QTest::keyClick(bar, Qt::Key_Down);
       },
       menu.mnuFile},
      {"by the pointer", [&] { bar->setActiveAction(menu.mnuHelp->menuAction()); }, menu.mnuHelp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The window is reactivated and the edit refocused for each case, so the second case starts
    // where the first did.
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page));
    edit->setFocus();
    c.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.opened->isVisible(); }, 2000));
    QTest::keyClick(c.opened, Qt::Key_Escape);
    // The wait is up to 2000 ms. On failure the message names the class that holds the focus
    // instead.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->focusWidget() == edit; }, 2000))
        << (page->focusWidget() ? page->focusWidget()->metaObject()->className() : "no focus");
    EXPECT_FALSE(c.opened->isVisible());
    EXPECT_EQ(bar->activeAction(), nullptr);
    // After Escape, Down must act on the page. Any popup showing then means a menu was reopened.
    QTest::keyClick(page->focusWidget(), Qt::Key_Down);
    Settle();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  }
}

TEST_F(MenuBarTest, ExitAnsweredNoLeavesThePageAndItsTicks) {
  QPointer<PlainPage> page = new PlainPage(MenuKind::Wizard);
  page->show();
  // Subdirs is unticked first, so the check below shows that answering No keeps that change.
  page->Menu().optSubdirs->trigger();
  // The queued answer to the Exit question. ends counts requests to end the program.
  ui_.answers = {false};
  page->Menu().optFile_Exit->trigger();
  ASSERT_EQ(ui_.questions.size(), 1u);
  EXPECT_EQ(ui_.questions[0].title, "Exit");
  EXPECT_EQ(ui_.questions[0].text, "Are you sure you want to exit?");
  EXPECT_EQ(ui_.ends, 0);
  ASSERT_FALSE(page.isNull());
  EXPECT_TRUE(page->isVisible());
  EXPECT_FALSE(page->Menu().optSubdirs->isChecked());
  EXPECT_TRUE(page->Menu().optUseFilters->isChecked());

  // Yes ends the program exactly once.
  ui_.answers = {true};
  page->Menu().optFile_Exit->trigger();
  EXPECT_EQ(ui_.ends, 1);
}

// The run reads the switches on its own thread; only the window they are
// attached to (the run page) moves them.
TEST_F(MenuBarTest, RunSwitchesFollowTheRunPageTicksOnly) {
  RunControls switches;
  // This starts false, so the check after attaching shows that the switches are set from the run
  // page's fresh ticks.
  switches.IncludeSubdirectories = false;
  QPointer<PlainPage> earlier = new PlainPage(MenuKind::Wizard);
  // These changes are made on a page the switches are not attached to.
  earlier->Menu().optSubdirs->trigger();
  earlier->Menu().optUseFilters->trigger();

  QPointer<PlainPage> runPage = new PlainPage(MenuKind::Wizard);
  runPage->AttachRunControls(&switches);
  EXPECT_TRUE(switches.IncludeSubdirectories) << "a fresh run page starts ticked";
  EXPECT_TRUE(switches.UseFileExtensionFilters);

  // Re-ticking on the earlier page leaves the attached switches alone.
  earlier->Menu().optSubdirs->trigger();
  EXPECT_TRUE(switches.IncludeSubdirectories);

  std::atomic<bool> stop{false};
  std::atomic<int> readings{0};
  // Loads the switches in a loop on another thread while the GUI thread toggles them, so the
  // toggling happens while a run is reading.
  std::thread run([&] {
    while (!stop) {
      (void)switches.IncludeSubdirectories.load();
      (void)switches.UseFileExtensionFilters.load();
      ++readings;
    }
  });
  // With i = 1 the switch is unticked (false), with 2 ticked, with 3 unticked. Switch and tick
  // stay equal to i % 2 == 0 each time and end false.
  for (int i = 1; i <= 3; ++i) {
    runPage->Menu().optSubdirs->trigger();
    EXPECT_EQ(switches.IncludeSubdirectories, i % 2 == 0);
    EXPECT_EQ(runPage->Menu().optSubdirs->isChecked(), i % 2 == 0);
  }
  runPage->Menu().optUseFilters->trigger();
  // Set before join, or the reading loop would never end.
  stop = true;
  run.join();
  EXPECT_FALSE(switches.IncludeSubdirectories);
  EXPECT_FALSE(switches.UseFileExtensionFilters);
}

TEST_F(MenuBarTest, SideWindowShowsBesideTheCurrentWindowOnceAndThenComesForward) {
  QPointer<PlainPage> page = new PlainPage(MenuKind::Wizard);
  page->show();
  QPointer<QWidget> side = new QWidget;
  side->resize(200, 100);

  // The first call shows the window at a position other than the page's own.
  ShowBeside(side, page);
  EXPECT_TRUE(side->isVisible());
  const QPoint placed = side->pos();
  EXPECT_NE(placed, page->pos());

  // Moved by hand. A second call on an open window must not place it again.
  side->move(placed + QPoint(5, 5));
  ShowBeside(side, page);
  EXPECT_EQ(side->pos(), placed + QPoint(5, 5)) << "an open window is only brought forward";
  // The window has no parent, so the test deletes it itself.
  delete side;
}

}  // namespace
}  // namespace tovalin::test
