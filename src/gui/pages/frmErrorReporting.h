// The Error Reporting window: where to send error reports (the support
// address, a setting of the product). One instance, opened beside the current
// window by Help > Reporting Errors; Done closes it.
#pragma once

#include <QString>

#include "gui/frame/info_window.h"

namespace tovalin {

// "To report an error, please send any pertinent information to" and the
// support address.
QString ErrorReportingSentence();

class frmErrorReporting : public InfoWindow {
  Q_OBJECT

 public:
  // Help > Reporting Errors: shows the window beside current, or brings the
  // open one forward.
  static void ShowWindow(QWidget* current);
  // The open window, or nullptr.
  static frmErrorReporting* Loaded();

  void hlpTitle_Click() override;

 private:
  frmErrorReporting();
  void Form_Load();
};

}  // namespace tovalin
