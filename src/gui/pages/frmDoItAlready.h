// The Go Ahead page: the essentials once more and one large button that shows
// the run page, which starts the expansion. Writes nothing.
#pragma once

#include <QLabel>

#include "gui/frame/page_frame.h"

namespace tovalin {

class frmDoItAlready : public WizardPage {
  Q_OBJECT

 public:
  explicit frmDoItAlready(QWidget* parent = nullptr);

  void btnBack_Click();
  void btnDoItAlready_Click();

  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* lblProjName = nullptr;
  QLabel* Label7 = nullptr;
  QLabel* lblTotalKeywords = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* lblOrigSiteDir = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* lblNewSiteDir = nullptr;
  PictureBox* btnDoItAlready = nullptr;

 private:
  void Form_Load();
};

}  // namespace tovalin
