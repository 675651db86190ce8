// The Corvane page: whether the user works with Corvane, kept as the
// "UsingCorvane" entry of the project's settings file. With the option on,
// new page names take dictionary words instead of keywords.
#pragma once

#include <QCheckBox>
#include <QLabel>

#include "gui/frame/page_frame.h"

namespace tovalin {

class frmCorvane : public WizardPage {
  Q_OBJECT

 public:
  explicit frmCorvane(QWidget* parent = nullptr);

  void btnBack_Click();
  void btnNext_Click();
  void hlpTitle_Click();
  // A tick changed and not saved yet; saved as Back and Next save it.
  QString UnsavedEdits() const override;
  bool SaveEdits() override;

  QCheckBox* chkUsingCorvane = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* lblDesc = nullptr;
  PictureBox* hlpTitle = nullptr;

 private:
  void Form_Load();
  // Takes and stores the tick; false (after the error report) when it could
  // not be stored.
  bool SaveOption(const char* handler);

  // The tick as loaded or last saved.
  bool saved_ = false;
};

}  // namespace tovalin
