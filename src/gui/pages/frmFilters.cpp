/*
 * Keeps one filter window per process and a list that belongs to one project: project_ names it,
 * and FollowProject reloads from the current project whenever the two differ, before any button
 * acts or the list is handed out. Every change goes through ListChanged, which updates the count
 * and pushes the list into every open run page. saved_ holds the list as loaded or last written.
 * UnsavedEdits compares against it, and closeEvent uses it to give runs the stored list back when
 * edits are dropped. Done saves through SaveList and unloads only when the write succeeded.
 */
#include "gui/pages/frmFilters.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>
#include <cerrno>

#include "core/base/app_vars.h"
#include "core/base/error_report.h"
#include "core/base/strings.h"
#include "core/base/user_interface.h"
#include "core/disk/file_services.h"
#include "core/project/project.h"
#include "core/project/settings.h"
#include "gui/frame/page_controls.h"
#include "gui/frame/window_openers.h"
#include "gui/run/frmProcess.h"

namespace tovalin {

namespace {

// A filter's bytes, kept beside the text the list shows.
constexpr int kFilterBytes = Qt::UserRole + 1;

// Guarded pointer: after the window is destroyed it reads as null, so Instance builds a fresh one
// rather than reuse a deleted object.
QPointer<frmFilters>& TheInstance() {
  static QPointer<frmFilters> instance;
  return instance;
}

// The runs in progress take the list from the next file on.
void HandToRuns(const std::vector<std::string>& filters) {
  // Walks every top-level widget, so each open run page receives the list, not just one. With no
  // run open the loop does nothing.
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* run = qobject_cast<frmProcess*>(window)) run->Controls().SetFilters(filters);
}

// Clear and Reset both ask this same question before they change the list.
const char* const kClearQuestion = "Are you sure you want to clear the filters list?";
const char* const kConfirmTitle = "Clear Filters List";
const char* const kFilterTooLong = "Filter Too Long";
// The walk compares a filter with this many last characters of a name.
constexpr std::size_t kFilterLength = 3;

}  // namespace

frmFilters* frmFilters::Loaded() { return TheInstance().data(); }

// Building the window runs Form_Load and FillList without showing it. A hidden instance therefore
// already holds the project's list and has handed it to any runs.
frmFilters* frmFilters::Instance() {
  if (!TheInstance()) TheInstance() = new frmFilters;
  return TheInstance().data();
}

// Follows the project first, so the window never opens showing a list loaded for a project that is
// no longer current.
void frmFilters::ShowWindow(QWidget* current) {
  frmFilters* window = Instance();
  window->FollowProject();
  ShowBeside(window, current);
}

// Builds the window when needed and reloads it if the project changed. For example, with the
// window loaded for one project and another chosen since, the run gets the new project's list. A
// damaged-file message from that reload is shown before the caller goes on.
std::vector<std::string> frmFilters::FiltersForRun() {
  frmFilters* window = Instance();
  window->FollowProject();
  return window->Items();
}

frmFilters::frmFilters() : WizardPage("frmFilters", MenuKind::Filters) {
  SetCloseBoxAsksExit(false);
  QWidget* page = Canvas();
  Label1 = MakeFieldName(page, "Label1", "Manage Your Filters", QRect(8, 0, 300, 17));
  Label3 = MakeLabel(page, "Label3", "Enter a filter below", QRect(24, 72, 185, 16));
  Text1 = new QLineEdit(page);
  Text1->setObjectName("Text1");
  Text1->setGeometry(24, 88, 185, 25);
  btnAddFilter = MakePicture(page, "btnAddFilter", QRect(216, 80, 89, 33), "Add Filter");
  hlpAddFilter = MakePicture(page, "hlpAddFilter", QRect(312, 80, 25, 25), "?");
  Label2 = MakeLabel(page, "Label2", "Filter List", QRect(136, 128, 73, 16));
  List1 = new QListWidget(page);
  List1->setObjectName("List1");
  List1->setGeometry(136, 144, 73, 147);
  btnRemoveFilter = MakePicture(page, "btnRemoveFilter", QRect(216, 160, 75, 33), "Remove");
  hlpRemoveFilter = MakePicture(page, "hlpRemoveFilter", QRect(296, 160, 25, 25), "?");
  btnClearList = MakePicture(page, "btnClearList", QRect(216, 208, 75, 33), "Clear");
  hlpClearList = MakePicture(page, "hlpClearList", QRect(296, 208, 25, 25), "?");
  btnResetList = MakePicture(page, "btnResetList", QRect(216, 256, 75, 33), "Reset");
  hlpResetList = MakePicture(page, "hlpResetList", QRect(296, 256, 25, 25), "?");
  lblFilterCount = MakeLabel(page, "lblFilterCount", "0", QRect(136, 296, 30, 16));
  Label4 = MakeLabel(page, "Label4", "Filters", QRect(168, 296, 60, 16));
  lblDetails = MakeLabel(page, "lblDetails", {}, QRect(344, 64, 240, 266));
  lblDetails->setTextFormat(Qt::PlainText);
  lblDetails->setWordWrap(true);
  // Four paragraphs in the space drawn for them, in fonts wider than the
  // ones it was drawn for.
  QFont small = lblDetails->font();
  // Scales the label's own font, for example 8 points to 6.8, so the four paragraphs fit the fixed
  // 240 by 266 box.
  small.setPointSizeF(small.pointSizeF() * 0.85);
  lblDetails->setFont(small);
  btnDone = MakePicture(page, "btnDone", QRect(376, 336, 89, 33), "Done");

  // Lets eventFilter see Enter in the entry box before the default button does, so a typed filter
  // is added instead of Done being pressed.
  Text1->installEventFilter(this);
  connect(btnAddFilter, &PictureBox::clicked, this, &frmFilters::btnAddFilter_Click);
  connect(btnRemoveFilter, &PictureBox::clicked, this, &frmFilters::btnRemoveFilter_Click);
  connect(btnClearList, &PictureBox::clicked, this, &frmFilters::btnClearList_Click);
  connect(btnResetList, &PictureBox::clicked, this, &frmFilters::btnResetList_Click);
  connect(btnDone, &PictureBox::clicked, this, &frmFilters::btnDone_Click);
  SetDefaultButton(btnDone);
  SetEscapeButton(btnDone);
  SetFirstFocus(Text1);
  // Tab order runs down the left column: entry, add, the list, and each action next to its help
  // icon, ending at Done.
  SetReadingOrder({Text1, btnAddFilter, hlpAddFilter, List1, btnRemoveFilter, hlpRemoveFilter, btnClearList,
                   hlpClearList, btnResetList, hlpResetList, btnDone});
  connect(hlpAddFilter, &PictureBox::clicked, this, &frmFilters::hlpAddFilter_Click);
  connect(hlpRemoveFilter, &PictureBox::clicked, this, &frmFilters::hlpRemoveFilter_Click);
  connect(hlpClearList, &PictureBox::clicked, this, &frmFilters::hlpClearList_Click);
  connect(hlpResetList, &PictureBox::clicked, this, &frmFilters::hlpResetList_Click);
  Form_Load();
}

void frmFilters::Form_Load() {
  SetupPage("bg_main01.jpg", false, false);
  lblDetails->setText(
      "Filters let you specify which types of files you'd like to include in the expansion process.\n\n"
      "Currently, you can filter exactly the last three letters of any file extension.  What this means is that if "
      "you'd like to include all of your '.htm' files, you'd use the filter 'htm'.  'tml' will include '.html' "
      "files, '.xhtml' files, '.anythingtml' files, etc.\n\n"
      "In some cases you may also want to include '.txt' or similar files.  This is the place to include them.\n\n"
      "NOTE:  Any file types not included in the filters list will be 'filtrered out' and not processed.  I "
      "strongly recommend leaving these settings as they are and keeping filters turned on.");
  btnAddFilter->LoadPicture(ImgPath("btnAddFilter.jpg"));
  btnRemoveFilter->LoadPicture(ImgPath("btnRemove.jpg"));
  btnClearList->LoadPicture(ImgPath("btnClear.jpg"));
  btnResetList->LoadPicture(ImgPath("btnReset.jpg"));
  btnDone->LoadPicture(ImgPath("btnDone.jpg"));
  for (PictureBox* icon : {hlpAddFilter, hlpRemoveFilter, hlpClearList, hlpResetList})
    icon->LoadPicture(ImgPath("btnHelp.jpg"));
  // Filling the list here is what gives a newly built window, hidden or shown, the current
  // project's filters.
  FillList();
}

// Records the project before loading, so FollowProject stops reloading for it. Clearing the list
// first discards any unsaved edits made for the previous project.
void frmFilters::FillList() {
  project_ = AppVars.ProjNum;
  List1->clear();
  // The saved list, or the defaults when the project has saved none.
  const auto loaded = LoadProject(project_);
  for (const std::string& filter : loaded.filters) AddFilter(filter);
  // The defaults in place of a damaged file are not saved yet.
  saved_ = loaded.filtersProblem.empty() ? Items() : std::vector<std::string>{};
  lblFilterCount->setText(QString::number(List1->count()));
  // Runs get the list before the modal message appears, so they do not wait on the user to dismiss
  // it.
  HandToRuns(Items());
  if (!loaded.filtersProblem.empty())
    UI().ShowMessage(AppVars.AppTitle,
                     DamagedFileMessage(project_, loaded.name, loaded.filtersProblem,
                                        ProjectFilePath(project_, ProjectFile::Filters),
                                        "Tovalin uses the default filters htm and tml instead.  To keep them, press "
                                        "Done in the filter window (Tools > Edit File Extension Filters): that saves "
                                        "them in place of the damaged file."));
}

// Compares project numbers only. For the same project the list, with its unsaved edits, is left as
// it is.
void frmFilters::FollowProject() {
  if (AppVars.ProjNum != project_) FillList();
}

// Reads the bytes kept under kFilterBytes rather than the shown text, so a filter whose bytes do
// not survive the QString round trip comes back exactly as stored.
std::vector<std::string> frmFilters::Items() const {
  std::vector<std::string> items;
  for (int i = 0; i < List1->count(); ++i)
    items.push_back(List1->item(i)->data(kFilterBytes).toByteArray().toStdString());
  return items;
}

// Appends at the end without looking for duplicates, so the same filter can appear twice in the
// list.
void frmFilters::AddFilter(const std::string& filter) {
  auto* item = new QListWidgetItem(QString::fromStdString(filter));
  item->setData(kFilterBytes, QByteArray::fromStdString(filter));
  List1->addItem(item);
}

void frmFilters::SetDefaults() {
  List1->clear();
  for (const auto& filter : DefaultFilters()) AddFilter(filter);
}

// The single place the count and the runs are updated after an edit. Each add, remove, clear or
// reset calls it.
void frmFilters::ListChanged() {
  lblFilterCount->setText(QString::number(List1->count()));
  HandToRuns(Items());
}

// Counts bytes, not characters. "htm" (3) passes and "html" (4) is refused. A non-ASCII character
// can take more than one byte toward the limit.
bool frmFilters::RefuseLongFilter(const std::string& typed) {
  if (typed.size() <= kFilterLength) return false;
  ShowHelpOpen(kFilterTooLong,
               QStringLiteral("'%1' is longer than three characters, so it would never match: a filter is compared "
                              "with the last three characters of a file's name.\r\n\r\nType the last three "
                              "characters of the names you want, such as 'htm' for '.htm' files or 'tml' for "
                              "'.html' files.")
                   .arg(QString::fromStdString(typed)));
  return true;
}

// The empty check comes before the length check, so an empty box adds nothing and shows no help.
// Only ASCII letters are lowered, so "HTM" is stored as "htm".
void frmFilters::btnAddFilter_Click() {
  FollowProject();
  if (Text1->text().isEmpty() || RefuseLongFilter(Text1->text().toStdString())) return;
  AddFilter(LowerAscii(Text1->text().toStdString()));
  Text1->clear();
  ListChanged();
}

// Any key other than 13 (Enter), or Enter with the box empty, does nothing here.
void frmFilters::Text1_KeyPress(int keyAscii) {
  if (keyAscii != 13 || Text1->text().isEmpty()) return;
  FollowProject();
  if (RefuseLongFilter(Text1->text().toStdString())) return;
  // As typed: the filters match without regard to case anyway.
  AddFilter(Text1->text().toStdString());
  Text1->clear();
  ListChanged();
}

// Consumes Enter only when there is text to add. Every other key, and Enter on an empty box, goes
// on to the base class.
bool frmFilters::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Text1 && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // With nothing typed there is nothing to add: Enter goes on to the
      // window, which presses Done, as in the keyword box.
      if (Text1->text().isEmpty()) return false;
      Text1_KeyPress(13);
      return true;
    }
  }
  return WizardPage::eventFilter(watched, event);
}

// Only the first selected item is removed, and only after the user confirms.
void frmFilters::btnRemoveFilter_Click() {
  FollowProject();
  const QList<QListWidgetItem*> selected = List1->selectedItems();
  if (selected.isEmpty()) {
    ShowHelp("Nothing Selected",
             "\r\nYou must select a filter to be removed by clicking on the filter in the filter list");
    return;
  }
  if (!UI().AskYesNo(kConfirmTitle, "Are you sure you want to remove the selected filter?")) return;
  // takeItem hands the item back to the caller, so it must be deleted here.
  delete List1->takeItem(List1->row(selected.front()));
  ListChanged();
}

void frmFilters::btnClearList_Click() {
  FollowProject();
  if (!UI().AskYesNo(kConfirmTitle, kClearQuestion)) return;
  List1->clear();
  ListChanged();
}

// After confirmation, DefaultFilters replaces whatever the list held.
void frmFilters::btnResetList_Click() {
  FollowProject();
  if (!UI().AskYesNo(kConfirmTitle, kClearQuestion)) return;
  SetDefaults();
  ListChanged();
}

// A failed save keeps the window open with the list intact. Unload happens only after a successful
// write.
void frmFilters::btnDone_Click() {
  FollowProject();
  if (SaveList()) Unload();
}

// errno is zeroed before each write so the error read afterward belongs to that write. saved_ is
// updated before the check file is written, so if only the check file fails, the list still counts
// as saved and true is returned.
bool frmFilters::SaveList() {
  errno = 0;
  if (!SaveFilters(project_, Items())) {
    const int error = errno;
    // The window stays open with the list, so nothing is lost.
    ReportError({"Tovalin could not save your filters.", "", ProjectFilePath(project_, ProjectFile::Filters),
                 SystemErrorText(error), "btnDone_Click.frmFilters"});
    return false;
  }
  saved_ = Items();
  const std::string checkPath = AppVars.AppPath + "LastProjFilters.chk";
  errno = 0;
  // The project number is written as the check file's text. A nonzero return is treated as a
  // failure and reported, but it does not undo the save.
  if (WriteTextFile(checkPath, project_, 1) != 0) {
    const int error = errno;
    ReportError({"Tovalin could not note which project's filters were saved last.", "", checkPath,
                 SystemErrorText(error), "btnDone_Click.frmFilters"});
  }
  return true;
}

// An element-by-element, order-sensitive comparison. An empty QString means nothing is unsaved.
QString frmFilters::UnsavedEdits() const { return Items() != saved_ ? QStringLiteral("the filter list") : QString(); }

// Saved into the store of the project the list belongs to.
bool frmFilters::SaveEdits() { return SaveList(); }

// Catches the user switching projects while this window stays open: the next activation reloads
// the list before it can be edited.
void frmFilters::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) FollowProject();
  WizardPage::changeEvent(event);
}

// The base class decides whether the close goes ahead. Runs are refreshed only when it does and
// the list differs from saved_. When the two are equal, runs already hold that list.
void frmFilters::closeEvent(QCloseEvent* event) {
  WizardPage::closeEvent(event);
  // Closed with its edits dropped: a run goes on with the saved list (or the
  // defaults), as the next load would read it.
  if (event->isAccepted() && Items() != saved_) HandToRuns(LoadProject(project_).filters);
}

// Each help button only fills the page's help panel through ShowHelp; none of them touches the
// list.
void frmFilters::hlpAddFilter_Click() {
  ShowHelp("Add a Filter",
           "Clicking the Add Filter button will add the filter you have entered into the filters list.");
}

void frmFilters::hlpRemoveFilter_Click() {
  ShowHelp("Remove a Filter",
           "Clicking the Remove button will remove the selected filter from your list.\r\n\r\nTo select a filter, "
           "just click on it in the list.");
}

void frmFilters::hlpClearList_Click() {
  ShowHelp("Clear the List",
           "Clicking the Clear button will remove all the filters from your list.Use this option if you'd like to "
           "clear your list and begin adding filters from scratch.\r\n\r\nNOTE:  Clearing the list to have the "
           "program use no filtering at all is not recommended.  If that's the result you'd like, simply go to the "
           "'Options' menu and uncheck 'Use File Extension Filters' to turn off filtering.  TURNING OFF FILTERS IS "
           "NOT ADVISED.");
}

// Shows help only. The confirmation and the reset itself are in btnResetList_Click.
void frmFilters::hlpResetList_Click() {
  ShowHelp("Reset Filter List", "Clicking the Reset button will reset the filter list to its default values.");
}

}  // namespace tovalin
