/*
 * The Main Menu page: a bold title over the page background, with nothing of its own to wire.
 */
#include "ui/frmMenu.h"

namespace tovalin {

frmMenu::frmMenu(QWidget* parent) : WizardPage("frmMenu", MenuKind::WizardNoTools, parent) {
  lblTitle = new QLabel("Main Menu", Canvas());
  lblTitle->setObjectName("lblTitle");
  QFont bold = lblTitle->font();
  bold.setBold(true);
  lblTitle->setFont(bold);
  lblTitle->setGeometry(8, 0, 200, 20);
  Form_Load();
}

void frmMenu::Form_Load() { SetupPage("bg_main01.jpg", false, false); }

}  // namespace tovalin
