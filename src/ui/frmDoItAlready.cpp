/*
 * The step before expansion: it shows the project name, keyword count, source folder and
 * destination folder, read from AppVars and NewSitePath when the page loads, above one large image
 * button that starts the run. Back returns to the confirmation page; the start button creates the
 * processing page, gives it the filter list, shows it and unloads this page. Positions are given
 * in twips and turned into pixels by Twips.
 */
#include "ui/frmDoItAlready.h"

#include "engine/frmProcess.h"
#include "store/app_vars.h"
#include "ui/frmConfirm.h"
#include "ui/frmFilters.h"
#include "ui/page_controls.h"

namespace tovalin {

namespace {

// Headings get the bold page font; value labels use plain text, so a project name or path
// containing markup is shown literally rather than as rich text.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& at, bool heading) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setGeometry(at);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  if (heading)
    label->setFont(PageFont("MS Sans Serif", 9.75, true));
  else
    label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

frmDoItAlready::frmDoItAlready(QWidget* parent) : WizardPage("frmDoItAlready", MenuKind::Wizard, parent) {
  QWidget* page = Canvas();
  Label1 = MakeLabel(page, "Label1", "Go Ahead and Expand the Site", Twips(120, 0, 3255, 255), true);
  // Widens the title to its natural width when the fixed twip width is too narrow; the height
  // stays.
  Label1->resize(std::max(Label1->width(), Label1->sizeHint().width()), Label1->height());
  Label2 = MakeLabel(page, "Label2", "Project Name:", Twips(240, 840, 1575, 255), true);
  lblProjName = MakeLabel(page, "lblProjName", {}, Twips(1800, 840, 4335, 255), false);
  Label7 = MakeLabel(page, "Label7", "Total Keywords:", Twips(6480, 840, 1695, 255), true);
  lblTotalKeywords = MakeLabel(page, "lblTotalKeywords", {}, Twips(8160, 840, 615, 255), false);
  Label3 = MakeLabel(page, "Label3", "Site location to be expanded:", Twips(240, 1080, 3135, 255), true);
  lblOrigSiteDir = MakeLabel(page, "lblOrigSiteDir", {}, Twips(3360, 1080, 5415, 255), false);
  Label4 = MakeLabel(page, "Label4", "Your new site will be stored in:", Twips(240, 1320, 3255, 255), true);
  lblNewSiteDir = MakeLabel(page, "lblNewSiteDir", {}, Twips(3480, 1320, 5295, 255), false);

  btnDoItAlready = new PictureBox(page);
  btnDoItAlready->setObjectName("btnDoItAlready");
  btnDoItAlready->SetStandInText("Expand the Site");
  // Sized here at the origin; Form_Load moves it to its place.
  btnDoItAlready->setGeometry(Twips(0, 0, 4050, 2550));
  btnDoItAlready->setCursor(Qt::PointingHandCursor);
  // btnBack belongs to the page frame; only its place is set here.
  btnBack->setGeometry(Twips(5640, 5040, 1335, 495));

  connect(btnBack, &PictureBox::clicked, this, &frmDoItAlready::btnBack_Click);
  connect(btnDoItAlready, &PictureBox::clicked, this, &frmDoItAlready::btnDoItAlready_Click);
  Form_Load();
}

void frmDoItAlready::Form_Load() {
  SetupPage("bg_main01.jpg", false, true);
  btnDoItAlready->move(166, 112);
  btnDoItAlready->LoadPicture(ImgPath("btnDoItAlready.jpg"));
  lblTotalKeywords->setText(QString::number(AppVars.TotalKeywords));
  lblProjName->setText(QString::fromStdString(AppVars.ProjectName));
  lblOrigSiteDir->setText(QString::fromStdString(AppVars.SiteDir));
  lblNewSiteDir->setText(QString::fromStdString(NewSitePath()));
}

void frmDoItAlready::btnBack_Click() { MoveTo<frmConfirm>(); }

void frmDoItAlready::btnDoItAlready_Click() {
  // Closes an open help panel before the page goes away.
  if (HelpOpen()) btnCloseHelp_Click();
  // The run page's load step prepares the run, which starts once control is
  // back in the event loop: by then it holds the filter window's list (the
  // window loaded hidden when it is not open).
  auto* run = new frmProcess;
  run->Controls().SetFilters(frmFilters::FiltersForRun());
  run->show();
  Unload();
}

}  // namespace tovalin
