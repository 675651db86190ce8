// Load a Saved Project: the projects found in the store folders, from 0001
// up to the first gap. Next (or a double click) makes the chosen one current.
#pragma once

#include <QLabel>
#include <QListWidget>
#include <string>
#include <vector>

#include "core/project/project_files.h"
#include "gui/frame/page_frame.h"

namespace tovalin {

class frmLoad : public WizardPage {
  Q_OBJECT

 public:
  explicit frmLoad(QWidget* parent = nullptr);

  void LoadProjectList();
  void btnNext_Click();
  void btnBack_Click();
  void hlpList_Click();

  QLabel* Label1 = nullptr;
  QLabel* Label3 = nullptr;
  QListWidget* lstProjNames = nullptr;
  PictureBox* hlpList = nullptr;
  // Never shown; entry i belongs to entry i of lstProjNames.
  std::vector<std::string> lstProjNums;
  std::vector<std::string> lstDomainNames;

 private:
  void Form_Load();
  // One message about the project files the list could not read, each file
  // told once a program run.
  void TellDamaged(const std::vector<DamagedProjectFile>& damaged);
  // The names as read, for an exact hand-over (the list shows them as text).
  std::vector<std::string> names_;
};

}  // namespace tovalin
