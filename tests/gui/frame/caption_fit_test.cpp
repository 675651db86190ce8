// Every page and window, with a stored project whose values are long: each
// caption fits its box at the font in use, values too long for their box are
// shortened with the whole value as tool tip, and no two controls overlap.
// CTest runs this with the installed fonts and with Liberation Sans hidden,
// so that DejaVu Sans stands in (TOVALIN_TEST_FONT names the face the run
// must get), each at scale 1 and 1.5.
#include "gui/frame/caption_fit.h"

#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QtMath>
#include <functional>
#include <string>

#include "core/base/app_vars.h"
#include "gui/browser/frmHelp.h"
#include "gui/browser/frmReport.h"
#include "gui/frame/page_controls.h"
#include "gui/frame/picture_box.h"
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
#include "gui/run/frmGeneratingReport.h"
#include "gui/run/frmProcess.h"
#include "gui/run/run_page_fixture.h"
#include "gui/support/wizard_test_support.h"

namespace tovalin::test {
namespace {

QString Name(const QWidget* w) {
  const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
  if (const auto* label = qobject_cast<const QLabel*>(w)) return name + " \"" + label->text().left(40) + "\"";
  return name;
}

// Each control's text fits, shortened values carry their whole text as tool
// tip, and no two controls share a pixel.
void ExpectTidy(QWidget* window, QWidget* surface, int width) {
  SCOPED_TRACE(window->objectName().toStdString());
  // To look at the pages: TOVALIN_SCREENSHOT_DIR=folder.
  if (const QString dir = qEnvironmentVariable("TOVALIN_SCREENSHOT_DIR"); !dir.isEmpty())
    window->grab().save(dir + "/fit-" + window->objectName() + ".png");
  const QList<QWidget*> controls = PageControls(surface, width);
  ASSERT_FALSE(controls.isEmpty());
  for (QWidget* c : controls) {
    EXPECT_TRUE(TextFits(c)) << Name(c).toStdString() << " in " << c->width() << "x" << c->height();
    if (const auto* label = qobject_cast<const QLabel*>(c); label && IsValueLabel(label)) {
      c->grab();  // the tool tip follows what was last painted
      const bool shortened = ShownText(label) != label->text();
      EXPECT_EQ(label->toolTip().toStdString(), shortened ? label->text().toStdString() : std::string())
          << Name(c).toStdString();
    }
  }
  // A caption that starts on a band (a backdrop picture) stays on it.
  for (QWidget* band : surface->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!IsBackdrop(band) || !band->isVisibleTo(window)) continue;
    const QRect on = ContentRect(band, surface);
    for (QWidget* c : controls) {
      const QRect text = ContentRect(c, surface);
      if (!qobject_cast<QLabel*>(c) || !on.contains(text.topLeft())) continue;
      EXPECT_TRUE(on.contains(text.center())) << Name(c).toStdString() << " leaves " << Name(band).toStdString();
    }
  }
  for (int i = 0; i < controls.size(); ++i)
    for (int j = i + 1; j < controls.size(); ++j) {
      const QRect a = ContentRect(controls[i], surface);
      const QRect b = ContentRect(controls[j], surface);
      EXPECT_FALSE(a.intersects(b)) << Name(controls[i]).toStdString() << " and " << Name(controls[j]).toStdString();
    }
}

class CaptionFitTest : public WizardTest {
 protected:
  void SetUp() override {
    WizardTest::SetUp();
    // A site folder whose path is 200 characters long.
    std::string site = site_.path();
    while (site.size() < 190) site += "a-rather-long-folder-name/";
    site = site.substr(0, 199) + "/";
    WriteFile(site + "index.htm", "<a href=\"b.htm\">b</a>");
    MakeProject({.name = "Project with a name of sixty characters, to see it fit " + std::string(5, 'x'),
                 .domain = "www.example.com",
                 .siteFolder = site,
                 .keywords = StringList{"refinance", "mortgage rates today", "home loan"}});
    AppVars.ProjectName = "Project with a name of sixty characters, to see it fit xxxxx";
    ASSERT_EQ(AppVars.ProjectName.size(), 60u);
    AppVars.SiteDir = site;
    ASSERT_EQ(AppVars.SiteDir.size(), 200u);
    AppVars.TotalKeywords = 12345;
  }
  void TearDown() override {
    SetRunPageHooks({});
    WizardTest::TearDown();
  }

  TempDir site_{"tovalin-site"};
};

// The lists keep all four lines of their frames, also at 1.5, where their
// insides are rounded outwards to whole screen pixels: on each edge some
// screen line along the list is drawn darker than the list's base.
TEST_F(CaptionFitTest, ListFramesAreWholeOnEveryEdge) {
  auto* page = Open<frmKeywords>();
  Settle();
  auto* list = page->findChild<QListWidget*>("lstKeywords");
  ASSERT_NE(list, nullptr);
  const qreal ratio = page->devicePixelRatioF();
  const QImage shot = page->grab().toImage();
  const QRect at(list->mapTo(page, QPoint(0, 0)), list->size());
  const QRect px(QPoint(qFloor(at.left() * ratio), qFloor(at.top() * ratio)),
                 QPoint(qCeil((at.right() + 1) * ratio) - 1, qCeil((at.bottom() + 1) * ratio) - 1));
  const int base = qGray(list->palette().color(QPalette::Base).rgb());
  // Whether the screen line from a to b (inclusive) is mostly frame.
  const auto framed = [&](QPoint a, QPoint b) {
    const QPoint step((b.x() > a.x()) - (b.x() < a.x()), (b.y() > a.y()) - (b.y() < a.y()));
    int dark = 0, all = 0;
    for (QPoint p = a; p != b + step; p += step, ++all)
      if (qGray(shot.pixel(p)) < base - 40) ++dark;
    return dark * 10 >= all * 8;
  };
  const int inset = qCeil(ratio) + 1;  // the frame lies within its edge's first pixels
  struct Edge {
    const char* name;
    std::function<bool(int)> line;  // the i-th screen line from the edge inwards
  };
  const Edge edges[] = {
      {"top",
       [&](int i) {
         return framed({px.left() + inset, px.top() + i}, {px.right() - inset, px.top() + i});
       }},
      {"bottom",
       [&](int i) {
         return framed({px.left() + inset, px.bottom() - i}, {px.right() - inset, px.bottom() - i});
       }},
      {"left",
       [&](int i) {
         return framed({px.left() + i, px.top() + inset}, {px.left() + i, px.bottom() - inset});
       }},
      {"right",
       [&](int i) {
         return framed({px.right() - i, px.top() + inset}, {px.right() - i, px.bottom() - inset});
       }},
  };
  for (const Edge& edge : edges) {
    bool found = false;
    for (int i = 0; i <= inset && !found; ++i) found = edge.line(i);
    EXPECT_TRUE(found) << edge.name << " at scale " << ratio;
  }
}

// A picture drawn at a scale other than 1 (a button's caption is part of its
// picture) is smoothed, not stretched pixel by pixel into jagged steps: its
// black and white stripes meet in shades of grey.
TEST_F(CaptionFitTest, PicturesAreScaledSmoothly) {
  QImage stripes(40, 20, QImage::Format_RGB32);
  for (int x = 0; x < stripes.width(); ++x)
    for (int y = 0; y < stripes.height(); ++y) stripes.setPixel(x, y, x % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
  const QString file = QString::fromStdString(App()) + "imgs/stripes.png";
  ASSERT_TRUE(stripes.save(file));
  PictureBox box;
  ASSERT_TRUE(box.LoadPicture(file));
  box.show();
  const QImage shot = box.grab().toImage();
  int grey = 0;
  for (int x = 0; x < shot.width(); ++x)
    if (const int g = qGray(shot.pixel(x, shot.height() / 2)); g > 40 && g < 215) ++grey;
  if (box.devicePixelRatioF() == 1.0)
    EXPECT_EQ(grey, 0) << "drawn as it is";
  else
    EXPECT_GT(grey, shot.width() / 4) << "at scale " << box.devicePixelRatioF();
}

// Every face the pages ask for, plain and bold, resolves to the one this run
// is about, whatever else the machine has installed.
TEST_F(CaptionFitTest, TheFontAskedForIsTheOneInUse) {
  const QString wanted = qEnvironmentVariable("TOVALIN_TEST_FONT", QStringLiteral("Liberation Sans"));
  auto* page = Open<frmConfirm>();
  EXPECT_EQ(QFontInfo(page->Label2->font()).family(), wanted);
  EXPECT_EQ(QFontInfo(page->lblProjName->font()).family(), wanted);
  for (const char* family : {"MS Sans Serif", "Arial", "Impact", "Liberation Sans", "Helvetica", "sans-serif"})
    for (const bool bold : {false, true}) {
      const QFont font = PageFont(QString::fromLatin1(family), 9.75, bold);
      EXPECT_EQ(QFontInfo(font).family().toStdString(), wanted.toStdString()) << family << (bold ? " bold" : "");
      // What the desktop's own font matching gives for it, as the text is
      // drawn: a face missing a glyph falls back through the same list.
      QFont exact(QString::fromLatin1(family));
      exact.setBold(bold);
      if (wanted == "DejaVu Sans") {
        EXPECT_EQ(QFontInfo(exact).family().toStdString(), wanted.toStdString()) << family << (bold ? " bold" : "");
      }
    }
}

TEST_F(CaptionFitTest, EveryWizardPageAndSideWindow) {
  const std::function<WizardPage*()> pages[] = {
      [this] { return Open<frmWelcome>(); },
      [this] { return Open<frmMenu>(); },
      [this] { return Open<frmLoadCreate>(); },
      [this] { return Open<frmCreate>(); },
      [this] { return Open<frmLoad>(); },
      [this] { return Open<frmDirectory>(); },
      [this] { return Open<frmKeywords>(); },
      [this] { return Open<frmKeywordsHowMany>(); },
      [this] { return Open<frmCorvane>(); },
      [this] { return Open<frmConfirm>(); },
      [this] { return Open<frmDoItAlready>(); },
      [] {
        frmFilters::ShowWindow(nullptr);
        return static_cast<WizardPage*>(frmFilters::Loaded());
      },
      [] {
        frmAbout::ShowWindow(nullptr);
        return static_cast<WizardPage*>(frmAbout::Loaded());
      },
      [] {
        frmErrorReporting::ShowWindow(nullptr);
        return static_cast<WizardPage*>(frmErrorReporting::Loaded());
      },
      [this] { return Open<frmGeneratingReport>(); },
  };
  for (const auto& open : pages) {
    WizardPage* page = open();
    ASSERT_NE(page, nullptr);
    Settle();
    ExpectTidy(page, page->Canvas(), AppVars.StdWidth);
    page->Unload();
    Settle();
  }
}

TEST_F(CaptionFitTest, TheRunPageWithItsReportButton) {
  RunPageHooks hooks;
  hooks.Run = [](RunControls&) {};
  hooks.Report = [](ReportProgress&, RunControls&) { return false; };
  SetRunPageHooks(hooks);
  auto* run = Open<frmProcess>();
  ASSERT_TRUE(WaitUntil([run] { return run->btnReport->isVisible(); }));
  ExpectTidy(run, run->Canvas(), AppVars.StdWidth);
}

TEST_F(CaptionFitTest, TheBrowserWindows) {
  frmHelp* help = frmHelp::ShowWindow();
  Settle();
  ExpectTidy(help, help->centralWidget(), help->centralWidget()->width());
  auto* report = new frmReport;
  report->show();
  Settle();
  ExpectTidy(report, report->centralWidget(), report->centralWidget()->width());
  help->close();
}

}  // namespace
}  // namespace tovalin::test
