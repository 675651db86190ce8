// The wizard from the keyboard: Enter presses a page's Next (or the button
// that stands for it) unless a text box answers Enter itself, Escape presses
// Back, Tab reaches every button, and Space or Enter presses the focused one.
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <functional>
#include <string>

#include "core/base/app_vars.h"
#include "gui/frame/window_openers.h"
#include "gui/pages/folder_list.h"
#include "gui/pages/frmAbout.h"
#include "gui/pages/frmConfirm.h"
#include "gui/pages/frmCorvane.h"
#include "gui/pages/frmCreate.h"
#include "gui/pages/frmDirectory.h"
#include "gui/pages/frmDoItAlready.h"
#include "gui/pages/frmErrorReporting.h"
#include "gui/pages/frmFilters.h"
#include "gui/pages/frmKeywords.h"
#include "gui/pages/frmKeywordsHowMany.h"
#include "gui/pages/frmLoad.h"
#include "gui/pages/frmLoadCreate.h"
#include "gui/pages/frmMenu.h"
#include "gui/pages/frmWelcome.h"
#include "gui/support/wizard_test_support.h"

namespace tovalin::test {
namespace {

// Every test starts with a site folder holding one page and a project with two keywords.
class KeyboardTest : public WizardTest {
 protected:
  void SetUp() override {
    WizardTest::SetUp();
    // Gives the site folder one page; the Site folder cases point Dir1 at this folder.
    WriteFile(site_.path() + "index.htm", "<p>home</p>");
    MakeProject({.keywords = StringList{"refinance", "rates"}});
  }

  // The key goes where the desktop would send it: to the focused control, or
  // to the window when none has the focus.
  static void Press(QWidget* page, Qt::Key key) {
    // With no focused control, the window itself gets the key.
    QWidget* target = page->focusWidget() ? page->focusWidget() : page;
    QTest::keyClick(target, key);
    // Settle lets any page change the key causes finish before the caller looks at the windows.
    Settle();
  }

 public:
  // Public because the case lambdas reach it through a KeyboardTest pointer, not through the
  // test's own class.
  TempDir site_{"tovalin-site"};
};

// One key press: the page to build, the key, and the window name that must be the only visible
// page afterwards.
struct KeyCase {
  const char* page;
  std::function<WizardPage*(KeyboardTest*)> open;
  Qt::Key key;
  // An empty string means no page at all may remain visible.
  const char* after;  // the one window shown afterwards
};

TEST_F(KeyboardTest, EnterPressesNextAndEscapePressesBack) {
  // Fills both fields, so Next on Create can move on to the folder page.
  const auto create = [](KeyboardTest*) -> WizardPage* {
    auto* page = new frmCreate;
    page->txtProjName->setText("Keys");
    page->txtDomainName->setText("www.example.com");
    return page;
  };
  // Points the folder tree at the temporary site; setPath must succeed, or Next has no folder to
  // take.
  const auto directory = [](KeyboardTest* t) -> WizardPage* {
    auto* page = new frmDirectory;
    EXPECT_TRUE(page->Dir1->setPath(t->site_.path()));
    return page;
  };
  const KeyCase cases[] = {
      {"Welcome", [](KeyboardTest*) -> WizardPage* { return new frmWelcome; }, Qt::Key_Return, "frmMenu"},
      {"Welcome has no Back", [](KeyboardTest*) -> WizardPage* { return new frmWelcome; }, Qt::Key_Escape,
       "frmWelcome"},
      // Without a Next, the first band has the focus and Enter presses it.
      {"Main Menu, its first band", [](KeyboardTest*) -> WizardPage* { return new frmMenu; }, Qt::Key_Enter,
       "frmLoadCreate"},
      {"Load or Create, Back", [](KeyboardTest*) -> WizardPage* { return new frmLoadCreate; }, Qt::Key_Escape,
       "frmMenu"},
      {"Create, Next", create, Qt::Key_Return, "frmDirectory"},
      {"Create, Back", create, Qt::Key_Escape, "frmLoadCreate"},
      {"Load, Next", [](KeyboardTest*) -> WizardPage* { return new frmLoad; }, Qt::Key_Return, "frmDirectory"},
      {"Load, Back", [](KeyboardTest*) -> WizardPage* { return new frmLoad; }, Qt::Key_Escape, "frmLoadCreate"},
      {"Site folder, Next", directory, Qt::Key_Return, "frmKeywords"},
      {"Site folder, Back", directory, Qt::Key_Escape, "frmLoadCreate"},
      // The keyword box has the focus and answers Enter itself while it holds
      // a keyword; empty, it leaves Enter to the page.
      {"Keywords, Enter in the box",
       [](KeyboardTest*) -> WizardPage* {
         // With a keyword typed, the box consumes Enter and the page stays.
         auto* page = new frmKeywords;
         page->Text1->setText("mortgage");
         return page;
       },
       Qt::Key_Return, "frmKeywords"},
      {"Keywords, Enter in the empty box", [](KeyboardTest*) -> WizardPage* { return new frmKeywords; },
       Qt::Key_Return, "frmKeywordsHowMany"},
      {"Keywords, Next",
       [](KeyboardTest*) -> WizardPage* {
         // With the list focused rather than the box, Enter reaches the page and presses Next.
         auto* page = new frmKeywords;
         page->lstKeywords->setFocus();
         return page;
       },
       Qt::Key_Return, "frmKeywordsHowMany"},
      {"Keywords, Back", [](KeyboardTest*) -> WizardPage* { return new frmKeywords; }, Qt::Key_Escape, "frmDirectory"},
      {"Keywords per name, Next", [](KeyboardTest*) -> WizardPage* { return new frmKeywordsHowMany; }, Qt::Key_Enter,
       "frmCorvane"},
      {"Keywords per name, Back", [](KeyboardTest*) -> WizardPage* { return new frmKeywordsHowMany; }, Qt::Key_Escape,
       "frmKeywords"},
      {"Corvane, Next", [](KeyboardTest*) -> WizardPage* { return new frmCorvane; }, Qt::Key_Return, "frmConfirm"},
      {"Corvane, Back", [](KeyboardTest*) -> WizardPage* { return new frmCorvane; }, Qt::Key_Escape,
       "frmKeywordsHowMany"},
      {"Confirm, Expand", [](KeyboardTest*) -> WizardPage* { return new frmConfirm; }, Qt::Key_Return,
       "frmDoItAlready"},
      {"Confirm, Back", [](KeyboardTest*) -> WizardPage* { return new frmConfirm; }, Qt::Key_Escape, "frmCorvane"},
      {"Go Ahead, Back", [](KeyboardTest*) -> WizardPage* { return new frmDoItAlready; }, Qt::Key_Escape, "frmConfirm"},
      // The filter box likewise: Enter adds what was typed, and with the box
      // empty presses Done, which closes the window.
      {"Filters, Enter in the box",
       [](KeyboardTest*) -> WizardPage* {
         // Filters is a side window, so it is opened through ShowWindow and fetched with Loaded()
         // rather than built with new.
         frmFilters::ShowWindow(nullptr);
         frmFilters::Loaded()->Text1->setText("php");
         return frmFilters::Loaded();
       },
       Qt::Key_Return, "frmFilters"},
      {"Filters, Enter in the empty box",
       [](KeyboardTest*) -> WizardPage* {
         // With the box empty, Enter presses Done, so no page may remain visible ("").
         frmFilters::ShowWindow(nullptr);
         return frmFilters::Loaded();
       },
       Qt::Key_Return, ""},
  };
  // Each case runs from a clean state: create mode, its page shown, one key, then every wizard
  // page unloaded.
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.page);
    AppVars.ProjectMode = "create";
    WizardPage* page = c.open(this);
    page->show();
    Settle();
    Press(page, c.key);
    // Collects the names of visible wizard pages, joined by spaces; two visible pages give "a b",
    // which matches no single expected name.
    const QStringList shown = [] {
      QStringList names;
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && qobject_cast<WizardPage*>(w)) names << w->objectName();
      return names;
    }();
    EXPECT_EQ(shown.join(' ').toStdString(), c.after);
    // Hidden pages are unloaded too, so nothing left by one case affects the next.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<WizardPage*>(w)) p->Unload();
    Settle();
  }
  // No case may raise a message box.
  EXPECT_TRUE(ui_.messages.empty());
}

// One window to open and the control expected to hold the focus as soon as it shows.
struct FocusCase {
  const char* window;
  std::function<WizardPage*()> open;
  // The control that has the focus right after the window shows.
  std::function<QWidget*(WizardPage*)> first;
};

// Every page and side window opens with the focus on its first input, inside
// the window; Tab goes round visible controls of the window only.
TEST_F(KeyboardTest, EachWindowOpensOnItsFirstInputAndTabStaysInSight) {
  // A generic lambda that turns any concrete page pointer into a WizardPage*, so each case's
  // opener has the same type.
  const auto page = [](auto* p) -> WizardPage* { return p; };
  const FocusCase cases[] = {
      {"Welcome", [&] { return page(new frmWelcome); }, [](WizardPage* p) -> QWidget* { return p->btnNext; }},
      {"Main Menu", [&] { return page(new frmMenu); },
       [](WizardPage* p) -> QWidget* { return static_cast<frmMenu*>(p)->btnTovalin; }},
      {"Load or Create", [&] { return page(new frmLoadCreate); },
       [](WizardPage* p) -> QWidget* { return static_cast<frmLoadCreate*>(p)->btnCreate; }},
      {"Create", [&] { return page(new frmCreate); },
       [](WizardPage* p) -> QWidget* { return static_cast<frmCreate*>(p)->txtProjName; }},
      {"Load", [&] { return page(new frmLoad); },
       [](WizardPage* p) -> QWidget* { return static_cast<frmLoad*>(p)->lstProjNames; }},
      {"Site folder", [&] { return page(new frmDirectory); },
       [](WizardPage* p) -> QWidget* { return static_cast<frmDirectory*>(p)->Dir1; }},
      {"Keywords", [&] { return page(new frmKeywords); },
       [](WizardPage* p) -> QWidget* { return static_cast<frmKeywords*>(p)->Text1; }},
      {"Keywords per file name", [&] { return page(new frmKeywordsHowMany); },
       [](WizardPage* p) -> QWidget* { return static_cast<frmKeywordsHowMany*>(p)->txtKeywordsPerFilename; }},
      {"Corvane", [&] { return page(new frmCorvane); },
       [](WizardPage* p) -> QWidget* { return static_cast<frmCorvane*>(p)->chkUsingCorvane; }},
      {"Confirm", [&] { return page(new frmConfirm); },
       [](WizardPage* p) -> QWidget* { return static_cast<frmConfirm*>(p)->btnExpand; }},
      {"Go Ahead", [&] { return page(new frmDoItAlready); },
       [](WizardPage* p) -> QWidget* { return static_cast<frmDoItAlready*>(p)->btnDoItAlready; }},
      {"Filters",
       [] {
         // Side windows are opened through ShowWindow(nullptr) and fetched with Loaded(), then
         // cast to the common page type.
         frmFilters::ShowWindow(nullptr);
         return static_cast<WizardPage*>(frmFilters::Loaded());
       },
       [](WizardPage* p) -> QWidget* { return static_cast<frmFilters*>(p)->Text1; }},
      {"About",
       [] {
         frmAbout::ShowWindow(nullptr);
         return static_cast<WizardPage*>(frmAbout::Loaded());
       },
       [](WizardPage* p) -> QWidget* { return static_cast<frmAbout*>(p)->btnDone; }},
      {"Reporting Errors",
       [] {
         frmErrorReporting::ShowWindow(nullptr);
         return static_cast<WizardPage*>(frmErrorReporting::Loaded());
       },
       [](WizardPage* p) -> QWidget* { return static_cast<frmErrorReporting*>(p)->btnDone; }},
  };
  // Every window is shown, its first focus checked, then Tab pressed thirty times, checking each
  // control the focus lands on.
  for (const FocusCase& c : cases) {
    SCOPED_TRACE(c.window);
    AppVars.ProjectMode = "create";
    WizardPage* w = c.open();
    w->show();
    Settle();
    ASSERT_NE(w->focusWidget(), nullptr);
    EXPECT_EQ(w->focusWidget(), c.first(w)) << w->focusWidget()->objectName().toStdString();
    for (int i = 0; i < 30; ++i) {
      QWidget* f = w->focusWidget();
      ASSERT_NE(f, nullptr);
      // The focused control's rectangle in window coordinates: mapTo(w, QPoint()) gives its
      // top-left corner within w.
      const QRect at(f->mapTo(w, QPoint()), f->size());
      EXPECT_TRUE(f->isVisible()) << i << " " << f->objectName().toStdString();
      EXPECT_TRUE(w->rect().contains(at.center())) << i << " " << f->objectName().toStdString();
      // Rejects focus on a control that sits at or beyond AppVars.StdWidth, even if it lies inside
      // the window's rect.
      EXPECT_LT(at.left(), AppVars.StdWidth) << i << " " << f->objectName().toStdString();
      QTest::keyClick(f, Qt::Key_Tab);
    }
    // Unloads the window so the next case starts with no leftover window.
    w->Unload();
    Settle();
  }
}

// Escape shuts an open help panel and keeps what was typed; only a second
// Escape leaves the page.
TEST_F(KeyboardTest, EscapeShutsTheHelpPanelBeforeLeaving) {
  auto* create = Open<frmCreate>();
  Settle();
  QTest::keyClicks(create->focusWidget(), "Typed");
  create->hlpProjName_Click();
  ASSERT_TRUE(create->HelpOpen());
  // The first Escape only shuts the panel; the page and the typed name stay.
  Press(create, Qt::Key_Escape);
  EXPECT_FALSE(create->HelpOpen());
  EXPECT_EQ(Shown<frmCreate>("frmCreate"), create);
  EXPECT_EQ(create->txtProjName->text(), "Typed");
  // With the panel shut, Escape acts as Back and goes to Load or Create.
  Press(create, Qt::Key_Escape);
  EXPECT_NE(Shown<frmLoadCreate>("frmLoadCreate"), nullptr);
}

// Escape closes a side window as its Done does, and leaves the page behind.
TEST_F(KeyboardTest, EscapeClosesASideWindow) {
  auto* page = Open<frmKeywords>();
  const std::pair<SideWindow, const char*> windows[] = {{SideWindow::About, "frmAbout"},
                                                        {SideWindow::ErrorReporting, "frmErrorReporting"},
                                                        {SideWindow::Filters, "frmFilters"}};
  for (const auto& [kind, name] : windows) {
    SCOPED_TRACE(name);
    // Each side window opens with the keyword page as its owner.
    OpenSideWindow(kind, page);
    QWidget* side = Shown<QWidget>(name);
    ASSERT_NE(side, nullptr);
    Press(side, Qt::Key_Escape);
    // Windows(name) is empty, so Escape destroyed the window rather than hiding it.
    EXPECT_TRUE(Windows(name).isEmpty());
    EXPECT_EQ(Shown<frmKeywords>("frmKeywords"), page);
  }
  EXPECT_TRUE(ui_.messages.empty());
}

// The fixed-size pages offer no Maximize.
TEST_F(KeyboardTest, PagesOfferNoMaximize) {
  // Both a menu page and a keyword page keep Minimize and Close but lack Maximize.
  for (WizardPage* w : {static_cast<WizardPage*>(Open<frmMenu>()), static_cast<WizardPage*>(Open<frmKeywords>())}) {
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint) << w->objectName().toStdString();
    EXPECT_TRUE(w->windowFlags() & Qt::WindowMinimizeButtonHint) << w->objectName().toStdString();
    EXPECT_TRUE(w->windowFlags() & Qt::WindowCloseButtonHint) << w->objectName().toStdString();
  }
}

// Enter in the keyword box adds the keyword; the page stays.
TEST_F(KeyboardTest, ATextBoxThatAnswersEnterKeepsIt) {
  auto* page = Open<frmKeywords>();
  page->Text1->setFocus();
  page->Text1->setText("mortgage");
  // Enter is sent to the box itself, which adds the keyword instead of passing Enter to Next.
  QTest::keyClick(page->Text1, Qt::Key_Return);
  Settle();
  EXPECT_EQ(Shown<frmKeywords>("frmKeywords"), page);
  EXPECT_FALSE(page->lstKeywords->findItems("mortgage", Qt::MatchExactly).isEmpty());
}

// Tab reaches every button of a page, and Space or Enter on the focused one
// presses it.
TEST_F(KeyboardTest, TabReachesEveryButtonAndSpacePressesIt) {
  auto* page = Open<frmKeywords>();
  Settle();
  QSet<QWidget*> buttons;
  // Counts as buttons only the focusable PictureBoxes visible on the page and left of StdWidth,
  // the same bound the focus test uses.
  for (PictureBox* b : page->Canvas()->findChildren<PictureBox*>())
    if (b->isVisibleTo(page) && b->x() < AppVars.StdWidth && b->focusPolicy() != Qt::NoFocus) buttons << b;
  // Next, Back and the title help icon must be among them, so the set cannot pass by being empty.
  for (const char* name : {"btnNext", "btnBack", "hlpTitle"})
    EXPECT_TRUE(buttons.contains(page->Canvas()->findChild<PictureBox*>(name))) << name;

  QSet<QWidget*> reached;
  // Starts at Back; forty Tabs record every control the focus visits.
  page->btnBack->setFocus();
  for (int i = 0; i < 40; ++i) {
    reached << page->focusWidget();
    QTest::keyClick(page->focusWidget(), Qt::Key_Tab);
  }
  for (QWidget* b : buttons) EXPECT_TRUE(reached.contains(b)) << b->objectName().toStdString();

  page->hlpTitle->setFocus();
  // Space on the title help icon opens the panel, and Return on it shuts it again.
  QTest::keyClick(page->hlpTitle, Qt::Key_Space);
  EXPECT_TRUE(page->HelpOpen());
  QTest::keyClick(page->hlpTitle, Qt::Key_Return);
  EXPECT_FALSE(page->HelpOpen());

  auto* menu = Open<frmMenu>();
  menu->btnTovalin->setFocus();
  // Space on the Main Menu's first band presses it and opens Load or Create.
  QTest::keyClick(menu->btnTovalin, Qt::Key_Space);
  EXPECT_NE(Shown<frmLoadCreate>("frmLoadCreate"), nullptr);
}

}  // namespace
}  // namespace tovalin::test
