/*
 * A single Error Reporting window, built like the About window: a guarded static pointer holds the
 * one instance, ShowWindow creates it on demand and places it beside the caller, and Done unloads
 * it. One function builds the sentence, so the label and the help box always say the same thing.
 */
#include "ui/frmErrorReporting.h"

#include <QPointer>

#include "store/app_vars.h"
#include "ui/page_controls.h"
#include "ui/window_openers.h"

namespace tovalin {

namespace {

// Null once the window is destroyed, which is how Loaded and ShowWindow tell whether one is open.
QPointer<frmErrorReporting>& TheWindow() {
  static QPointer<frmErrorReporting> window;
  return window;
}

}  // namespace

// The address comes from kSupportEmail, read as Latin-1, with a full stop after it.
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
  Label1 = MakeHeading(page, "Label1", "Reporting Errors", QRect(8, 0, 200, 17));

  lblDetails = MakePlainLabel(page, "lblDetails", QRect(40, 64, 520, 120));
  // The address is selectable, so it can be copied into a mail program.
  lblDetails->setTextInteractionFlags(Qt::TextSelectableByMouse);

  hlpTitle = MakePicture(page, "hlpTitle", QRect(560, 4, 25, 25), "?");
  btnDone = MakePicture(page, "btnDone", QRect(496, 356, 89, 33), "Done");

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
