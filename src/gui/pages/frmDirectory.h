// The site-folder page: the user picks the local folder that holds the site
// (a volume, then a folder in it) and may correct the domain. Next saves both
// in the project's store and moves on to the keyword page.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <functional>
#include <string>
#include <vector>

#include "gui/frame/page_frame.h"
#include "gui/pages/folder_list.h"

namespace tovalin {

class frmDirectory : public WizardPage {
  Q_OBJECT

 public:
  explicit frmDirectory(QWidget* parent = nullptr);

  void Drive1_Change();
  void btnNext_Click();
  void btnBack_Click();
  void hlpTitle_Click();
  void hlpDomain_Click();

  QLabel* Label1 = nullptr;
  QComboBox* Drive1 = nullptr;
  FolderList* Dir1 = nullptr;
  QLabel* Label6 = nullptr;
  QLabel* Label3 = nullptr;
  PictureBox* hlpTitle = nullptr;
  QLabel* Label2 = nullptr;
  QLineEdit* txtDomainName = nullptr;
  PictureBox* hlpDomain = nullptr;

 private:
  void Form_Load();
  void ShowDriveOf(const std::string& folder);
  void RefuseFolder(const QString& why);

  // The volumes Drive1 offers, each ending in '/'.
  std::vector<std::string> volumes_;
  int drive_index_ = -1;
};

// The mounted volumes (folders only), sorted; tests may list their own.
using VolumeLister = std::function<std::vector<std::string>()>;
void SetVolumeLister(VolumeLister lister);

}  // namespace tovalin
