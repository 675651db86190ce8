// The Welcome page, the Main Menu and the Load or Create page.
#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include "core/base/app_vars.h"
#include "gui/pages/frmCreate.h"
#include "gui/pages/frmLoad.h"
#include "gui/pages/frmLoadCreate.h"
#include "gui/pages/frmMenu.h"
#include "gui/pages/frmWelcome.h"
#include "gui/support/pages_test_support.h"

namespace tovalin::test {
namespace {

// Adds one helper to the shared page fixture for reading back the global settings file.
class FirstPagesTest : public PagesTest {
 protected:
  // Reads all of variables.sav, so each check below compares the whole file; the expected single
  // ShowWelcome line shows that a click rewrites the setting rather than appending a second line.
  std::string Setting() const { return ReadFile(app() + "variables.sav"); }
};

TEST_F(FirstPagesTest, WelcomeTickSavesTheSettingForTheNextStartOnly) {
  // The start value is written before StartUp so the run reads "1" into AppVars.ShowWelcome; the
  // clicks below change only the file, and that variable is checked again after Next.
  WriteGlobalSetting("ShowWelcome", "1");
  StartUp();
  auto* welcome = Open<frmWelcome>();
  EXPECT_FALSE(welcome->chkHideWelcome->isChecked());
  EXPECT_TRUE(welcome->btnNext->isVisible());
  EXPECT_FALSE(welcome->btnBack->isVisible());

  // Each click saves at once, with no Done or Next needed: three clicks give 0, 1, 0 in turn.
  Click(welcome->chkHideWelcome);
  EXPECT_EQ(Setting(), "|||ShowWelcome|||0\r\n");
  Click(welcome->chkHideWelcome);
  EXPECT_EQ(Setting(), "|||ShowWelcome|||1\r\n");
  Click(welcome->chkHideWelcome);
  EXPECT_EQ(Setting(), "|||ShowWelcome|||0\r\n");
  // The text beside the box is a label of its own.
  Click(welcome->Label3);
  // Clicking the label leaves the box ticked and the saved 0 untouched, so the label is not tied
  // to the box.
  EXPECT_TRUE(welcome->chkHideWelcome->isChecked());
  EXPECT_EQ(Setting(), "|||ShowWelcome|||0\r\n");

  // This run keeps its start value: the Main Menu still shows the tick.
  Click(welcome->btnNext);
  // Next replaces the Welcome page: the Main Menu is shown and no Welcome window is left.
  auto* menu = Shown<frmMenu>("frmMenu");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(OnlyWindow("frmWelcome"), nullptr);
  // Still "1" although the file now holds 0, since the saved value only counts at the next start.
  EXPECT_EQ(AppVars.ShowWelcome, "1");
  EXPECT_TRUE(menu->Menu().optShowWelcome->isChecked());
}

TEST_F(FirstPagesTest, WelcomeHelpAndItsSilentMenu) {
  auto* welcome = Open<frmWelcome>();
  Click(welcome->hlpWelcome);
  EXPECT_TRUE(welcome->HelpOpen());
  EXPECT_EQ(welcome->textHBHeading->text(), "Tovalin");
  EXPECT_TRUE(welcome->textHBText->text().startsWith("Tovalin is dedicated to getting more search engine"));
  EXPECT_TRUE(welcome->textHBText->text().endsWith("(except, of course, your increased page-rank and sales!)"));

  // Exit on this page's File menu asks no question and leaves the page open.
  welcome->Menu().optFile_Exit->trigger();
  EXPECT_TRUE(ui_.questions.empty());
  EXPECT_TRUE(welcome->isVisible());
}

TEST_F(FirstPagesTest, MainMenuPlacesItsBandsAndSwitchesToolsOff) {
  auto* menu = Open<frmMenu>();
  // Three bands of one size, one below the other with room between, all on
  // the page.
  const QRect bands[] = {menu->btnTovalin->geometry(), menu->btnFAQ->geometry(), menu->btnContact->geometry()};
  // The three bands are checked against the first: same size, same left edge, inside their parent.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(menu->btnTovalin->parentWidget()->rect().contains(bands[i])) << i;
    EXPECT_EQ(bands[i].size(), bands[0].size()) << i;
    EXPECT_EQ(bands[i].left(), bands[0].left()) << i;
    if (i > 0) {
      // bottom() is the last row of a band, so bottom()+1 is the row just under it, and GT asks
      // for at least one free row between. Example: a band at top 10 and height 90 has bottom 99,
      // so the next must start at 101 or lower down.
      EXPECT_GT(bands[i].top(), bands[i - 1].bottom() + 1) << i;
    }
  }
  // Integer division: a parent 800 wide needs a band wider than 720.
  EXPECT_GT(bands[0].width(), menu->btnTovalin->parentWidget()->width() * 9 / 10);
  EXPECT_TRUE(menu->btnTovalin->PictureFile().endsWith("imgs/mnuTovalin.jpg"));
  EXPECT_TRUE(menu->imgTitle->PictureFile().endsWith("imgs/title_sm.jpg"));
  EXPECT_TRUE(menu->hlpContact->PictureFile().endsWith("imgs/btnHelp.jpg"));
  EXPECT_FALSE(menu->btnNext->isVisible());
  EXPECT_FALSE(menu->btnBack->isVisible());
  EXPECT_FALSE(menu->Menu().mnuTools->menuAction()->isEnabled());
  EXPECT_EQ(menu->Label5->text(), "Need a hand?  Come talk to me or find out more about the software.");

  // What lies on a band stays inside it, clear of its edge, where the focus
  // ring is drawn (the first band's title picture hid the ring's top), and
  // its parts do not overlap.
  const struct {
    PictureBox* band;
    std::vector<QWidget*> parts;
  } contents[] = {
      {menu->btnTovalin, {menu->imgTitle, menu->Label1, menu->hlpTovalin}},
      {menu->btnFAQ, {menu->Label2, menu->Label3, menu->hlpFAQ}},
      {menu->btnContact, {menu->Label4, menu->Label5, menu->hlpContact}},
  };
  for (const auto& b : contents) {
    // Shrinks the band by 2 on each side, e.g. a band at (0,0) sized 100x50 gives (2,2) sized
    // 96x46, so parts must keep off the edge where the focus ring is drawn.
    const QRect inside = b.band->geometry().adjusted(2, 2, -2, -2);
    for (QWidget* part : b.parts) EXPECT_TRUE(inside.contains(part->geometry())) << part->objectName().toStdString();
    // Only the first two parts of each band are checked for overlap.
    EXPECT_FALSE(b.parts[0]->geometry().intersects(b.parts[1]->geometry())) << b.band->objectName().toStdString();
  }
}

// Each pass opens a fresh Main Menu, opens its first help topic, then clicks one part of the first
// band.
TEST_F(FirstPagesTest, EveryPartOfTheFirstBandOpensLoadOrCreateAndShutsTheHelpFirst) {
  for (int part = 0; part < 3; ++part) {
    SCOPED_TRACE(part);
    // A QPointer is needed because switching pages deletes the menu; it then reads null instead of
    // dangling.
    QPointer<frmMenu> menu = Open<frmMenu>();
    Click(menu->hlpTovalin);
    ASSERT_TRUE(menu->HelpOpen());
    EXPECT_EQ(menu->textHBHeading->text(), "Tovalin");
    QWidget* parts[] = {menu->btnTovalin, menu->imgTitle, menu->Label1};
    Click(parts[part]);
    EXPECT_FALSE(menu->HelpOpen());
    auto* fork = Shown<frmLoadCreate>("frmLoadCreate");
    ASSERT_NE(fork, nullptr);
    EXPECT_TRUE(menu.isNull());
    EXPECT_FALSE(fork->HelpOpen());
    // The Load or Create page is unloaded and events settled so the next pass starts with no page
    // left over.
    fork->Unload();
    Settle();
  }
}

// Clicking the FAQ and Support bands or their labels only records a site path in helpPages; no
// page changes.
TEST_F(FirstPagesTest, FaqAndSupportOpenTheProductSiteAndLeaveTheMenuAsItIs) {
  auto* menu = Open<frmMenu>();
  Click(menu->hlpFAQ);
  ASSERT_TRUE(menu->HelpOpen());
  EXPECT_EQ(menu->textHBHeading->text(), "FAQ");

  for (QWidget* w : std::initializer_list<QWidget*>{menu->btnFAQ, menu->Label2, menu->Label3}) Click(w);
  for (QWidget* w : std::initializer_list<QWidget*>{menu->btnContact, menu->Label4, menu->Label5}) Click(w);
  // Three parts per band, in click order: three "/help", then three "/contact".
  EXPECT_EQ(helpPages, (std::vector<std::string>{"/help", "/help", "/help", "/contact", "/contact", "/contact"}));
  EXPECT_EQ(Shown<frmMenu>("frmMenu"), menu);
  // The help panel opened before the clicks stays open with its FAQ heading.
  EXPECT_TRUE(menu->HelpOpen());
  EXPECT_EQ(menu->textHBHeading->text(), "FAQ");

  Click(menu->hlpContact);
  EXPECT_EQ(menu->textHBHeading->text(), "Support / Contact");
  EXPECT_EQ(menu->textHBText->text(), "This is here in case you need help or need to contact the maker of Tovalin.");
}

TEST_F(FirstPagesTest, LoadOrCreatePlacesItsOptionsAndGoesBackToTheMenu) {
  auto* fork = Open<frmLoadCreate>();
  // The two options side by side on the page, Create on the left.
  const QRect create = fork->btnCreate->geometry(), load = fork->btnLoad->geometry();
  EXPECT_TRUE(fork->btnCreate->parentWidget()->rect().contains(create));
  EXPECT_TRUE(fork->btnLoad->parentWidget()->rect().contains(load));
  EXPECT_EQ(create.top(), load.top());
  // Create's right edge lies left of Load's left edge, so the two sit side by side with Create
  // first.
  EXPECT_LT(create.right(), load.left());
  EXPECT_TRUE(fork->btnCreate->PictureFile().endsWith("imgs/optCreate.jpg"));
  EXPECT_TRUE(fork->btnLoad->PictureFile().endsWith("imgs/optLoad.jpg"));
  EXPECT_TRUE(fork->Canvas()->PictureFile().endsWith("imgs/bg_load.jpg"));
  EXPECT_TRUE(fork->btnBack->isVisible());
  EXPECT_FALSE(fork->btnNext->isVisible());
  EXPECT_FALSE(fork->Menu().mnuTools->menuAction()->isEnabled());

  Click(fork->hlpCreate);
  EXPECT_EQ(fork->textHBHeading->text(), "Create Project");
  Click(fork->hlpLoad);
  EXPECT_EQ(fork->textHBHeading->text(), "Load a Project");
  EXPECT_EQ(fork->textHBText->text(), "Load an expansion project you have previously created.");

  // Back returns to the Main Menu and the Load or Create window is gone.
  Click(fork->btnBack);
  ASSERT_NE(Shown<frmMenu>("frmMenu"), nullptr);
  EXPECT_EQ(OnlyWindow("frmLoadCreate"), nullptr);
}

TEST_F(FirstPagesTest, CreateChoiceOpensTheCreatePageFromPictureAndLabels) {
  for (int part = 0; part < 3; ++part) {
    SCOPED_TRACE(part);
    auto* fork = Open<frmLoadCreate>();
    // The picture and both labels are tried in turn, each on a new Load or Create page.
    QWidget* parts[] = {fork->btnCreate, fork->lblCreate1, fork->lblCreate2};
    Click(parts[part]);
    auto* create = Shown<frmCreate>("frmCreate");
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(OnlyWindow("frmLoadCreate"), nullptr);
    create->Unload();
    Settle();
  }
}

// The Load picture and its second label look for <App>/0001/, the first
// label for <App>/0001_store/.
TEST_F(FirstPagesTest, LoadChoiceNeedsTheFirstProject) {
  struct Case {
    std::vector<std::string> folders;
    // pictureOpens covers the picture and the second label (parts 0 and 2); firstLabelOpens covers
    // only the first label (part 1).
    bool pictureOpens, firstLabelOpens;
  };
  const Case cases[] = {
      {{}, false, false},
      {{"0001"}, true, false},
      {{"0001_store"}, false, true},
      {{"0001", "0001_store"}, true, true},
      {{"0002", "0002_store"}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.folders));
    // Project folders are removed before each case so folders from an earlier case cannot make a
    // later one open.
    RemoveProjects(app());
    for (const auto& f : c.folders) MakeFolders(app() + f);
    // When the store folder exists it is given name and domain files.
    if (PathExists(app() + "0001_store")) {
      WriteFile(app() + "0001_store/0001.name", "First[]\r\n");
      WriteFile(app() + "0001_store/0001.dom", "first.example[]\r\n");
    }
    for (int part = 0; part < 3; ++part) {
      ui_.messages.clear();
      auto* fork = Open<frmLoadCreate>();
      QWidget* parts[] = {fork->btnLoad, fork->lblLoad1, fork->lblLoad2};
      // Traced for {"0001_store"}: part 1 opens the Load page, parts 0 and 2 are refused.
      const bool opens = part == 1 ? c.firstLabelOpens : c.pictureOpens;
      Click(parts[part]);
      if (opens) {
        auto* load = Shown<frmLoad>("frmLoad");
        ASSERT_NE(load, nullptr) << part;
        EXPECT_TRUE(ui_.messages.empty());
        load->Unload();
      } else {
        // A refusal keeps the same Load or Create window and shows exactly one message.
        EXPECT_EQ(Shown<frmLoadCreate>("frmLoadCreate"), fork) << part;
        ASSERT_EQ(ui_.messages.size(), 1u);
        EXPECT_EQ(ui_.messages[0].title, "Tovalin");
        EXPECT_EQ(ui_.messages[0].text, "You cannot load a project until you have first created one.");
        fork->Unload();
      }
      // Settle lets the unloaded page go before the next part is tried.
      Settle();
    }
  }
}

}  // namespace
}  // namespace tovalin::test
