/*
 * Builds the Confirm page that shows what a run will use. The left box shows the project name, the
 * site folder, the new-site folder and the domain. The right box shows the saved keyword list with
 * a count. Form_Load fills it all from AppVars and the project's saved keywords. Back returns to
 * the Corvane page and Expand goes on to the run page; neither button saves anything.
 */
#include "gui/pages/frmConfirm.h"

#include "core/base/app_vars.h"
#include "gui/frame/page_controls.h"
#include "gui/pages/frmCorvane.h"
#include "gui/pages/frmDoItAlready.h"
#include "gui/pages/frmKeywords.h"

namespace tovalin {

namespace {

// A plain boxed frame, used only as the border drawn around each group of labels.
QFrame* MakeShape(QWidget* parent, const char* name, const QRect& at) {
  auto* shape = new QFrame(parent);
  shape->setObjectName(name);
  shape->setFrameShape(QFrame::Box);
  shape->setGeometry(at);
  return shape;
}

}  // namespace

frmConfirm::frmConfirm(QWidget* parent) : WizardPage("frmConfirm", MenuKind::Wizard, parent) {
  QWidget* page = Canvas();
  Label1 = MakeFieldName(page, "Label1", "Confirm your information", Twips(120, 0, 2895, 255));
  // Widens the heading to its size hint so the text is not clipped; the width never goes below the
  // given geometry.
  Label1->resize(std::max(Label1->width(), Label1->sizeHint().width()), Label1->height());
  Shape1 = MakeShape(page, "Shape1", Twips(360, 840, 4335, 3255));
  Label2 = MakeFieldName(page, "Label2", "Project Name:", Twips(480, 1080, 4095, 255));
  lblProjName = MakePlainLabel(page, "lblProjName", Twips(480, 1320, 4095, 255));
  Label3 = MakeFieldName(page, "Label3", "Site location to be expanded:", Twips(480, 1680, 4095, 255));
  lblOrigSiteDir = MakePlainLabel(page, "lblOrigSiteDir", Twips(480, 1920, 4095, 495));
  Label4 = MakeFieldName(page, "Label4", "Your new site will be stored in:", Twips(480, 2520, 4095, 255));
  lblNewSiteDir = MakePlainLabel(page, "lblNewSiteDir", Twips(480, 2760, 4095, 615));
  Label5 = MakeFieldName(page, "Label5", "Domain name to be used:", Twips(480, 3360, 4095, 255));
  lblDomainName = MakePlainLabel(page, "lblDomainName", Twips(480, 3600, 4095, 255));

  Shape2 = MakeShape(page, "Shape2", Twips(4920, 840, 3615, 3255));
  lblKeywordList = MakeFieldName(page, "lblKeywordList", "Your Master Keyword List:", Twips(5040, 960, 3375, 255));
  lstKeywords = new QListWidget(page);
  lstKeywords->setObjectName("lstKeywords");
  lstKeywords->setGeometry(Twips(5160, 1200, 3135, 2400));
  Label7 = MakeFieldName(page, "Label7", "Total Keywords:", Twips(5040, 3720, 1695, 255));
  lblTotalKeywords = MakePlainLabel(page, "lblTotalKeywords", Twips(6840, 3720, 615, 255));

  btnExpand = MakePicture(page, "btnExpand", Twips(7200, 5040, 1335, 495), "Expand");
  // Back is moved to sit left of Expand, on the same row.
  btnBack->setGeometry(Twips(5640, 5040, 1335, 495));

  connect(btnBack, &PictureBox::clicked, this, &frmConfirm::btnBack_Click);
  connect(btnExpand, &PictureBox::clicked, this, &frmConfirm::btnExpand_Click);
  // Expand is this page's Next.
  SetDefaultButton(btnExpand);
  SetFirstFocus(btnExpand);
  Form_Load();
}

void frmConfirm::Form_Load() {
  SetupPage("bg_main01.jpg", false, true);
  btnExpand->LoadPicture(ImgPath("btnExpand.jpg"));
  // The count as it stood when the page opened; the run takes the recount.
  lblTotalKeywords->setText(QString::number(AppVars.TotalKeywords));
  // Cleared only after the label has taken the old value, so the label keeps the count from when
  // the page opened.
  AppVars.TotalKeywords = 0;
  // The list is filled from the keywords saved for the current project number.
  frmKeywords::LoadThoseKeywords(lstKeywords, AppVars.ProjNum);
  lblProjName->setText(QString::fromStdString(AppVars.ProjectName));
  lblOrigSiteDir->setText(QString::fromStdString(AppVars.SiteDir));
  // A run starts from an empty new site.
  lblNewSiteDir->setText(QString::fromStdString(NewSitePath() + "\n(the last new site there will be replaced)"));
  lblDomainName->setText(QString::fromStdString(AppVars.DomainName));
}

void frmConfirm::btnBack_Click() { MoveTo<frmCorvane>(); }

void frmConfirm::btnExpand_Click() { MoveTo<frmDoItAlready>(); }

}  // namespace tovalin
