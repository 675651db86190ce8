// The Main Menu, the wizard's hub: the project wizard, and the product web
// site's help and contact pages in the help window. No project is chosen yet,
// so its Tools menu is off.
#pragma once

#include <QLabel>

#include "gui/frame/page_controls.h"
#include "gui/frame/page_frame.h"

namespace tovalin {

class frmMenu : public WizardPage {
  Q_OBJECT

 public:
  explicit frmMenu(QWidget* parent = nullptr);

  void btnTovalin_Click();
  void btnFAQ_Click();
  void btnContact_Click();
  void hlpTovalin_Click();
  void hlpFAQ_Click();
  void hlpContact_Click();

  QLabel* lblTitle = nullptr;
  PictureBox* btnTovalin = nullptr;
  PictureBox* imgTitle = nullptr;
  ClickLabel* Label1 = nullptr;
  PictureBox* hlpTovalin = nullptr;
  PictureBox* btnFAQ = nullptr;
  ClickLabel* Label2 = nullptr;
  ClickLabel* Label3 = nullptr;
  PictureBox* hlpFAQ = nullptr;
  PictureBox* btnContact = nullptr;
  ClickLabel* Label4 = nullptr;
  ClickLabel* Label5 = nullptr;
  PictureBox* hlpContact = nullptr;

 private:
  void Form_Load();
};

}  // namespace tovalin
