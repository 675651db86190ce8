// Start-up: the splash window, the start values and the first page.
#include <QElapsedTimer>
#include <QTest>

#include "core/base/app_vars.h"
#include "gui/frame/page_frame.h"
#include "gui/pages/frmSplash.h"
#include "gui/support/ui_fixture.h"

namespace tovalin::test {
namespace {

class StartupTest : public UiTest {};

// The start values themselves are the core's (tests/core/project/startup_test.cpp);
// here the splash's load step gives them for its <App>.
TEST_F(StartupTest, SplashLoadStepGivesStartValuesAndDecoration) {
  WritePictures({"bg_splash.jpg"});
  WriteFile(App() + "variables.sav", "|||AppTitle|||Other\r\n");

  QPointer<frmSplash> splash = new frmSplash(App());
  splash->show();

  EXPECT_EQ(splash->objectName(), "frmSplash");
  EXPECT_EQ(splash->size(), QSize(447, 302));
  EXPECT_EQ(splash->windowTitle(), "Tovalin");
  EXPECT_EQ(splash->Label1->text(), "Version 1.0.7B");
  EXPECT_TRUE(splash->Picture->HasPicture());
  EXPECT_TRUE(splash->Picture->PictureFile().endsWith("/imgs/bg_splash.jpg"));
  EXPECT_TRUE(splash->Timer1->isActive());
  EXPECT_EQ(splash->Timer1->interval(), 3000);

  EXPECT_EQ(AppVars.AppPath, App());
  EXPECT_EQ(AppVars.AppTitle, "Tovalin");
  EXPECT_FALSE(frmLists.lstMediaExtensions.empty());
}

TEST_F(StartupTest, SplashOpensWithoutItsPictureAndLogsIt) {
  RemovePictures();
  QPointer<frmSplash> splash = new frmSplash(App());
  splash->show();
  Settle();

  EXPECT_TRUE(splash->isVisible());
  EXPECT_FALSE(splash->Picture->HasPicture());
  EXPECT_EQ(splash->windowTitle(), "Tovalin");
  EXPECT_EQ(splash->Label1->text(), "Version 1.0.7B");
  EXPECT_TRUE(splash->Timer1->isActive());
  ASSERT_EQ(PictureLog().size(), 1);
  EXPECT_TRUE(PictureLog().front().contains("imgs/bg_splash.jpg"));
}

// Only the stored text "1" brings the Welcome page; anything else, a missing
// file included, leads to the Main Menu.
TEST_F(StartupTest, FirstPageFollowsTheStoredShowWelcome) {
  struct Case {
    const char* stored;  // nullptr: no settings file
    const char* firstPage;
  };
  const Case cases[] = {
      {"1", "frmWelcome"}, {"0", "frmMenu"},  {nullptr, "frmMenu"}, {"", "frmMenu"},
      {"2", "frmMenu"},    {"-1", "frmMenu"}, {"True", "frmMenu"},  {" 1", "frmMenu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(no file)");
    RemoveAll(App() + "variables.sav");
    if (c.stored) WriteGlobalSetting("ShowWelcome", c.stored);
    ResetAppVars();

    QPointer<frmSplash> splash = new frmSplash(App());
    splash->show();
    splash->Timer1_Timer();
    Settle();

    EXPECT_TRUE(splash.isNull()) << "the splash closes after its tick";
    QWidget* page = OnlyWindow(c.firstPage);
    ASSERT_NE(page, nullptr);
    const char* other = QByteArray(c.firstPage) == "frmMenu" ? "frmWelcome" : "frmMenu";
    EXPECT_TRUE(Windows(other).isEmpty());
    page->setAttribute(Qt::WA_DeleteOnClose);
    static_cast<WizardPage*>(page)->Unload();
    Settle();
  }
}

// The real timer, through the event loop: one page, then the splash is gone
// and nothing fires again. Its three seconds are cut short here.
TEST_F(StartupTest, SplashTimerFiresOnceThroughTheEventLoop) {
  QPointer<frmSplash> splash = new frmSplash(App());
  splash->show();
  ASSERT_TRUE(splash->Timer1->isActive());
  splash->Timer1->setInterval(20);
  QElapsedTimer clock;
  clock.start();
  while (!splash.isNull() && clock.elapsed() < 10000) QTest::qWait(50);
  ASSERT_TRUE(splash.isNull());
  EXPECT_EQ(Windows("frmMenu").size(), 1);
  QTest::qWait(300);
  EXPECT_EQ(Windows("frmMenu").size(), 1);
  EXPECT_TRUE(Windows("frmWelcome").isEmpty());
}

}  // namespace
}  // namespace tovalin::test
