// The Welcome page (first page when ShowWelcome is on): Next leads to the
// Main Menu.
#pragma once

#include <QLabel>

#include "ui/page_frame.h"

namespace tovalin {

class frmWelcome : public WizardPage {
  Q_OBJECT

 public:
  explicit frmWelcome(QWidget* parent = nullptr);

  void btnNext_Click();
  void hlpWelcome_Click();

  QLabel* lblTitle = nullptr;
  PictureBox* hlpWelcome = nullptr;

 private:
  void Form_Load();
};

}  // namespace tovalin
