/*
 * Builds the Corvane page, whose one checkbox is stored per project. Form_Load reads the saved
 * value into AppVars and the box, and remembers it in saved_. SaveOption writes the tick to the
 * project's settings and updates saved_. Back and Next move on only after a successful save.
 * UnsavedEdits compares the box with saved_, so the frame can ask before leaving, and SaveEdits
 * stores it then.
 */
#include "gui/pages/frmCorvane.h"

#include <cerrno>

#include "core/base/app_vars.h"
#include "core/base/error_report.h"
#include "core/project/project.h"
#include "gui/frame/page_controls.h"
#include "gui/pages/frmConfirm.h"
#include "gui/pages/frmKeywordsHowMany.h"

namespace tovalin {

namespace {

const char* const kDescription =
    "If you are currently using or plan to use Corvane to enhance your site, then make sure the above checkbox is "
    "checked.  The option will change file naming conventions to further support other optimization software.\r\n"
    "\r\n"
    "NOTE:  If you are not using Corvane, then make sure the checkbox is UNchecked.  Keeping the box unchecked will "
    "greatly increase the keyword density of your site.";

}  // namespace

frmCorvane::frmCorvane(QWidget* parent) : WizardPage("frmCorvane", MenuKind::Wizard, parent) {
  QWidget* page = Canvas();
  Label1 = MakeHeading(page, "Label1", "Using Corvane", QRect(8, 0, 300, 17));

  chkUsingCorvane = new QCheckBox(page);
  chkUsingCorvane->setObjectName("chkUsingCorvane");
  chkUsingCorvane->setGeometry(40, 60, 20, 20);
  Label2 = new QLabel("I am using Corvane", page);
  Label2->setObjectName("Label2");
  Label2->setGeometry(64, 61, 200, 18);
  hlpTitle = MakePicture(page, "hlpTitle", QRect(270, 57, 25, 25), "?");

  lblDesc = MakePlainLabel(page, "lblDesc", QRect(40, 104, 520, 200));

  // The page's one choice: Space ticks it, Enter still presses Next.
  SetFirstFocus(chkUsingCorvane);
  connect(btnBack, &PictureBox::clicked, this, &frmCorvane::btnBack_Click);
  connect(btnNext, &PictureBox::clicked, this, &frmCorvane::btnNext_Click);
  connect(hlpTitle, &PictureBox::clicked, this, &frmCorvane::hlpTitle_Click);
  Form_Load();
}

void frmCorvane::Form_Load() {
  SetupPage("bg_main01.jpg", true, true);
  // Only "True" exactly ticks the box.
  AppVars.UsingCorvane = LoadProject(AppVars.ProjNum).usingCorvane;
  chkUsingCorvane->setChecked(AppVars.UsingCorvane);
  // The baseline for UnsavedEdits; a page just loaded reports nothing unsaved.
  saved_ = AppVars.UsingCorvane;
  hlpTitle->LoadPicture(ImgPath("btnHelp.jpg"));
  lblDesc->setText(FromCrLf(QString::fromLatin1(kDescription)));
}

bool frmCorvane::SaveOption(const char* handler) {
  AppVars.UsingCorvane = chkUsingCorvane->isChecked();
  // Cleared so that the errno read after a failure belongs to this save and not to an earlier
  // call.
  errno = 0;
  if (!SaveUsingCorvane(AppVars.ProjNum, AppVars.UsingCorvane)) {
    // Copied at once, because building the report may call code that changes errno.
    const int error = errno;
    ReportError({"Tovalin could not save the Corvane option.", "",
                 ProjectFilePath(AppVars.ProjNum, ProjectFile::Settings), SystemErrorText(error),
                 std::string(handler) + ".frmCorvane"});
    // saved_ is left as it was, so the change still counts as unsaved.
    return false;
  }
  saved_ = AppVars.UsingCorvane;
  return true;
}

QString frmCorvane::UnsavedEdits() const {
  // An empty string means nothing to save; otherwise it names the edit for the frame's prompt.
  return chkUsingCorvane->isChecked() != saved_ ? QStringLiteral("the Corvane option") : QString();
}

bool frmCorvane::SaveEdits() { return SaveOption("Form_Unload"); }

void frmCorvane::btnBack_Click() {
  if (SaveOption("btnBack_Click")) MoveTo<frmKeywordsHowMany>();
}

void frmCorvane::btnNext_Click() {
  if (SaveOption("btnNext_Click")) MoveTo<frmConfirm>();
}

void frmCorvane::hlpTitle_Click() {
  ShowHelp("Using Corvane",
           "Corvane, like Tovalin, is a third party software dedicated to the enhancement, optimization, and keyword "
           "density augmentation of your business or personal website.\r\n\r\nIf you use Corvane, make sure that you "
           "have the check box to the left checked.  Otherwise, make sure it is UNchecked.");
}

}  // namespace tovalin
