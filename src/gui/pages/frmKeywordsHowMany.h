// The keywords-per-file-name page: how many keywords go into each generated
// page name, kept in <App>/NNNN_store/NumberOfKeywords.sav.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <optional>
#include <string>
#include <string_view>

#include "core/project/project.h"
#include "gui/frame/page_frame.h"

namespace tovalin {

class frmKeywordsHowMany : public WizardPage {
  Q_OBJECT

 public:
  explicit frmKeywordsHowMany(QWidget* parent = nullptr);

  void btnBack_Click();
  void btnNext_Click();
  void hlpTitle_Click();
  // A number typed and not saved yet; saved as Back and Next save it.
  QString UnsavedEdits() const override;
  bool SaveEdits() override;

  QLineEdit* txtKeywordsPerFilename = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* lblDesc = nullptr;
  PictureBox* hlpTitle = nullptr;

 private:
  void Form_Load();
  // Takes the box's number and stores the box's text; false (after the
  // error report) when it could not be stored.
  bool SaveValue(const char* handler);

  // The box's text as loaded or last saved.
  QString saved_;
};

}  // namespace tovalin
