// The Confirm page: what the run will use (project, site folder, new-site
// folder, domain, the keyword list as saved and its count). Writes nothing.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QListWidget>

#include "gui/frame/page_frame.h"

namespace tovalin {

class frmConfirm : public WizardPage {
  Q_OBJECT

 public:
  explicit frmConfirm(QWidget* parent = nullptr);

  void btnBack_Click();
  void btnExpand_Click();

  QLabel* Label1 = nullptr;
  QFrame* Shape1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* lblProjName = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* lblOrigSiteDir = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* lblNewSiteDir = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* lblDomainName = nullptr;
  QFrame* Shape2 = nullptr;
  QLabel* lblKeywordList = nullptr;
  QListWidget* lstKeywords = nullptr;
  QLabel* Label7 = nullptr;
  QLabel* lblTotalKeywords = nullptr;
  PictureBox* btnExpand = nullptr;

 private:
  void Form_Load();
};

}  // namespace tovalin
