// The report and help windows: the browser adapter's events, the toolbar and
// Navigation menu, the layout rules, and what closing each window does.

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QSet>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "core/base/app_vars.h"
#include "gui/browser/frmHelp.h"
#include "gui/browser/frmReport.h"
#include "gui/run/run_page_fixture.h"

namespace tovalin::test {
namespace {

class BrowserTest : public ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    AppVars.AppTitle = "Tovalin";
    WriteFile(Store() + "report.html",
              "<html><head><title>Summary Report</title></head><body>"
              "<a id='m' href='report_media.html'>media</a></body></html>\r\n");
    WriteFile(Store() + "report_media.html", "<html><head><title>Media Report</title></head><body>m</body></html>\r\n");
  }

  // Waits until the browser has loaded a page with this title.
  static bool Loaded(BrowserWindow* w, const QString& title) {
    return WaitUntil([&] { return w->FinalReportBrowser->Title() == title; });
  }

  static QUrl FileUrl(const std::string& path) { return QUrl::fromLocalFile(QString::fromStdString(path)); }
};

TEST_F(BrowserTest, ReportWindowOpensTheSummaryAndFollowsItsEvents) {
  auto* w = new frmReport();
  EXPECT_EQ(w->windowTitle(), "Tovalin");
  w->show();

  // The address box holds the address before the page has come.
  QStringList seen;
  QObject::connect(w->FinalReportBrowser, &WebBrowser::BeforeNavigate2, w,
                   [&](const QString&) { seen << w->txtAddress->text() + "|" + w->FinalReportBrowser->Title(); });

  ASSERT_TRUE(Loaded(w, "Summary Report"));
  EXPECT_EQ(w->FinalReportBrowser->Url(), FileUrl(Store() + "report.html"));
  EXPECT_EQ(w->txtAddress->text().toStdString(), Store() + "report.html");
  EXPECT_EQ(w->windowTitle(), "Summary Report");

  w->FinalReportBrowser->Navigate(QString::fromStdString(Store() + "report_media.html"));
  ASSERT_TRUE(Loaded(w, "Media Report"));
  EXPECT_EQ(w->windowTitle(), "Media Report");
  // The first entry is the summary's own navigation, started by the load step.
  ASSERT_EQ(seen.size(), 2);
  EXPECT_TRUE(seen[0].startsWith(QString::fromStdString(Store() + "report.html|")));
  EXPECT_EQ(seen[1].toStdString(), Store() + "report_media.html|Summary Report");

  // Status text: two spaces in front, also of an empty text.
  emit w->FinalReportBrowser->View()->page()->linkHovered("file:///x/y.html");
  EXPECT_EQ(w->lblStatusBar->text(), "  file:///x/y.html");
  emit w->FinalReportBrowser->View()->page()->linkHovered(QString());
  EXPECT_EQ(w->lblStatusBar->text(), "  ");
}

TEST_F(BrowserTest, ToolbarAndMenuMoveThroughTheHistory) {
  auto* w = new frmReport();
  w->show();
  ASSERT_TRUE(Loaded(w, "Summary Report"));

  // Nothing earlier or later: nothing happens.
  w->ToolbarButton("Back")->trigger();
  w->mnu_Back->trigger();
  w->ToolbarButton("Forward")->trigger();
  WaitUntil([] { return false; }, 200);
  EXPECT_EQ(w->FinalReportBrowser->Title(), "Summary Report");

  w->FinalReportBrowser->Navigate(QString::fromStdString(Store() + "report_media.html"));
  ASSERT_TRUE(Loaded(w, "Media Report"));

  w->ToolbarButton("Back")->trigger();
  ASSERT_TRUE(Loaded(w, "Summary Report"));
  EXPECT_EQ(w->txtAddress->text().toStdString(), Store() + "report.html");
  w->ToolbarButton("Forward")->trigger();
  ASSERT_TRUE(Loaded(w, "Media Report"));
  w->mnu_Back->trigger();
  ASSERT_TRUE(Loaded(w, "Summary Report"));
  w->menu_forward->trigger();
  ASSERT_TRUE(Loaded(w, "Media Report"));

  // The keys compare case-sensitively; other keys do nothing.
  w->Toolbar1_ButtonClick("back");
  w->Toolbar1_ButtonClick("Home");
  WaitUntil([] { return false; }, 200);
  EXPECT_EQ(w->FinalReportBrowser->Title(), "Media Report");

  // Refresh starts a navigation of its own; Stop is harmless.
  w->txtAddress->setText("typed by the user");
  w->Menu_Refresh->trigger();
  ASSERT_TRUE(WaitUntil([&] { return w->txtAddress->text() != "typed by the user"; }));
  EXPECT_EQ(w->txtAddress->text().toStdString(), Store() + "report_media.html");
  w->menu_Stop->trigger();

  // Both report commands go back to the summary of the current project.
  for (QAction* command : {w->ReturnIndex, w->V_Report}) {
    w->FinalReportBrowser->Navigate(QString::fromStdString(Store() + "report_media.html"));
    ASSERT_TRUE(Loaded(w, "Media Report"));
    command->trigger();
    ASSERT_TRUE(Loaded(w, "Summary Report")) << command->objectName().toStdString();
  }
}

TEST_F(BrowserTest, MenuBarsAndToolbarOfBothWindows) {
  auto* report = new frmReport();
  auto* help = new frmHelp();
  auto titles = [](QMenuBar* bar) {
    QStringList t;
    for (QAction* a : bar->actions()) t << a->text();
    return t.join('|').remove('&');
  };
  EXPECT_EQ(titles(report->menuBar()), "Close Report|Navigation|View Report");
  EXPECT_EQ(titles(help->menuBar()), "Close Browser|Navigation");
  auto items = [](QMenu* menu) {
    QStringList t;
    for (QAction* a : menu->actions()) t << a->text();
    return t.join('|').remove('&');
  };
  EXPECT_EQ(items(report->SiteNav), "Return To Report|Back|Forward|Refresh|Stop");
  EXPECT_EQ(items(help->SiteNav), "Back|Forward|Refresh|Stop");
  EXPECT_EQ(help->ReturnIndex, nullptr);
  EXPECT_EQ(help->V_Report, nullptr);

  ASSERT_EQ(report->Toolbar1->actions().size(), 2);
  EXPECT_EQ(report->ToolbarButton("Back")->text(), "Back");
  EXPECT_EQ(report->ToolbarButton("Back")->toolTip(), "Go back one page");
  EXPECT_EQ(report->ToolbarButton("Forward")->toolTip(), "Go forward one page");
  EXPECT_EQ(report->lblAddress->text(), "Address");
}

// Each menu title and item has an access key; Alt with a title's letter opens
// its menu (or runs its command) and types nothing into the address box, which
// does not have the focus when the window opens.
TEST_F(BrowserTest, MenusHaveAccessKeysAndThePageHasTheFocus) {
  AppVars.AskBeforeExit = true;
  ui_.answer = false;
  auto* report = new frmReport();
  report->show();
  ASSERT_TRUE(Loaded(report, "Summary Report"));
  frmHelp* help = frmHelp::ShowWindow();
  for (BrowserWindow* w : {static_cast<BrowserWindow*>(report), static_cast<BrowserWindow*>(help)}) {
    SCOPED_TRACE(w->objectName().toStdString());
    QSet<QChar> keys;
    for (QAction* a : w->menuBar()->actions()) {
      const qsizetype amp = a->text().indexOf('&');
      ASSERT_GE(amp, 0) << a->text().toStdString();
      EXPECT_FALSE(keys.contains(a->text().at(amp + 1).toLower())) << a->text().toStdString();
      keys << a->text().at(amp + 1).toLower();
    }
    for (QAction* a : w->SiteNav->actions()) EXPECT_TRUE(a->text().contains('&')) << a->text().toStdString();
    Settle();
    EXPECT_NE(w->focusWidget(), w->txtAddress);
    EXPECT_TRUE(w->FinalReportBrowser->isAncestorOf(w->focusWidget()) || w->focusWidget() == w->FinalReportBrowser);
  }
  // Alt+N and Alt+V typed into the address box change nothing there.
  report->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(report));
  report->txtAddress->setFocus();
  const QString address = report->txtAddress->text();
  int views = 0;
  QObject::connect(report->V_Report, &QAction::triggered, [&] { ++views; });
  for (Qt::Key key : {Qt::Key_V, Qt::Key_N}) {
    QTest::keyClick(report->txtAddress, key, Qt::AltModifier);
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    Settle();
    EXPECT_EQ(report->txtAddress->text().toStdString(), address.toStdString());
  }
  EXPECT_EQ(views, 1);
  help->close();
}

TEST_F(BrowserTest, ClosingTheReportWindowAsksToExit) {
  auto* w = new frmReport();
  w->show();
  ASSERT_TRUE(Loaded(w, "Summary Report"));
  w->FinalReportBrowser->Navigate(QString::fromStdString(Store() + "report_media.html"));
  ASSERT_TRUE(Loaded(w, "Media Report"));

  // No, by the close box and by "Close Report": the window stays on its page.
  ui_.answers = {false, false};
  EXPECT_FALSE(w->close());
  w->Close_Report->trigger();
  Settle();
  ASSERT_EQ(ui_.questions.size(), 2u);
  for (const auto& q : ui_.questions) {
    EXPECT_EQ(q.title, "Exit");
    EXPECT_EQ(q.text, "Are you sure you want to exit?");
  }
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->FinalReportBrowser->Title(), "Media Report");
  EXPECT_EQ(ui_.ends, 0);

  // Yes ends the program, by either way.
  ui_.answers = {true, true};
  w->close();
  EXPECT_EQ(ui_.ends, 1);
  w->Close_Report->trigger();
  EXPECT_EQ(ui_.ends, 2);
}

TEST_F(BrowserTest, HelpWindowOpensTheLocalProductSiteAndIsReused) {
  WriteFile(App() + "help/help/index.html", "<html><head><title>Help Page</title></head></html>");
  WriteFile(App() + "help/contact/index.html", "<html><head><title>Contact Page</title></head></html>");

  EXPECT_EQ(ProductPageAddress("/help"), FileUrl(App() + "help/help/index.html").toString());

  frmHelp* w = frmHelp::OpenPage("/contact");
  ASSERT_TRUE(Loaded(w, "Contact Page"));
  EXPECT_EQ(frmHelp::OpenPage("/help"), w);
  ASSERT_TRUE(Loaded(w, "Help Page"));
  EXPECT_EQ(Windows("frmHelp").size(), 1);

  // Closing asks nothing and discards the window; the next request opens a
  // fresh one, with the caption back to the title.
  w->Close_Report->trigger();
  Settle();
  EXPECT_TRUE(ui_.questions.empty());
  EXPECT_EQ(frmHelp::Current(), nullptr);
  EXPECT_TRUE(Windows("frmHelp").isEmpty());
  frmHelp* again = frmHelp::ShowWindow();
  EXPECT_EQ(again->windowTitle(), "Tovalin");
}

TEST_F(BrowserTest, ProductSiteAddressIsASetting) {
  EXPECT_EQ(ProductSiteAddress(), FileUrl(App() + "help").toString());
  WriteGlobalSetting("ProductSite", "https://www.tovalin.example/");
  EXPECT_EQ(ProductSiteAddress(), "https://www.tovalin.example/");
  EXPECT_EQ(ProductPageAddress("/contact"), "https://www.tovalin.example/contact");
}

// The shipped help site opens without a network: its two pages exist and the
// contact page gives the support address.
TEST_F(BrowserTest, ShippedHelpSiteIsComplete) {
  for (const char* page : {"help/help/index.html", "help/contact/index.html"})
    EXPECT_TRUE(PathExists(App() + page)) << page;
  EXPECT_NE(ReadFile(App() + "help/contact/index.html").find(kSupportEmail), std::string::npos);
}

// Both windows are maximized on the screen's free area, and the status line
// ends at the bottom of the window's inside: no band below it. The caption
// "Address" keeps the program's font.
TEST_F(BrowserTest, WindowsCoverTheFreeScreenAreaWithoutABand) {
  auto* report = new frmReport();
  report->show();
  frmHelp* help = frmHelp::ShowWindow();
  for (BrowserWindow* w : {static_cast<BrowserWindow*>(report), static_cast<BrowserWindow*>(help)}) {
    SCOPED_TRACE(w->objectName().toStdString());
    ASSERT_TRUE(WaitUntil([w] { return w->isMaximized() && w->isVisible(); }));
    Settle();
    const QRect area = w->screen()->availableGeometry();
    EXPECT_TRUE(area.contains(w->frameGeometry())) << w->frameGeometry().x() << "," << w->frameGeometry().y();
    const QRect status = w->lblStatusBar->geometry();
    EXPECT_NEAR(status.bottom() + 1, w->centralWidget()->height(), 1);
    EXPECT_NEAR(w->FinalReportBrowser->geometry().bottom() + 1, status.top(), 1);
    EXPECT_EQ(w->lblAddress->font(), QApplication::font());
    EXPECT_LE(w->lblAddress->sizeHint().width(), w->lblAddress->width());
    EXPECT_LT(w->lblAddress->geometry().right(), w->txtAddress->geometry().left());
  }
  help->close();
}

struct LayoutCase {
  const char* name;
  int w, h;  // outer size, twips
  int addressWidth, browserWidth, browserHeight, statusWidth, statusTop;
};

TEST_F(BrowserTest, LayoutFollowsTheWindowSize) {
  auto* w = new frmReport();
  // Start from a known layout.
  w->ApplyLayout(12000, 9000);
  const int P = kTwipsPerPixel;
  // The caption's box is 615 twips, or wider where the font needs it; the
  // address box starts after it.
  const int label = w->Geometry(w->lblAddress).width;
  ASSERT_GE(label, 615);
  const LayoutCase cases[] = {
      // name, W, H, address, browser w, browser h, status w, status top
      {"normal", 15000, 10000, 15000 - label - 370, 15000 - 370, 10000 - 255 - 117 * P, 15000,
       945 + 10000 - 255 - 117 * P},
      // Exactly 370 and 1500 do not pass: nothing changes.
      {"at the limits", 370, 1500, 15000 - label - 370, 15000 - 370, 10000 - 255 - 117 * P, 15000,
       945 + 10000 - 255 - 117 * P},
      // Too low for the status line and 117 pixels: widths follow, heights stay.
      // The layout ends there, so the status line keeps its width too.
      {"too low", 9000, 2000, 9000 - label - 370, 9000 - 370, 10000 - 255 - 117 * P, 15000,
       945 + 10000 - 255 - 117 * P},
      // Too narrow for the address box: the layout ends at once.
      {"too narrow", 900, 8000, 9000 - label - 370, 9000 - 370, 10000 - 255 - 117 * P, 15000,
       945 + 10000 - 255 - 117 * P},
      // Enlarged again: laid out anew.
      {"enlarged", 12000, 9000, 12000 - label - 370, 12000 - 370, 9000 - 255 - 117 * P, 12000,
       945 + 9000 - 255 - 117 * P},
  };
  w->ApplyLayout(15000, 10000);
  for (const LayoutCase& c : cases) {
    w->ApplyLayout(c.w, c.h);
    EXPECT_EQ(w->Geometry(w->txtAddress).width, c.addressWidth) << c.name;
    EXPECT_EQ(w->Geometry(w->FinalReportBrowser).width, c.browserWidth) << c.name;
    EXPECT_EQ(w->Geometry(w->FinalReportBrowser).height, c.browserHeight) << c.name;
    EXPECT_EQ(w->Geometry(w->lblStatusBar).width, c.statusWidth) << c.name;
    EXPECT_EQ(w->Geometry(w->lblStatusBar).top, c.statusTop) << c.name;
    // Lefts and tops of the upper controls never move.
    EXPECT_EQ(w->Geometry(w->txtAddress).left, 720 + label - 615) << c.name;
    EXPECT_EQ(w->Geometry(w->FinalReportBrowser).top, 945) << c.name;
  }
  // The pixels follow the twips.
  EXPECT_EQ(w->FinalReportBrowser->geometry(), QRect(8, 63, (12000 - 370) / P, (9000 - 255 - 117 * P) / P));
}

}  // namespace
}  // namespace tovalin::test
