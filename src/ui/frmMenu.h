// The Main Menu, the wizard's hub. No project is chosen yet, so its Tools
// menu is off.
#pragma once

#include <QLabel>

#include "ui/page_frame.h"

namespace tovalin {

class frmMenu : public WizardPage {
  Q_OBJECT

 public:
  explicit frmMenu(QWidget* parent = nullptr);

  QLabel* lblTitle = nullptr;

 private:
  void Form_Load();
};

}  // namespace tovalin
