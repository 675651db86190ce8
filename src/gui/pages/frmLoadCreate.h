// The fork of the project wizard: create a new project or load a saved one.
#pragma once

#include <QLabel>
#include <QWidget>

#include "gui/frame/page_controls.h"
#include "gui/frame/page_frame.h"

namespace tovalin {

class frmLoadCreate : public WizardPage {
  Q_OBJECT

 public:
  explicit frmLoadCreate(QWidget* parent = nullptr);

  void btnCreate_Click();
  // The Load picture and its second label look for <App>/0001/, the first
  // label for <App>/0001_store/.
  void btnLoad_Click();
  void lblLoad1_Click();
  void btnBack_Click();
  void hlpCreate_Click();
  void hlpLoad_Click();

  QLabel* lblTitle = nullptr;
  PictureBox* btnCreate = nullptr;
  ClickLabel* lblCreate1 = nullptr;
  ClickLabel* lblCreate2 = nullptr;
  PictureBox* hlpCreate = nullptr;
  PictureBox* btnLoad = nullptr;
  ClickLabel* lblLoad1 = nullptr;
  ClickLabel* lblLoad2 = nullptr;
  PictureBox* hlpLoad = nullptr;

 private:
  void Form_Load();
  void LoadChoice(const std::string& firstProjectFolder);
};

}  // namespace tovalin
