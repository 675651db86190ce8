#include "ui/frmErrorReporting.h"

#include <QPointer>

#include "store/app_vars.h"
#include "ui/page_controls.h"
#include "ui/window_openers.h"

namespace tovalin {

namespace {

QPointer<frmErrorReporting>& TheWindow() {
  static QPointer<frmErrorReporting> window;
  return window;
}

}  // namespace

QString ErrorReportingSentence() {
  return QStringLiteral("To report an error, please send any pertinent information to ") +
         QString::fromLatin1(kSupportEmail) + QLatin1Char('.');
}

frmErrorReporting* frmErrorReporting::Loaded() { return TheWindow().data(); }

void frmErrorReporting::ShowWindow(QWidget* current) {
  if (!TheWindow()) TheWindow() = new frmErrorReporting;
  ShowBeside(TheWindow().data(), current);
}

frmErrorReporting::frmErrorReporting() : WizardPage("frmErrorReporting", MenuKind::ErrorReporting) {
  SetCloseBoxAsksExit(false);
  QWidget* page = Canvas();
  Label1 = new QLabel("Reporting Errors", page);
  Label1->setObjectName("Label1");
  Label1->setFont(PageFont("MS Sans Serif", 9.75, true));
  Label1->setGeometry(8, 0, 200, 17);

  lblDetails = new QLabel(page);
  lblDetails->setObjectName("lblDetails");
  lblDetails->setTextFormat(Qt::PlainText);
  lblDetails->setWordWrap(true);
  lblDetails->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The address is selectable, so it can be copied into a mail program.
  lblDetails->setTextInteractionFlags(Qt::TextSelectableByMouse);
  lblDetails->setGeometry(40, 64, 520, 120);

  hlpTitle = new PictureBox(page);
  hlpTitle->setObjectName("hlpTitle");
  hlpTitle->SetStandInText("?");
  hlpTitle->setGeometry(560, 4, 25, 25);
  hlpTitle->setCursor(Qt::PointingHandCursor);
  btnDone = new PictureBox(page);
  btnDone->setObjectName("btnDone");
  btnDone->SetStandInText("Done");
  btnDone->setGeometry(496, 356, 89, 33);
  btnDone->setCursor(Qt::PointingHandCursor);

  connect(btnDone, &PictureBox::clicked, this, &frmErrorReporting::btnDone_Click);
  connect(hlpTitle, &PictureBox::clicked, this, &frmErrorReporting::hlpTitle_Click);
  Form_Load();
}

void frmErrorReporting::Form_Load() {
  SetupPage("bg_main01.jpg", false, false);
  lblDetails->setText(ErrorReportingSentence());
  btnDone->LoadPicture(ImgPath("btnDone.jpg"));
  hlpTitle->LoadPicture(ImgPath("btnHelp.jpg"));
}

void frmErrorReporting::btnDone_Click() { Unload(); }

void frmErrorReporting::hlpTitle_Click() { ShowHelp("Error Reporting", ErrorReportingSentence()); }

}  // namespace tovalin
