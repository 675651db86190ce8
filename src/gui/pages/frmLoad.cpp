/*
 * Lists the saved projects and hands the chosen one to the rest of the wizard. LoadProjectList
 * fills the visible list and three parallel vectors (names_, lstProjNums, lstDomainNames), where
 * index i matches row i. It then reports damaged project files, each one only once per run. Next,
 * or a double click, copies row i's entries into AppVars and moves to the directory page. A
 * viewport event filter drops presses on empty space, so the selection survives them.
 */
#include "gui/pages/frmLoad.h"

#include <QMouseEvent>
#include <algorithm>
#include <set>

#include "core/base/app_vars.h"
#include "core/base/error_report.h"
#include "core/base/user_interface.h"
#include "core/project/project.h"
#include "core/project/project_files.h"
#include "gui/frame/page_controls.h"
#include "gui/pages/frmDirectory.h"
#include "gui/pages/frmLoadCreate.h"

namespace tovalin {

namespace {

// A click below the last project would clear the selection, and Next would
// then ask for a project although one was chosen: such clicks are dropped.
class KeepSelectionOnEmptyClick : public QObject {
 public:
  // Parented to the list, so it is deleted with it; the filter sits on the viewport because mouse
  // presses go there, not to the list itself.
  explicit KeepSelectionOnEmptyClick(QListWidget* list) : QObject(list), list_(list) {
    list->viewport()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // Events other than presses and double clicks pass through.
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // Returning true swallows a press that hits no item; presses on items go through.
    return !list_->indexAt(mouse->position().toPoint()).isValid();
  }

 private:
  QListWidget* list_;
};

}  // namespace

frmLoad::frmLoad(QWidget* parent) : WizardPage("frmLoad", MenuKind::WizardNoTools, parent) {
  QWidget* page = Canvas();
  Label1 = MakeHeading(page, "Label1", "Load a Saved Project", QRect(8, 0, 300, 17));

  Label3 = new QLabel("Here are your available saved projects", page);
  Label3->setObjectName("Label3");
  Label3->setGeometry(40, 44, 400, 18);

  lstProjNames = new QListWidget(page);
  lstProjNames->setObjectName("lstProjNames");
  lstProjNames->setSelectionMode(QAbstractItemView::SingleSelection);
  lstProjNames->setGeometry(40, 68, 480, 264);
  // Owned by the list, so no pointer needs to be kept.
  new KeepSelectionOnEmptyClick(lstProjNames);

  SetFirstFocus(lstProjNames);
  hlpList = MakePicture(page, "hlpList", QRect(528, 68, 25, 25), "?");
  SetReadingOrder({lstProjNames, hlpList, btnBack, btnNext});

  connect(btnNext, &PictureBox::clicked, this, &frmLoad::btnNext_Click);
  connect(btnBack, &PictureBox::clicked, this, &frmLoad::btnBack_Click);
  connect(hlpList, &PictureBox::clicked, this, &frmLoad::hlpList_Click);
  // A double click runs Next's checks.
  connect(lstProjNames, &QListWidget::itemDoubleClicked, this, [this] { btnNext_Click(); });
  Form_Load();
}

void frmLoad::Form_Load() {
  SetupPage("bg_main01.jpg", true, true);
  hlpList->LoadPicture(ImgPath("btnHelp.jpg"));
  LoadProjectList();
  // The first row starts selected, so Next works without a click; an empty list leaves no row, and
  // Next then shows the load error.
  if (lstProjNames->count() > 0) lstProjNames->setCurrentRow(0);
}

void frmLoad::LoadProjectList() {
  std::vector<DamagedProjectFile> damaged;
  for (auto& project : ReadProjectList(damaged)) {
    // A project's name counts as lost when the damaged list holds a name file with its number.
    const bool nameLost = std::any_of(damaged.begin(), damaged.end(), [&](const DamagedProjectFile& file) {
      return file.isName && file.number == project.number;
    });
    // A project whose name cannot be read is still listed, by its number.
    lstProjNames->addItem(nameLost ? QStringLiteral("(project %1)").arg(QString::fromStdString(project.number))
                                   : QString::fromStdString(project.name));
    // names_ keeps the name as read, whatever the row shows.
    names_.push_back(std::move(project.name));
    lstProjNums.push_back(std::move(project.number));
    lstDomainNames.push_back(std::move(project.domain));
  }
  TellDamaged(damaged);
}

void frmLoad::TellDamaged(const std::vector<DamagedProjectFile>& damaged) {
  // Static, so it lasts across calls and page instances for the whole run; insert(...).second is
  // false for a path already told.
  static std::set<std::string> told;
  std::string text;
  for (const DamagedProjectFile& file : damaged) {
    if (!told.insert(file.path).second) continue;
    // The project's name for the message, or "" when its number is not listed.
    const auto at = std::find(lstProjNums.begin(), lstProjNums.end(), file.number);
    const std::string name =
        at == lstProjNums.end() ? std::string() : names_[static_cast<std::size_t>(at - lstProjNums.begin())];
    const std::string wrong =
        std::string(file.isName ? "the file that holds its name" : "the file that holds its domain") +
        (file.missing ? " is missing." : " has lost its end mark [].");
    const std::string todo =
        file.isName ? "It is listed by its number.  To give it its name again, write the name followed by [] into "
                      "this file with a text editor."
                    : "You can still load it: type its domain again on the site-folder page, where Next saves it.";
    // All files go into one dialog, separated by blank lines.
    if (!text.empty()) text += "\r\n\r\n";
    text += DamagedFileMessage(file.number, name, wrong, file.path, todo);
  }
  // No dialog when nothing is damaged or every file was already told.
  if (!text.empty()) UI().ShowMessage(AppVars.AppTitle, text);
}

void frmLoad::btnNext_Click() {
  const int i = lstProjNames->currentRow();
  // A current row whose item is not selected counts as no choice.
  if (i < 0 || !lstProjNames->item(i)->isSelected()) {
    ShowHelp("Load Error",
             "Please select a project to load by clicking on it in the list or return to the main menu to create a "
             "new project.");
    return;
  }
  // i is 0 or more here, and the vectors share the list's row order.
  const auto at = static_cast<std::size_t>(i);
  AppVars.ProjectName = names_[at];
  AppVars.ProjNum = lstProjNums[at];
  AppVars.DomainName = lstDomainNames[at];
  AppVars.ProjectMode = "load";
  MoveTo<frmDirectory>();
}

void frmLoad::btnBack_Click() { MoveTo<frmLoadCreate>(); }

void frmLoad::hlpList_Click() {
  ShowHelp("Project List", "This is a master list of all the projects you have created to date.");
}

}  // namespace tovalin
