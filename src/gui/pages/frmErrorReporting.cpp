/*
 * Keeps at most one Error Reporting window alive through a guarded pointer, so a window that has
 * been deleted reads as absent and the next ShowWindow builds a new one. The window's text and its
 * help panel both come from ErrorReportingSentence, so the two always match.
 */
#include "gui/pages/frmErrorReporting.h"

#include <QPointer>

#include "core/base/app_vars.h"
#include "gui/frame/window_openers.h"

namespace tovalin {

namespace {

// A QPointer clears itself when the window is destroyed, so Loaded returns nullptr then rather
// than a dangling pointer.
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

frmErrorReporting::frmErrorReporting()
    : InfoWindow("frmErrorReporting", MenuKind::ErrorReporting, "Reporting Errors", QRect(40, 64, 520, 120)) {
  // The address is selectable, so it can be copied into a mail program.
  lblDetails->setTextInteractionFlags(Qt::TextSelectableByMouse);
  Form_Load();
}

void frmErrorReporting::Form_Load() {
  LoadFramePictures();
  lblDetails->setText(ErrorReportingSentence());
}

void frmErrorReporting::hlpTitle_Click() { ShowHelp("Error Reporting", ErrorReportingSentence()); }

}  // namespace tovalin
