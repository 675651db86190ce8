// The About window: what the product does. One instance, opened beside the
// current window by Help > About; Done closes it.
#pragma once

#include "gui/frame/info_window.h"

namespace tovalin {

class frmAbout : public InfoWindow {
  Q_OBJECT

 public:
  // Help > About: shows the window beside current, or brings the open one
  // forward.
  static void ShowWindow(QWidget* current);
  // The open window, or nullptr.
  static frmAbout* Loaded();

  void hlpTitle_Click() override;

  PictureBox* Image2 = nullptr;
  PictureBox* imgLogo = nullptr;
  QLabel* lblVersion = nullptr;

 private:
  frmAbout();
  void Form_Load();
};

}  // namespace tovalin
