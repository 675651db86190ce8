// The page frame: standard size, title, pictures, the sliding help panel, the
// close box, and moves between pages.
#include "gui/frame/page_frame.h"

#include <QTest>

#include "core/base/app_vars.h"
#include "gui/pages/frmMenu.h"
#include "gui/pages/frmWelcome.h"
#include "gui/support/ui_fixture.h"

namespace tovalin::test {
namespace {

const QStringList kFramePictures = {"btnClose.jpg",  "btnNext.jpg",   "btnBack.jpg",
                                    "bg_main01.jpg", "bg_help01.jpg", "bg_load.jpg"};

// A page with two help icons, built like every page: frame first.
class TwoTopicPage : public WizardPage {
 public:
  TwoTopicPage(MenuKind kind, const QString& background, bool showNext, bool showBack)
      : WizardPage("frmTwoTopics", kind) {
    SetupPage(background, showNext, showBack);
  }
  void AsSideWindow() { SetCloseBoxAsksExit(false); }
  void hlpFirst_Click() { ShowHelp("First", "About the first thing."); }
  void hlpSecond_Click() { ShowHelp("Second", "About the second thing."); }
};

class PageFrameTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    WritePictures(kFramePictures);
    StartUp();
  }
  TwoTopicPage* NewPage(MenuKind kind = MenuKind::Wizard, const QString& background = "bg_main01.jpg",
                        bool showNext = true, bool showBack = true) {
    auto* page = new TwoTopicPage(kind, background, showNext, showBack);
    page->show();
    return page;
  }
};

void ExpectShut(const WizardPage* page, QPoint home) {
  EXPECT_FALSE(page->HelpOpen());
  EXPECT_EQ(page->pos(), home);
  EXPECT_EQ(page->size(), QSize(600, 435));
}

void ExpectOpen(const WizardPage* page, QPoint home) {
  EXPECT_TRUE(page->HelpOpen());
  EXPECT_EQ(page->pos(), home - QPoint(WizardPage::kHelpShift, 0));
  EXPECT_EQ(page->size(), QSize(760, 435));
}

TEST_F(PageFrameTest, SetupPageAppliesTheFrame) {
  struct Case {
    QString background;
    bool showNext;
    bool showBack;
    QString expectedBackground;
  };
  const Case cases[] = {
      {"bg_load.jpg", true, true, "bg_load.jpg"},
      {"", true, false, "bg_main01.jpg"},
      {"bg_main01.jpg", false, true, "bg_main01.jpg"},
      {"bg_main01.jpg", false, false, "bg_main01.jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.background.toStdString() + (c.showNext ? " next" : "") + (c.showBack ? " back" : ""));
    QPointer<TwoTopicPage> page = NewPage(MenuKind::Wizard, c.background, c.showNext, c.showBack);

    EXPECT_EQ(page->size(), QSize(600, 435));
    EXPECT_EQ(page->minimumSize(), page->maximumSize()) << "fixed size";
    EXPECT_EQ(page->windowTitle(), "Tovalin");
    EXPECT_EQ(page->Canvas()->PictureFile(), ImgPath(c.expectedBackground));
    EXPECT_TRUE(page->Canvas()->HasPicture());
    EXPECT_EQ(page->btnCloseHelp->PictureFile(), ImgPath("btnClose.jpg"));
    EXPECT_EQ(page->btnNext->isVisible(), c.showNext);
    EXPECT_EQ(page->btnBack->isVisible(), c.showBack);
    EXPECT_EQ(page->btnNext->HasPicture(), c.showNext);
    EXPECT_EQ(page->btnBack->HasPicture(), c.showBack);
    EXPECT_EQ(page->bg_help->pos(), QPoint(600, 0));
    EXPECT_TRUE(page->textHBHeading->alignment() & Qt::AlignHCenter);
    EXPECT_FALSE(page->HelpOpen());
    EXPECT_TRUE(page->HelpCloseRequest());
    page->Unload();
    Settle();
  }
  EXPECT_TRUE(PictureLog().isEmpty()) << PictureLog().join("; ").toStdString();
}

TEST_F(PageFrameTest, MissingPicturesAreLoggedAndTheRestOfTheFrameStillApplies) {
  RemovePictures();
  AppVars.ShowWelcome = "1";
  QPointer<TwoTopicPage> page = NewPage(MenuKind::Wizard, "", true, true);

  EXPECT_TRUE(page->isVisible());
  EXPECT_EQ(page->size(), QSize(600, 435));
  EXPECT_EQ(page->windowTitle(), "Tovalin");
  EXPECT_TRUE(page->btnNext->isVisible());
  EXPECT_TRUE(page->btnBack->isVisible());
  EXPECT_EQ(page->bg_help->pos(), QPoint(600, 0));
  EXPECT_TRUE(page->Menu().optShowWelcome->isChecked());
  for (const char* name : {"btnClose.jpg", "btnNext.jpg", "btnBack.jpg", "bg_main01.jpg"}) {
    EXPECT_EQ(PictureLog().filter(QString("imgs/") + name).size(), 1) << name;
  }

  // The panel still slides without its picture.
  const QPoint home = page->pos();
  page->hlpFirst_Click();
  ExpectOpen(page, home);
  EXPECT_EQ(page->textHBHeading->text(), "First");
  EXPECT_EQ(PictureLog().filter("imgs/bg_help01.jpg").size(), 1);
}

TEST_F(PageFrameTest, HelpPanelOpensAndShutsToTheSameGeometry) {
  QPointer<TwoTopicPage> page = NewPage();
  const QPoint home = page->pos();
  ExpectShut(page, home);

  page->hlpFirst_Click();
  ExpectOpen(page, home);
  EXPECT_EQ(page->textHBHeading->text(), "First");
  EXPECT_EQ(page->textHBText->text(), "About the first thing.");
  EXPECT_FALSE(page->HelpCloseRequest());
  EXPECT_EQ(page->bg_help->PictureFile(), ImgPath("bg_help01.jpg"));
  // The panel's controls lie in the widened part only.
  for (QWidget* control :
       std::initializer_list<QWidget*>{page->textHBHeading, page->textHBText, page->btnCloseHelp, page->bg_help}) {
    const QRect onPage(control->mapTo(page->Canvas(), QPoint(0, 0)), control->size());
    EXPECT_GE(onPage.left(), 600) << control->objectName().toStdString();
    EXPECT_LE(onPage.right(), 760) << control->objectName().toStdString();
  }

  // The same topic again shuts it and keeps the topic in the hidden labels.
  page->hlpFirst_Click();
  ExpectShut(page, home);
  EXPECT_EQ(page->textHBHeading->text(), "First");
  EXPECT_TRUE(page->HelpCloseRequest());

  page->hlpFirst_Click();
  ExpectOpen(page, home);
}

TEST_F(PageFrameTest, AnotherTopicChangesTheOpenPanelAndCloseEmptiesIt) {
  QPointer<TwoTopicPage> page = NewPage();
  const QPoint home = page->pos();

  page->hlpFirst_Click();
  page->hlpSecond_Click();
  ExpectOpen(page, home);
  EXPECT_EQ(page->textHBHeading->text(), "Second");
  EXPECT_EQ(page->textHBText->text(), "About the second thing.");

  Click(page->btnCloseHelp);
  ExpectShut(page, home);
  EXPECT_EQ(page->textHBHeading->text(), "");
  EXPECT_EQ(page->textHBText->text(), "");

  // After the close button the next topic opens the panel at once.
  page->hlpSecond_Click();
  ExpectOpen(page, home);
}

TEST_F(PageFrameTest, SlideWithoutAnimationEndsAtTheSameSize) {
  QPointer<TwoTopicPage> page = NewPage();
  const QPoint home = page->pos();
  page->ShowHelp("Still", "text", 0, "bg_help01.jpg");
  ExpectOpen(page, home);
  page->ShowHelp("Still", "text", 0, "");
  ExpectShut(page, home);
}

// Each window keeps its own panel state: a side window's panel opens and
// shuts without disturbing the page's open panel, and the other way round.
TEST_F(PageFrameTest, HelpPanelStateBelongsToEachWindow) {
  QPointer<TwoTopicPage> page = NewPage();
  QPointer<TwoTopicPage> about = NewPage(MenuKind::About, "", false, false);
  // Both stay clear of the screen's edges with their panels open.
  about->move(about->pos() + QPoint(20, 30));
  const QPoint pageHome = page->pos();
  const QPoint aboutHome = about->pos();

  page->hlpFirst_Click();
  ExpectOpen(page, pageHome);

  about->hlpSecond_Click();
  ExpectOpen(about, aboutHome);
  ExpectOpen(page, pageHome);

  about->btnCloseHelp_Click();
  ExpectShut(about, aboutHome);
  ExpectOpen(page, pageHome);

  // Done closes the side window with its panel open; the page is untouched.
  about->hlpSecond_Click();
  about->Unload();
  Settle();
  EXPECT_TRUE(about.isNull());
  ExpectOpen(page, pageHome);
  page->btnCloseHelp_Click();
  ExpectShut(page, pageHome);
}

TEST_F(PageFrameTest, NextWithThePanelOpenShutsItBeforeTheNextPage) {
  QPointer<frmWelcome> welcome = new frmWelcome;
  welcome->show();
  const QPoint home = welcome->pos();
  Click(welcome->hlpWelcome);
  ExpectOpen(welcome, home);
  EXPECT_EQ(welcome->textHBHeading->text(), "Tovalin");

  Click(welcome->btnNext);
  ASSERT_FALSE(welcome.isNull()) << "deleted only once the event loop runs";
  ExpectShut(welcome, home);
  EXPECT_FALSE(welcome->isVisible());
  Settle();
  EXPECT_TRUE(welcome.isNull());
  EXPECT_TRUE(ui_.questions.empty()) << "a page move asks nothing";

  auto* menu = static_cast<WizardPage*>(OnlyWindow("frmMenu"));
  ASSERT_NE(menu, nullptr);
  const QPoint menuHome = menu->pos();
  ExpectShut(menu, menuHome);
  menu->ShowHelp("Tovalin", "Click Tovalin to launch the program and get your site beefed up and optimized!");
  ExpectOpen(menu, menuHome);
}

TEST_F(PageFrameTest, CloseBoxOfAPageAsksTheExitQuestion) {
  QPointer<TwoTopicPage> page = NewPage();

  ui_.answers = {false};
  page->close();
  Settle();
  ASSERT_EQ(ui_.questions.size(), 1u);
  EXPECT_EQ(ui_.questions[0].title, "Exit");
  EXPECT_EQ(ui_.questions[0].text, "Are you sure you want to exit?");
  EXPECT_EQ(ui_.ends, 0);
  ASSERT_FALSE(page.isNull());
  EXPECT_TRUE(page->isVisible());

  ui_.answers = {true};
  page->close();
  EXPECT_EQ(ui_.questions.size(), 2u);
  EXPECT_EQ(ui_.ends, 1);

  // A side window's close box only closes it.
  QPointer<TwoTopicPage> side = NewPage(MenuKind::About, "", false, false);
  side->AsSideWindow();
  side->close();
  Settle();
  EXPECT_TRUE(side.isNull());
  EXPECT_EQ(ui_.questions.size(), 2u);
}

TEST_F(PageFrameTest, ShowWelcomeTickFollowsTheVariableWhenThePageLoads) {
  const std::pair<const char*, bool> cases[] = {{"1", true}, {"0", false}, {"", false}, {"2", false}};
  for (const auto& [value, ticked] : cases) {
    SCOPED_TRACE(value);
    AppVars.ShowWelcome = value;
    QPointer<TwoTopicPage> page = NewPage();
    EXPECT_EQ(page->Menu().optShowWelcome->isChecked(), ticked);
    page->Unload();
    Settle();
  }
}

}  // namespace
}  // namespace tovalin::test
