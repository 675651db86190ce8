#include "gui/pages/frmLoad.h"

#include <QMouseEvent>

#include "core/base/app_vars.h"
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
  explicit KeepSelectionOnEmptyClick(QListWidget* list) : QObject(list), list_(list) {
    list->viewport()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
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
  new KeepSelectionOnEmptyClick(lstProjNames);

  SetFirstFocus(lstProjNames);
  hlpList = MakePicture(page, "hlpList", QRect(528, 68, 25, 25), "?");

  connect(btnNext, &PictureBox::clicked, this, &frmLoad::btnNext_Click);
  connect(btnBack, &PictureBox::clicked, this, &frmLoad::btnBack_Click);
  connect(hlpList, &PictureBox::clicked, this, &frmLoad::hlpList_Click);
  connect(lstProjNames, &QListWidget::itemDoubleClicked, this, [this] { btnNext_Click(); });
  Form_Load();
}

void frmLoad::Form_Load() {
  SetupPage("bg_main01.jpg", true, true);
  hlpList->LoadPicture(ImgPath("btnHelp.jpg"));
  LoadProjectList();
  if (lstProjNames->count() > 0) lstProjNames->setCurrentRow(0);
}

void frmLoad::LoadProjectList() {
  for (auto& project : tovalin::LoadProjectList()) {
    lstProjNames->addItem(QString::fromStdString(project.name));
    names_.push_back(std::move(project.name));
    lstProjNums.push_back(std::move(project.number));
    lstDomainNames.push_back(std::move(project.domain));
  }
}

void frmLoad::btnNext_Click() {
  const int i = lstProjNames->currentRow();
  if (i < 0 || !lstProjNames->item(i)->isSelected()) {
    ShowHelp("Load Error",
             "Please select a project to load by clicking on it in the list or return to the main menu to create a "
             "new project.");
    return;
  }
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
