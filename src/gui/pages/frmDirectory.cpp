/*
 * Builds the site-folder page. Form_Load gathers the volumes into the Drive1 combo box, opens Dir1
 * at a start folder and shows its volume. Drive1_Change and ShowDriveOf keep the combo and
 * drive_index_ in step with Dir1. Next checks the chosen folder, requires at least one file
 * beneath it, and saves the site folder. It then cleans and saves the domain before moving to the
 * keyword page. The volume source can be swapped through SetVolumeLister.
 */
#include "gui/pages/frmDirectory.h"

#include <QSignalBlocker>
#include <QStorageInfo>
#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>

#include "core/base/app_vars.h"
#include "core/base/error_report.h"
#include "core/base/user_interface.h"
#include "core/disk/file_services.h"
#include "core/project/project.h"
#include "core/project/project_files.h"
#include "gui/frame/page_controls.h"
#include "gui/pages/frmCreate.h"
#include "gui/pages/frmKeywords.h"
#include "gui/pages/frmLoad.h"
#include "gui/pages/frmLoadCreate.h"

namespace tovalin {

namespace {

std::vector<std::string> MountedVolumes() {
  std::vector<std::string> volumes;
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    // Volumes that are invalid or not ready are skipped; each root that is kept ends in '/'
    // through AddSlash.
    if (!volume.isValid() || !volume.isReady()) continue;
    const std::string root = AddSlash(volume.rootPath().toStdString());
    // Single files mounted into place are not volumes to browse.
    if (ifDirExists(root)) volumes.push_back(root);
  }
  return volumes;
}

VolumeLister& Lister() {
  // A function-local static, so SetVolumeLister and Form_Load share one lister that starts as
  // MountedVolumes.
  static VolumeLister lister = MountedVolumes;
  return lister;
}

const char* const kChooseYourSite = "Choose Your Site";

// Whether folder or one of its subfolders holds a file: a run over a tree
// without one would only report zeros. Each folder is looked into once, so a
// link back up the tree ends the search.
bool HoldsAnyFile(const std::string& folder, std::set<std::pair<std::uint64_t, std::uint64_t>>& seen) {
  // Entries are read once. Files are checked before any descent, so a file at this level answers
  // without opening subfolders.
  const std::vector<FolderEntry> entries = ListFolderEntries(folder);
  for (const FolderEntry& e : entries)
    if (e.kind == FolderEntry::Kind::File) return true;
  for (const FolderEntry& e : entries)
    if (e.kind == FolderEntry::Kind::Folder && seen.insert({e.dev, e.ino}).second &&
        HoldsAnyFile(AddSlash(folder + e.name), seen))
      return true;
  return false;
}

}  // namespace

// An empty lister restores the default, so tests can undo their own.
void SetVolumeLister(VolumeLister lister) { Lister() = lister ? std::move(lister) : VolumeLister(MountedVolumes); }

frmDirectory::frmDirectory(QWidget* parent) : WizardPage("frmDirectory", MenuKind::Wizard, parent) {
  QWidget* page = Canvas();
  Label1 = MakeHeading(page, "Label1", "Choose the location of your site", QRect(8, 0, 400, 17));

  Drive1 = new QComboBox(page);
  Drive1->setObjectName("Drive1");
  Drive1->setGeometry(8, 28, 224, 24);

  Dir1 = new FolderList(page);
  Dir1->setObjectName("Dir1");
  Dir1->setGeometry(8, 58, 224, 288);

  Label6 = new QLabel(
      "Use the controls to the left to navigate to the root directory of the site you'd like Tovalin to expand.  "
      "This site must be on your local computer.  Please choose the directory where your site files are located.",
      page);
  Label6->setObjectName("Label6");
  Label6->setWordWrap(true);
  Label6->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Label6->setGeometry(248, 32, 300, 100);

  hlpTitle = MakePicture(page, "hlpTitle", QRect(556, 32, 25, 25), "?");

  Label3 = new QLabel("(example:  /home/you/www/mysite/)", page);
  Label3->setObjectName("Label3");
  Label3->setGeometry(248, 136, 330, 18);

  Label2 = new QLabel("Your domain name:", page);
  Label2->setObjectName("Label2");
  Label2->setGeometry(248, 212, 300, 18);

  txtDomainName = new QLineEdit(page);
  txtDomainName->setObjectName("txtDomainName");
  txtDomainName->setGeometry(248, 234, 300, 24);

  hlpDomain = MakePicture(page, "hlpDomain", QRect(556, 234, 25, 25), "?");

  SetFirstFocus(Dir1);
  // The help beside the explanation is about the folder lists.
  SetReadingOrder({Drive1, Dir1, hlpTitle, txtDomainName, hlpDomain, btnBack, btnNext});
  connect(Drive1, &QComboBox::currentIndexChanged, this, [this] { Drive1_Change(); });
  connect(btnNext, &PictureBox::clicked, this, &frmDirectory::btnNext_Click);
  connect(btnBack, &PictureBox::clicked, this, &frmDirectory::btnBack_Click);
  connect(hlpTitle, &PictureBox::clicked, this, &frmDirectory::hlpTitle_Click);
  connect(hlpDomain, &PictureBox::clicked, this, &frmDirectory::hlpDomain_Click);
  Form_Load();
}

void frmDirectory::Form_Load() {
  SetupPage("bg_main01.jpg", true, true);
  hlpTitle->LoadPicture(ImgPath("btnHelp.jpg"));
  hlpDomain->LoadPicture(ImgPath("btnHelp.jpg"));

  volumes_ = Lister()();
  // "/" is added when missing so the list is never empty. Sorting puts it first, for example
  // before "/home/".
  if (std::find(volumes_.begin(), volumes_.end(), "/") == volumes_.end()) volumes_.push_back("/");
  std::sort(volumes_.begin(), volumes_.end());
  {
    // Without the blocker, the first addItem would select index 0 and run Drive1_Change, opening
    // that volume before the start folder is chosen.
    const QSignalBlocker quiet(Drive1);
    for (const auto& volume : volumes_) Drive1->addItem(QString::fromStdString(volume));
  }

  std::string problem;
  // The start folder falls back toward the volume holding the application. problem is filled when
  // the saved site-folder file could not be used.
  const std::string start = StartFolderForSitePage(VolumeOf(AppVars.AppPath, volumes_), &problem);
  // When the start folder cannot be opened, the application's own folder is opened instead.
  if (!Dir1->setPath(start)) Dir1->setPath(AppVars.AppPath);
  ShowDriveOf(Dir1->path());
  txtDomainName->setText(QString::fromStdString(AppVars.DomainName));
  if (!problem.empty())
    UI().ShowMessage(AppVars.AppTitle,
                     DamagedFileMessage(AppVars.ProjNum, AppVars.ProjectName, problem,
                                        ProjectFilePath(AppVars.ProjNum, ProjectFile::SiteFolder),
                                        "Choose the folder where your site files are located; Next saves it."));
}

void frmDirectory::ShowDriveOf(const std::string& folder) {
  // drive_index_ becomes -1 when the folder's volume is not offered, which leaves the combo with
  // no selection.
  const std::string volume = VolumeOf(folder, volumes_);
  auto it = std::find(volumes_.begin(), volumes_.end(), volume);
  drive_index_ = it == volumes_.end() ? -1 : static_cast<int>(it - volumes_.begin());
  // Blocked so that setting the index does not reopen Dir1 at the volume's root.
  const QSignalBlocker quiet(Drive1);
  Drive1->setCurrentIndex(drive_index_);
}

void frmDirectory::Drive1_Change() {
  const int i = Drive1->currentIndex();
  // Reselecting the volume already shown does nothing, so Dir1 keeps its deeper folder.
  if (i < 0 || i == drive_index_) return;
  // A volume that cannot be opened leaves the folder list where it was.
  if (!Dir1->setPath(volumes_[static_cast<std::size_t>(i)])) {
    const QSignalBlocker quiet(Drive1);
    // Puts the combo back on the volume still shown, without triggering this handler again.
    Drive1->setCurrentIndex(drive_index_);
    return;
  }
  drive_index_ = i;
}

// Said on every press, also when the panel already shows it.
void frmDirectory::RefuseFolder(const QString& why) { ShowHelpOpen(kChooseYourSite, why); }

void frmDirectory::btnNext_Click() {
  // The highlighted folder, or the open one when nothing else is.
  const std::string chosen = Dir1->entry(Dir1->listIndex());
  std::string site;
  // Only the Ok case fills site; every refusal returns before it is used.
  switch (CheckSiteFolder(chosen, &site)) {
    case SiteFolderCheck::Ok: break;
    case SiteFolderCheck::Unreadable:
      RefuseFolder(
          "Tovalin cannot read the folder you chose.  It may have been removed, or you may not have permission to "
          "open it.  Please choose the folder where your site files are located.");
      return;
    case SiteFolderCheck::HoldsApp:
      RefuseFolder(
          "The folder you chose holds Tovalin's own folder, where your projects and expanded sites are written.  "
          "Please choose the folder where your site files are located.");
      return;
    case SiteFolderCheck::InsideApp:
      RefuseFolder(
          "The folder you chose is Tovalin's own folder or lies inside it, where your projects and expanded sites "
          "are written.  Please choose the folder where your site files are located.");
      return;
  }
  // A fresh visited set on every press, scoped to this check.
  if (std::set<std::pair<std::uint64_t, std::uint64_t>> seen; !HoldsAnyFile(site, seen)) {
    RefuseFolder(
        "The folder you chose holds no files, and neither do its subfolders, so there is nothing to expand.  Please "
        "choose the folder where your site files are located.");
    return;
  }
  // Stored before the save below, so AppVars already holds the new folder even when the save
  // fails.
  AppVars.SiteDir = site;

  const std::string store = StorePath();
  if (!ifDirExists(store)) {
    // Nothing could be saved, so the page stays.
    ReportError({"The directory:", store, "does not exist.", "btnNext_Click.frmDirectory"});
    return;
  }
  // The site folder is saved before the domain is checked, so a refused domain still leaves the
  // new folder saved.
  if (!SaveSiteFolder(AppVars.ProjNum, AppVars.SiteDir)) return;

  const std::string typedDomain = txtDomainName->text().toStdString();
  std::string problem;
  const std::string domain = CleanDomain(typedDomain, &problem);
  if (domain.empty()) {
    ShowHelpOpen("Domain Name", problem.empty() ? QString(kNoDomainText) : QString::fromStdString(problem));
    return;
  }
  AppVars.DomainName = domain;
  if (!SaveDomain(AppVars.ProjNum, AppVars.DomainName)) return;

  MoveTo<frmKeywords>();
}

void frmDirectory::btnBack_Click() {
  // Only "load" returns to the load page; "create" and any other mode go to the load-or-create
  // page.
  if (AppVars.ProjectMode == "load")
    MoveTo<frmLoad>();
  else
    MoveTo<frmLoadCreate>();
}

void frmDirectory::hlpTitle_Click() {
  ShowHelp(kChooseYourSite,
           "With the drive and folder controls at the far left, you should navigate to the folder containing the "
           "local site you wish to expand and densify.  Once the correct folder is selected click 'Next' to "
           "proceed.");
}

void frmDirectory::hlpDomain_Click() {
  ShowHelp("Domain Name",
           "You've already chosen your domain name when you created your project.  If you'd like, you can change "
           "that setting on this screen before clicking 'Next' to move on.");
}

}  // namespace tovalin
