// The Welcome page: shown at start while the ShowWelcome setting is "1". Its
// tick box only saves the setting for the next start; Next leads to the Main
// Menu.
#pragma once

#include <QCheckBox>
#include <QLabel>

#include "gui/frame/page_frame.h"

namespace tovalin {

class frmWelcome : public WizardPage {
  Q_OBJECT

 public:
  explicit frmWelcome(QWidget* parent = nullptr);

  void chkHideWelcome_Click();
  void btnNext_Click();
  void hlpWelcome_Click();

  QLabel* lblTitle = nullptr;
  QLabel* Label1 = nullptr;
  PictureBox* hlpWelcome = nullptr;
  PictureBox* imgTitle = nullptr;
  QLabel* Label2 = nullptr;
  QCheckBox* chkHideWelcome = nullptr;
  QLabel* Label3 = nullptr;

 private:
  void Form_Load();
};

}  // namespace tovalin
