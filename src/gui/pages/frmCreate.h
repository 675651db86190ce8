// Create a New Project: a project name and the site's domain. Next numbers
// the project, makes its folders and name and domain files, and moves on to
// the site-folder page.
#pragma once

#include <QLabel>
#include <QLineEdit>

#include "gui/frame/page_frame.h"

namespace tovalin {

class frmCreate : public WizardPage {
  Q_OBJECT

 public:
  explicit frmCreate(QWidget* parent = nullptr);

  void btnNext_Click();
  void btnBack_Click();
  void hlpProjName_Click();
  void hlpDomainName_Click();

  QLabel* Label1 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label2 = nullptr;
  QLineEdit* txtProjName = nullptr;
  PictureBox* hlpProjName = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label7 = nullptr;
  QLabel* Label5 = nullptr;
  QLineEdit* txtDomainName = nullptr;
  PictureBox* hlpDomainName = nullptr;
  QLabel* Label6 = nullptr;

 private:
  void Form_Load();
};

// The example domain the pages show.
inline constexpr const char* kExampleDomain = "mywebsite.com";

// The help text of the "Domain Name" topic when Next finds no domain.
inline constexpr const char* kNoDomainText =
    "To continue, you must enter a domain name for your project.  This is the site that Tovalin will use to find "
    "your internal links as well as for other functions.";

}  // namespace tovalin
