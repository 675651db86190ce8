// The page frame: standard size, title, pictures, the sliding help panel, the
// close box, and moves between pages.
#include "gui/frame/page_frame.h"

#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QTest>

#include "core/base/app_vars.h"
#include "gui/frame/caption_fit.h"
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
    PutWithRoomOnTheRight(page);
    return page;
  }
  // Clear of the screen's right edge, so that the panel opens without
  // moving the window.
  static void PutWithRoomOnTheRight(QWidget* page) {
    page->move(page->screen()->availableGeometry().topLeft() + QPoint(10, 10));
    Settle();
  }
};

void ExpectShut(const WizardPage* page, QPoint home) {
  EXPECT_FALSE(page->HelpOpen());
  EXPECT_EQ(page->pos(), home);
  EXPECT_EQ(page->size(), QSize(600, 435));
}

// Beside the page, which stays where it stood.
void ExpectOpen(const WizardPage* page, QPoint home) {
  EXPECT_TRUE(page->HelpOpen());
  EXPECT_FALSE(page->HelpOverPage());
  EXPECT_EQ(page->pos(), home);
  EXPECT_EQ(page->size(), QSize(760, 435));
}

// Where the panel's parts lie on the window's surface.
QRect PanelPart(const WizardPage* page, const QWidget* part) {
  return QRect(part->mapTo(page->Canvas(), QPoint(0, 0)), part->size());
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
    const QRect onPage = PanelPart(page, control);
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
  PutWithRoomOnTheRight(welcome);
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

// A screen too narrow for page and panel side by side (as at scale 2): the
// panel lies whole over the page's right part, in front of its controls, and
// the window neither widens nor moves.
TEST_F(PageFrameTest, WithoutRoomBesideThePageThePanelLiesOverIt) {
  // A page as wide as the screen leaves no room beside it.
  AppVars.StdWidth = QGuiApplication::primaryScreen()->availableGeometry().width();
  QPointer<TwoTopicPage> page = NewPage();
  page->move(page->screen()->availableGeometry().topLeft());
  Settle();
  auto* underPanel = new QLineEdit(page->Canvas());
  underPanel->setGeometry(AppVars.StdWidth - 100, 60, 90, 24);
  underPanel->show();
  const QPoint home = page->pos();
  const QSize shut = page->size();

  page->ShowHelpOpen("Project Name", "Please enter a name for the project.");
  ASSERT_TRUE(page->HelpOpen());
  EXPECT_TRUE(page->HelpOverPage());
  EXPECT_EQ(page->pos(), home);
  EXPECT_EQ(page->size(), shut);
  const QRect surface = page->Canvas()->rect();
  for (QWidget* part :
       std::initializer_list<QWidget*>{page->bg_help, page->textHBHeading, page->textHBText, page->btnCloseHelp}) {
    SCOPED_TRACE(part->objectName().toStdString());
    EXPECT_TRUE(part->isVisible());
    const QRect at = PanelPart(page, part);
    EXPECT_TRUE(part == page->bg_help || surface.contains(at)) << "whole on the window";
    EXPECT_LT(at.right(), surface.width());
    EXPECT_GE(at.left(), AppVars.StdWidth - WizardPage::kHelpWidth);
  }
  // In front: what the user sees at the edit's place is the panel.
  const QPoint onEdit = underPanel->geometry().center();
  const auto isPanel = [&](QWidget* w) {
    for (; w; w = w->parentWidget())
      if (IsHelpPanel(w)) return true;
    return false;
  };
  EXPECT_TRUE(isPanel(page->Canvas()->childAt(onEdit)));
  // The page's captions do not fit themselves around the panel.
  EXPECT_FALSE(PageControls(page->Canvas(), AppVars.StdWidth).contains(page->textHBHeading));

  // Escape shuts it; the page is as before and the next topic opens it the
  // same way.
  QTest::keyClick(page, Qt::Key_Escape);
  EXPECT_FALSE(page->HelpOpen());
  EXPECT_EQ(page->pos(), home);
  EXPECT_EQ(page->size(), shut);
  EXPECT_EQ(PanelPart(page, page->bg_help).left(), AppVars.StdWidth);
  EXPECT_EQ(page->Canvas()->childAt(onEdit), underPanel);
  page->hlpFirst_Click();
  EXPECT_TRUE(page->HelpOverPage());
  page->hlpFirst_Click();
  EXPECT_FALSE(page->HelpOpen());
}

// A message quoting a long value without blanks wraps inside the value, and
// a heading too wide for one line takes the lines it needs, the text
// starting below it: nothing is cut at the panel's edges.
TEST_F(PageFrameTest, PanelTextWrapsAnywhereAndHeadingsTakeTheLinesTheyNeed) {
  const QString filter(500, QLatin1Char('x'));
  const QString junkDomain = QString("www.") + QString(66, QLatin1Char('q')) + ".com";
  struct Case {
    const char* what;
    QString heading;
    QString text;
  };
  const Case cases[] = {
      {"a long filter", "Filter Too Long",
       "'" + filter + "' is longer than three characters, so it would never match."},
      {"a junk domain", "Domain Name", junkDomain + " is not a domain name.  Please enter one such as example.com."},
      {"a long path", "Invalid Filename",
       "/home/you/" + QString(120, QLatin1Char('d')) + "/MyKeywords.txt is an invalid file name."},
      {"a two-line heading", "Load Keywords from a File", "Click Load to read keywords from a file."},
      {"another", "Keywords Per Filename", "How many keywords go into each file name."},
      {"a heading without blanks", QString(60, QLatin1Char('H')), "Short."},
      {"plain", "FAQ", "Clicking this option will give you a list of questions."},
  };
  QPointer<TwoTopicPage> page = NewPage();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    page->ShowHelpOpen(c.heading, c.text);
    Settle();
    ASSERT_TRUE(page->HelpOpen());
    QLabel* heading = page->textHBHeading;
    QLabel* text = page->textHBText;
    const QRect panel = PanelPart(page, page->bg_help);
    const QRect headingAt = PanelPart(page, heading);
    EXPECT_TRUE(panel.contains(headingAt));
    const QFontMetrics headingFont(heading->font());
    const int lines = heading->height() / headingFont.lineSpacing();
    EXPECT_GE(lines * heading->width(), headingFont.horizontalAdvance(c.heading)) << "room for the whole heading";
    EXPECT_GE(heading->height(), heading->heightForWidth(heading->width()));

    // The text never widens past the panel: it wraps, and the panel's text
    // area scrolls down to its last line.
    auto* area = page->findChild<QScrollArea*>("helpTextArea");
    ASSERT_NE(area, nullptr);
    EXPECT_LE(text->width(), area->viewport()->width());
    EXPECT_GE(text->height(), text->heightForWidth(text->width()));
    const QFontMetrics textFont(text->font());
    const int textLines = text->height() / textFont.lineSpacing();
    EXPECT_GE(textLines * text->width(), textFont.horizontalAdvance(text->text()));
    const QRect areaAt = PanelPart(page, area);
    EXPECT_GT(areaAt.top(), headingAt.bottom()) << "the text starts below the heading";
    EXPECT_LT(areaAt.bottom(), PanelPart(page, page->btnCloseHelp).top());
    EXPECT_TRUE(panel.contains(areaAt));
  }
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
