// The Error Reporting window: where to send error reports (the support
// address, a setting of the product). One instance, opened beside the current
// window by Help > Reporting Errors; Done closes it.
#pragma once

#include <QLabel>
#include <QString>

#include "ui/page_frame.h"

namespace tovalin {

// "To report an error, please send any pertinent information to" and the
// support address.
QString ErrorReportingSentence();

class frmErrorReporting : public WizardPage {
  Q_OBJECT

 public:
  // Help > Reporting Errors: shows the window beside current, or brings the
  // open one forward.
  static void ShowWindow(QWidget* current);
  // The open window, or nullptr.
  static frmErrorReporting* Loaded();

  void btnDone_Click();
  void hlpTitle_Click();

  QLabel* Label1 = nullptr;
  QLabel* lblDetails = nullptr;
  PictureBox* hlpTitle = nullptr;
  PictureBox* btnDone = nullptr;

 private:
  frmErrorReporting();
  void Form_Load();
};

}  // namespace tovalin
