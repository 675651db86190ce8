// The wizard from the keyboard: Enter presses a page's Next (or the button
// that stands for it) unless a text box answers Enter itself, Escape presses
// Back, Tab reaches every button, and Space or Enter presses the focused one.
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <functional>
#include <string>

#include "core/base/app_vars.h"
#include "gui/pages/folder_list.h"
#include "gui/pages/frmConfirm.h"
#include "gui/pages/frmCorvane.h"
#include "gui/pages/frmCreate.h"
#include "gui/pages/frmDirectory.h"
#include "gui/pages/frmDoItAlready.h"
#include "gui/pages/frmKeywords.h"
#include "gui/pages/frmKeywordsHowMany.h"
#include "gui/pages/frmLoad.h"
#include "gui/pages/frmLoadCreate.h"
#include "gui/pages/frmMenu.h"
#include "gui/pages/frmWelcome.h"
#include "gui/support/wizard_test_support.h"

namespace tovalin::test {
namespace {

class KeyboardTest : public WizardTest {
 protected:
  void SetUp() override {
    WizardTest::SetUp();
    WriteFile(site_.path() + "index.htm", "<p>home</p>");
    MakeProject({.keywords = StringList{"refinance", "rates"}});
  }

  // The key goes where the desktop would send it: to the focused control, or
  // to the window when none has the focus.
  static void Press(QWidget* page, Qt::Key key) {
    QWidget* target = page->focusWidget() ? page->focusWidget() : page;
    QTest::keyClick(target, key);
    Settle();
  }

 public:
  TempDir site_{"tovalin-site"};
};

struct KeyCase {
  const char* page;
  std::function<WizardPage*(KeyboardTest*)> open;
  Qt::Key key;
  const char* after;  // the one window shown afterwards
};

TEST_F(KeyboardTest, EnterPressesNextAndEscapePressesBack) {
  const auto create = [](KeyboardTest*) -> WizardPage* {
    auto* page = new frmCreate;
    page->txtProjName->setText("Keys");
    page->txtDomainName->setText("www.example.com");
    return page;
  };
  const auto directory = [](KeyboardTest* t) -> WizardPage* {
    auto* page = new frmDirectory;
    EXPECT_TRUE(page->Dir1->setPath(t->site_.path()));
    return page;
  };
  const KeyCase cases[] = {
      {"Welcome", [](KeyboardTest*) -> WizardPage* { return new frmWelcome; }, Qt::Key_Return, "frmMenu"},
      {"Welcome has no Back", [](KeyboardTest*) -> WizardPage* { return new frmWelcome; }, Qt::Key_Escape,
       "frmWelcome"},
      {"Main Menu has no Next", [](KeyboardTest*) -> WizardPage* { return new frmMenu; }, Qt::Key_Enter, "frmMenu"},
      {"Load or Create, Back", [](KeyboardTest*) -> WizardPage* { return new frmLoadCreate; }, Qt::Key_Escape,
       "frmMenu"},
      {"Create, Next", create, Qt::Key_Return, "frmDirectory"},
      {"Create, Back", create, Qt::Key_Escape, "frmLoadCreate"},
      {"Load, Next", [](KeyboardTest*) -> WizardPage* { return new frmLoad; }, Qt::Key_Return, "frmDirectory"},
      {"Load, Back", [](KeyboardTest*) -> WizardPage* { return new frmLoad; }, Qt::Key_Escape, "frmLoadCreate"},
      {"Site folder, Next", directory, Qt::Key_Return, "frmKeywords"},
      {"Site folder, Back", directory, Qt::Key_Escape, "frmLoadCreate"},
      // The keyword box has the focus and answers Enter itself.
      {"Keywords, Enter in the box", [](KeyboardTest*) -> WizardPage* { return new frmKeywords; }, Qt::Key_Return,
       "frmKeywords"},
      {"Keywords, Next",
       [](KeyboardTest*) -> WizardPage* {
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
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.page);
    AppVars.ProjectMode = "create";
    WizardPage* page = c.open(this);
    page->show();
    Settle();
    Press(page, c.key);
    const QStringList shown = [] {
      QStringList names;
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && qobject_cast<WizardPage*>(w)) names << w->objectName();
      return names;
    }();
    EXPECT_EQ(shown.join(' ').toStdString(), c.after);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<WizardPage*>(w)) p->Unload();
    Settle();
  }
  EXPECT_TRUE(ui_.messages.empty());
}

// Enter in the keyword box adds the keyword; the page stays.
TEST_F(KeyboardTest, ATextBoxThatAnswersEnterKeepsIt) {
  auto* page = Open<frmKeywords>();
  page->Text1->setFocus();
  page->Text1->setText("mortgage");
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
  for (PictureBox* b : page->Canvas()->findChildren<PictureBox*>())
    if (b->isVisibleTo(page) && b->x() < AppVars.StdWidth && b->focusPolicy() != Qt::NoFocus) buttons << b;
  for (const char* name : {"btnNext", "btnBack", "hlpTitle"})
    EXPECT_TRUE(buttons.contains(page->Canvas()->findChild<PictureBox*>(name))) << name;

  QSet<QWidget*> reached;
  page->btnBack->setFocus();
  for (int i = 0; i < 40; ++i) {
    reached << page->focusWidget();
    QTest::keyClick(page->focusWidget(), Qt::Key_Tab);
  }
  for (QWidget* b : buttons) EXPECT_TRUE(reached.contains(b)) << b->objectName().toStdString();

  page->hlpTitle->setFocus();
  QTest::keyClick(page->hlpTitle, Qt::Key_Space);
  EXPECT_TRUE(page->HelpOpen());
  QTest::keyClick(page->hlpTitle, Qt::Key_Return);
  EXPECT_FALSE(page->HelpOpen());

  auto* menu = Open<frmMenu>();
  menu->btnTovalin->setFocus();
  QTest::keyClick(menu->btnTovalin, Qt::Key_Space);
  EXPECT_NE(Shown<frmLoadCreate>("frmLoadCreate"), nullptr);
}

}  // namespace
}  // namespace tovalin::test
