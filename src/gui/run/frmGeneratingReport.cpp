/*
 * Lays out the report progress page: a title, five stage rows built from the kRows table, a
 * description, and a framed meter bar that slides to the right. Each row's mark starts with its
 * pending picture, and MarkDone swaps it for the done picture; stage values 1 to 5 map to array
 * indexes 0 to 4. Timer1 moves the meter every 100 ms through ShowMeter and NextMeterLeft, and
 * stops after the step on which ReportFinished is true. The help icons call hlp_Click with 1-based
 * rows that read heading and text from the same table.
 */
#include "gui/run/frmGeneratingReport.h"

#include <QFont>

#include "gui/frame/twips.h"

namespace tovalin {

namespace {

// One stage row: object names for its mark, caption and help icon, the caption text, the pending
// picture file, and the help heading and text.
struct StageRow {
  const char* mark;
  const char* captionName;
  const char* caption;
  const char* help;
  const char* pending;
  const char* heading;
  const char* text;
};

// The order matches the 1-to-5 stage numbering that MarkDone and hlp_Click use: row n is kRows[n -
// 1].
const StageRow kRows[5] = {
    {"chkboxLinksExt", "Label6", "External Links Report", "hlpLinksExt", "chkbox01.jpg", "External Links",
     "Any external links will take your visitor away from your site and whisk them away to somewhere else on "
     "the internet.  From a sales standpoint, this is a bad idea.  From search engines' points of view, "
     "your page rank for any page containing external links will decrease.  It's a good idea to keep "
     "external links to a minimum."},
    {"chkboxLinksBrk", "Label5", "Broken Links Report", "hlpLinksBrk", "chkbox02.jpg", "Broken Links",
     "Broken links are ones that can't find the target location or file to which you are trying to link your "
     "visitor.  Having no broken links on your site is imperative for producing and maintaining a positive "
     "visitor experience.\r\n\r\nTovalin's detailed report will show you exactly how many and where all of "
     "your broken links are located."},
    {"chkboxMediaReport", "Label4", "Media Report", "hlpMedia", "chkbox03.jpg", "Media Report",
     "Tovalin is compiling some basic details about the media content of your site.  It will list the number "
     "and types of images, audio files, video files, etc."},
    {"chkboxStatGen", "Label3", "Statistics Generation", "hlpStatGen", "chkbox04.jpg", "Statistics",
     "This software will report to you a broad range of useful information regarding the expansion and "
     "overall enhancement of your website.  Details include a comprehensive media file report; internal, "
     "external, and broken links; a tally of pages added to your site; how many keywords were added to your "
     "site; and more."},
    {"chkboxRouteNav", "Label7", "Routing Navigation", "hlpRouteNav", "chkbox05.jpg", "Route Navigation",
     "This final step insures that your site's images will be viewable and that the navigation system is "
     "intact and functioning properly."},
};

// Stage rows: 22-pixel marks; the rows are as far apart as the 25-pixel help
// icons need.
constexpr int kRowsTop = 118;
// Row i's top is 118 + 26 * i, so the fifth row sits at 222 and its help icon ends at 245, above
// the description at 250.
constexpr int kRowPitch = 26;
constexpr int kMarkLeft = 150;
constexpr int kCaptionLeft = 182;
constexpr int kHelpLeft = 400;

}  // namespace

// Moves the bar a quarter of its width each step; once its left edge is within 25 twips of the
// frame's right edge, it restarts at -0.6 of its width, partly hidden past the left edge. With the
// page's values the bar runs 30, 183.75, 337.5 and so on; after 42 steps it is at 6487.5, not
// below 6350, so the next step gives -369.
float NextMeterLeft(float frameWidth, float barLeft, float barWidth) {
  if (frameWidth - 25.0f <= barLeft) return -0.6f * barWidth;
  return barLeft + barWidth / 4.0f;
}

frmGeneratingReport::frmGeneratingReport(QWidget* parent)
    : WizardPage("frmGeneratingReport", MenuKind::Silent, parent) {
  SetupPage(QStringLiteral("bg_main01.jpg"), false, false);
  QWidget* page = Canvas();

  Label1 = new QLabel(QStringLiteral("Generating Report"), page);
  Label1->setObjectName("Label1");
  QFont title = Label1->font();
  title.setPointSize(18);
  title.setBold(true);
  Label1->setFont(title);
  Label1->setGeometry(40, 40, 520, 34);
  Label2 = new QLabel(QStringLiteral("Finalizing process and generating report"), page);
  Label2->setObjectName("Label2");
  Label2->setGeometry(42, 76, 520, 20);

  // Each row: the 22-pixel mark at x 150, the caption 32 pixels to its right and 1 pixel lower,
  // and the 25-pixel help icon at x 400, 2 pixels higher, roughly centred on the mark.
  for (int i = 0; i < 5; ++i) {
    const StageRow& row = kRows[i];
    const int top = kRowsTop + i * kRowPitch;
    chkbox[i] = new PictureBox(page);
    chkbox[i]->setObjectName(row.mark);
    chkbox[i]->setGeometry(kMarkLeft, top, 22, 22);
    caption[i] = new QLabel(QString::fromLatin1(row.caption), page);
    caption[i]->setObjectName(row.captionName);
    caption[i]->setGeometry(kCaptionLeft, top + 1, 200, 20);
    hlp[i] = new PictureBox(page);
    hlp[i]->setObjectName(row.help);
    hlp[i]->setGeometry(kHelpLeft, top - 2, 25, 25);
    // i is captured by value, so each icon reports its own row, turned to 1-based.
    connect(hlp[i], &PictureBox::clicked, this, [this, i] { hlp_Click(i + 1); });
  }

  lblDesc = new QLabel(page);
  lblDesc->setObjectName("lblDesc");
  lblDesc->setWordWrap(true);
  // The description takes the meter frame's left edge and width, converted from twips, so its text
  // lines up with the frame.
  lblDesc->setGeometry(TwipsToPixels(kFrameLeft), 250, TwipsToPixels(kFrameWidth), 56);

  Frame1 = new QFrame(page);
  Frame1->setObjectName("Frame1");
  Frame1->setFrameShape(QFrame::Box);
  Frame1->setGeometry(TwipsToPixels(kFrameLeft), TwipsToPixels(kFrameTop), TwipsToPixels(kFrameWidth),
                      TwipsToPixels(kFrameHeight));
  // As a child of Frame1, the bar is positioned relative to the frame, and any part past the
  // frame's edges is clipped; the -369 restart relies on this.
  Shape1 = new QWidget(Frame1);
  Shape1->setObjectName("Shape1");
  Shape1->setAutoFillBackground(true);
  QPalette bar = Shape1->palette();
  bar.setColor(QPalette::Window, QColor(0x2a, 0x8f, 0x9c));
  Shape1->setPalette(bar);
  Shape1->setGeometry(TwipsToPixels(kBarLeft), TwipsToPixels(kBarTop), TwipsToPixels(kBarWidth),
                      TwipsToPixels(kBarHeight));

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(100);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });

  for (int i = 0; i < 5; ++i) chkbox[i]->LoadPicture(ImgPath(QString::fromLatin1(kRows[i].pending)));
  for (int i = 0; i < 5; ++i) hlp[i]->LoadPicture(ImgPath(QStringLiteral("btnHelp.jpg")));
  lblDesc->setText(
      QStringLiteral("Please be patient.\r\nIf there is a large number of external and/or broken "
                     "links, the report will take a little extra time to finish."));
  // The page shows itself and starts its meter here, so creating it is enough to put a running
  // meter on screen.
  show();
  Timer1->start();
}

void frmGeneratingReport::MarkDone(ReportStage stage) {
  const int row = static_cast<int>(stage);
  // Stage values outside 1 to 5 are ignored, which keeps the index inside the array.
  if (row < 1 || row > 5) return;
  chkbox[row - 1]->LoadPicture(ImgPath(QStringLiteral("chkboxDone.jpg")));
}

void frmGeneratingReport::SetShape1Left(float twips) {
  // Kept as float twips so that quarter-width steps such as 153.75 add up exactly; only the
  // on-screen position goes through TwipsToPixels.
  shape1_left_ = twips;
  Shape1->move(TwipsToPixels(twips), Shape1->y());
}

void frmGeneratingReport::ShowMeter() { SetShape1Left(NextMeterLeft(kFrameWidth, shape1_left_, kBarWidth)); }

void frmGeneratingReport::Timer1_Timer() {
  // The tick that sees the finished flag still moves the bar once more before the timer is idle.
  if (report_finished_) Timer1->stop();
  ShowMeter();
}

void frmGeneratingReport::hlp_Click(int row) {
  // Rows outside 1 to 5 are ignored, keeping the kRows lookup in bounds.
  if (row < 1 || row > 5) return;
  ShowHelp(QString::fromLatin1(kRows[row - 1].heading), QString::fromLatin1(kRows[row - 1].text), -1,
           QStringLiteral("bg_help01.jpg"));
}

}  // namespace tovalin
