#include "gui/pages/frmDoItAlready.h"

#include "core/base/app_vars.h"
#include "gui/frame/page_controls.h"
#include "gui/pages/frmConfirm.h"
#include "gui/pages/frmDirectory.h"
#include "gui/pages/frmFilters.h"
#include "gui/run/frmProcess.h"

namespace tovalin {

frmDoItAlready::frmDoItAlready(QWidget* parent) : WizardPage("frmDoItAlready", MenuKind::Wizard, parent) {
  QWidget* page = Canvas();
  Label1 = MakeFieldName(page, "Label1", "Go Ahead and Expand the Site", Twips(120, 0, 3255, 255));
  Label1->resize(std::max(Label1->width(), Label1->sizeHint().width()), Label1->height());
  // The three values in one column, right of the longest heading.
  Label2 = MakeFieldName(page, "Label2", "Project Name:", Twips(240, 840, 3135, 255));
  lblProjName = MakePlainLabel(page, "lblProjName", Twips(3480, 840, 2880, 255), false);
  Label7 = MakeFieldName(page, "Label7", "Total Keywords:", Twips(6480, 840, 1695, 255));
  lblTotalKeywords = MakePlainLabel(page, "lblTotalKeywords", Twips(8160, 840, 615, 255), false);
  Label3 = MakeFieldName(page, "Label3", "Site location to be expanded:", Twips(240, 1080, 3135, 255));
  lblOrigSiteDir = MakePlainLabel(page, "lblOrigSiteDir", Twips(3480, 1080, 5295, 255), false);
  Label4 = MakeFieldName(page, "Label4", "Your new site will be stored in:", Twips(240, 1320, 3135, 255));
  lblNewSiteDir = MakePlainLabel(page, "lblNewSiteDir", Twips(3480, 1320, 5295, 255), false);

  btnDoItAlready = MakePicture(page, "btnDoItAlready", Twips(0, 0, 4050, 2550), "Expand the Site");
  btnBack->setGeometry(Twips(5640, 5040, 1335, 495));

  connect(btnBack, &PictureBox::clicked, this, &frmDoItAlready::btnBack_Click);
  connect(btnDoItAlready, &PictureBox::clicked, this, &frmDoItAlready::btnDoItAlready_Click);
  // The large button is this page's Next.
  SetDefaultButton(btnDoItAlready);
  SetFirstFocus(btnDoItAlready);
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
  if (HelpOpen()) btnCloseHelp_Click();
  // The run page's load step prepares the run, which starts once control is
  // back in the event loop: by then it holds the filter window's list (the
  // window loaded hidden when it is not open).
  // Taken before the run page exists: loading the window may tell of a
  // damaged filter file, and the run must not start under that message.
  const std::vector<std::string> filters = frmFilters::FiltersForRun();
  auto* run = new frmProcess;
  run->Controls().SetFilters(filters);
  // Called by the run page itself, so it is there to be stood in for.
  run->SetBackPage([run] {
    auto* back = new frmDirectory;
    back->TakePlaceOf(run);
    back->show();
  });
  run->TakePlaceOf(this);
  run->SetRunAgainPage([run] {
    auto* again = new frmDoItAlready;
    again->TakePlaceOf(run);
    again->show();
  });
  run->show();
  Unload();
}

}  // namespace tovalin
