/*
 * Holds how many keywords go into each generated file name, a whole number from 0 to 99. The
 * constructor builds the controls and calls Form_Load, which fills the box from the loaded
 * project, records that text in saved_ and sets AppVars.KeywordsPerFilename. If the stored file
 * exists but holds no such number, Form_Load warns and puts 3 in the box. Back, Next and SaveEdits
 * all go through SaveValue, which checks, rewrites and stores the box's number and then updates
 * saved_. UnsavedEdits compares the box with saved_, and a page change happens only after
 * SaveValue succeeds.
 */
#include "gui/pages/frmKeywordsHowMany.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "core/base/app_vars.h"
#include "core/base/error_report.h"
#include "core/base/strings.h"
#include "core/base/user_interface.h"
#include "core/project/project.h"
#include "core/project/settings.h"
#include "gui/frame/page_controls.h"
#include "gui/pages/frmCorvane.h"
#include "gui/pages/frmKeywords.h"

namespace tovalin {

namespace {

const char* const kTopicHeading = "Keywords Per Filename";
const char* const kTopicText =
    "As your site is expanded, Tovalin will greatly increase your keyword density and the page rank of every page "
    "on your site  by making sure that all newly-created files will include a certain number of your keywords.  "
    "Enter the number of keywords-per-filename you'd like to use in the box to the left.\r\n"
    "\r\n"
    "Example using 3 keywords per filename:\r\n"
    "\r\n"
    "Your original filename is:\r\n"
    "contact.htm\r\n"
    "\r\n"
    "Your new filename might be:\r\n"
    "451534-rates-refinance-mortgage.htm";

const char* const kNotANumber = "Please enter the number of keywords per file name as a whole number from 0 to 99.";

// A stored text as a message quotes it: a long one cut.
std::string Cut(const std::string& text) {
  // A text of 40 characters or fewer is returned whole; a 50-character one becomes its first 40
  // characters plus "...", 43 in all.
  constexpr std::size_t kShown = 40;
  return text.size() <= kShown ? text : text.substr(0, kShown) + "...";
}

// Built again on each call from AppVars.ProjNum, so it always names the current project's file.
std::string NumberFile() { return ProjectFilePath(AppVars.ProjNum, ProjectFile::KeywordsPerFileName); }

}  // namespace

frmKeywordsHowMany::frmKeywordsHowMany(QWidget* parent) : WizardPage("frmKeywordsHowMany", MenuKind::Wizard, parent) {
  QWidget* page = Canvas();
  Label1 = MakeHeading(page, "Label1", kTopicHeading, QRect(8, 0, 300, 17));

  Label2 = new QLabel("Number of keywords per file name:", page);
  Label2->setObjectName("Label2");
  Label2->setGeometry(40, 60, 220, 18);
  txtKeywordsPerFilename = new QLineEdit(page);
  txtKeywordsPerFilename->setObjectName("txtKeywordsPerFilename");
  txtKeywordsPerFilename->setGeometry(264, 57, 56, 24);
  hlpTitle = MakePicture(page, "hlpTitle", QRect(330, 57, 25, 25), "?");

  lblDesc = MakePlainLabel(page, "lblDesc", QRect(40, 104, 520, 230));

  SetFirstFocus(txtKeywordsPerFilename);
  connect(btnBack, &PictureBox::clicked, this, &frmKeywordsHowMany::btnBack_Click);
  connect(btnNext, &PictureBox::clicked, this, &frmKeywordsHowMany::btnNext_Click);
  connect(hlpTitle, &PictureBox::clicked, this, &frmKeywordsHowMany::hlpTitle_Click);
  Form_Load();
}

void frmKeywordsHowMany::Form_Load() {
  SetupPage("bg_main01.jpg", true, true);
  hlpTitle->LoadPicture(ImgPath("btnHelp.jpg"));
  const Project project = LoadProject(AppVars.ProjNum);
  txtKeywordsPerFilename->setText(QString::fromStdString(project.keywordsPerFileNameText));
  // Recorded before any repair below, so a box changed to 3 counts as an unsaved edit until it is
  // saved.
  saved_ = txtKeywordsPerFilename->text();
  AppVars.KeywordsPerFilename = project.keywordsPerFileName;
  const ValueFile stored = ReadTextFile(NumberFile());
  // A missing file raises no warning; only a file that exists but lost its end mark or holds a bad
  // value does.
  if (stored.status != ValueFile::Status::NotExist && !WholeNumberUpTo99(project.keywordsPerFileNameText)) {
    // Shown as it stands, the value would be refused on Next without a word
    // of where it came from.
    const std::string wrong = stored.status == ValueFile::Status::NoMark
                                  ? "the file that holds its number of keywords per file name has lost its end mark []."
                                  : "the number of keywords per file name saved for it, \"" +
                                        Cut(project.keywordsPerFileNameText) +
                                        "\", is not a whole number from 0 to 99.";
    UI().ShowMessage(AppVars.AppTitle, DamagedFileMessage(AppVars.ProjNum, AppVars.ProjectName, wrong, NumberFile(),
                                                          "The box shows 3 instead; Next saves it."));
    // The box and AppVars are both set to 3 so that they agree until Next stores it.
    txtKeywordsPerFilename->setText(QStringLiteral("3"));
    AppVars.KeywordsPerFilename = 3;
  }
  lblDesc->setText(FromCrLf(QString::fromLatin1(kTopicText)));
}

bool frmKeywordsHowMany::SaveValue(const char* handler) {
  // An empty optional means the text is not a whole number from 0 to 99; nothing is stored and the
  // page stays.
  const std::optional<int> number = WholeNumberUpTo99(txtKeywordsPerFilename->text().toStdString());
  if (!number) {
    // Stored as it stands, such a text would give names without keywords.
    UI().ShowMessage(AppVars.AppTitle, kNotANumber);
    txtKeywordsPerFilename->setFocus();
    txtKeywordsPerFilename->selectAll();
    return false;
  }
  // The box and the file get std::to_string's spelling of the parsed number, so what is stored,
  // shown and kept in saved_ is the same text.
  const std::string typed = std::to_string(*number);
  txtKeywordsPerFilename->setText(QString::fromStdString(typed));
  // Set before the write, so AppVars holds the new value even when the save below fails.
  AppVars.KeywordsPerFilename = KeywordsPerFilenameOf(LeadingNumber(typed));
  // Cleared so the code read after a failure comes from this save and not from an earlier call.
  errno = 0;
  if (!SaveKeywordsPerFileName(AppVars.ProjNum, typed)) {
    // Copied at once, before the calls that build the report can change errno.
    const int error = errno;
    // The last field names the event, e.g. "btnNext_Click.frmKeywordsHowMany".
    ReportError({"Tovalin could not save the number of keywords per file name.", "", NumberFile(),
                 SystemErrorText(error), std::string(handler) + ".frmKeywordsHowMany"});
    return false;
  }
  // Updated only after a successful write, so a failed save still counts as unsaved.
  saved_ = txtKeywordsPerFilename->text();
  return true;
}

QString frmKeywordsHowMany::UnsavedEdits() const {
  return txtKeywordsPerFilename->text() != saved_ ? QStringLiteral("the number of keywords per file name") : QString();
}

// Reports failures under "Form_Unload", the event that calls it.
bool frmKeywordsHowMany::SaveEdits() { return SaveValue("Form_Unload"); }

void frmKeywordsHowMany::btnBack_Click() {
  // On a failed save the page stays, with the message already shown.
  if (SaveValue("btnBack_Click")) MoveTo<frmKeywords>();
}

void frmKeywordsHowMany::btnNext_Click() {
  if (SaveValue("btnNext_Click")) MoveTo<frmCorvane>();
}

void frmKeywordsHowMany::hlpTitle_Click() { ShowHelp(kTopicHeading, kTopicText); }

}  // namespace tovalin
