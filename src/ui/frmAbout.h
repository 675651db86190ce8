// The About window: what the product does. One instance, opened beside the
// current window by Help > About; Done closes it.
#pragma once

#include <QLabel>

#include "ui/page_frame.h"

namespace tovalin {

class frmAbout : public WizardPage {
  Q_OBJECT

 public:
  // Help > About: shows the window beside current, or brings the open one
  // forward.
  static void ShowWindow(QWidget* current);
  // The open window, or nullptr.
  static frmAbout* Loaded();

  void btnDone_Click();
  void hlpTitle_Click();

  QLabel* Label1 = nullptr;
  PictureBox* Image2 = nullptr;
  PictureBox* imgLogo = nullptr;
  QLabel* lblDetails = nullptr;
  PictureBox* hlpTitle = nullptr;
  PictureBox* btnDone = nullptr;

 private:
  frmAbout();
  void Form_Load();
};

}  // namespace tovalin
