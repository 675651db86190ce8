// The keywords-per-file-name page: how many keywords go into each generated
// page name, kept in <App>/NNNN_store/NumberOfKeywords.sav.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <string_view>

#include "gui/frame/page_frame.h"

namespace tovalin {

// The number a text begins with: blanks, tabs and line feeds anywhere are
// skipped; then an optional sign, digits with at most one decimal point and an
// optional exponent ("e", sign, digits). Reading stops at the first character
// that cannot continue the number; a text that does not begin with one gives
// 0. Only this decimal form is read: "inf", "nan" and hexadecimal give 0.
double LeadingNumber(std::string_view text);

// The number as a count of keywords: rounded up (the name gets words while
// fewer than the number are placed), and held within the range of a long, so
// that an absurd value reaches the engine as a large count, which it bounds.
long KeywordsPerFilenameOf(double number);

class frmKeywordsHowMany : public WizardPage {
  Q_OBJECT

 public:
  explicit frmKeywordsHowMany(QWidget* parent = nullptr);

  void btnBack_Click();
  void btnNext_Click();
  void hlpTitle_Click();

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
};

}  // namespace tovalin
