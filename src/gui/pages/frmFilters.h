// The file-extension filter window: the project's filters, edited here and in
// force for a run at once. There is one instance. Tools > Edit File Extension
// Filters shows it; a run that starts while it is not loaded loads it hidden.
// Done saves the list to <App>/NNNN_store/filters.lst.
//
// The list belongs to the project it was loaded for: when another project
// has been chosen since, the window reloads from that project's file before
// it is shown, used or saved, so one project's filters never reach another's
// store.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <string>
#include <vector>

#include "gui/frame/page_frame.h"

namespace tovalin {

class frmFilters : public WizardPage {
  Q_OBJECT

 public:
  // The loaded window, or nullptr.
  static frmFilters* Loaded();
  // The window, loaded hidden when it is not loaded.
  static frmFilters* Instance();
  // Tools > Edit File Extension Filters: shows the window beside current
  // (loading it first when needed), with the list it holds.
  static void ShowWindow(QWidget* current);
  // The filter list a run starts with: the window's list, the window loaded
  // hidden when needed.
  static std::vector<std::string> FiltersForRun();

  // The filters, top to bottom.
  std::vector<std::string> Items() const;
  // The project whose list the window holds.
  const std::string& Project() const { return project_; }

  void btnAddFilter_Click();
  // Acts on Enter only.
  void Text1_KeyPress(int keyAscii);
  void btnRemoveFilter_Click();
  void btnClearList_Click();
  void btnResetList_Click();
  void btnDone_Click();
  void hlpAddFilter_Click();
  void hlpRemoveFilter_Click();
  void hlpClearList_Click();
  void hlpResetList_Click();
  // Filters changed and not saved yet; saved as Done saves them.
  QString UnsavedEdits() const override;
  bool SaveEdits() override;

  QLabel* Label1 = nullptr;
  QLabel* Label3 = nullptr;
  QLineEdit* Text1 = nullptr;
  PictureBox* btnAddFilter = nullptr;
  PictureBox* hlpAddFilter = nullptr;
  QLabel* Label2 = nullptr;
  QListWidget* List1 = nullptr;
  PictureBox* btnRemoveFilter = nullptr;
  PictureBox* hlpRemoveFilter = nullptr;
  PictureBox* btnClearList = nullptr;
  PictureBox* hlpClearList = nullptr;
  PictureBox* btnResetList = nullptr;
  PictureBox* hlpResetList = nullptr;
  QLabel* lblFilterCount = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* lblDetails = nullptr;
  PictureBox* btnDone = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  frmFilters();
  void Form_Load();
  // Fills the list from the current project's file, or with the defaults.
  void FillList();
  // Reloads when the current project is no longer the window's own.
  void FollowProject();
  void AddFilter(const std::string& filter);
  // A filter longer than a name's last three characters, which the walk
  // compares, could never match: says so in the help panel and keeps the
  // text for correcting. True when refused.
  bool RefuseLongFilter(const std::string& typed);
  void SetDefaults();
  // Shows the count and hands the list to a run in progress.
  void ListChanged();

  // Writes the list into its project's store; false (after the report) when
  // it could not.
  bool SaveList();

  std::string project_;
  // The list as loaded or last saved.
  std::vector<std::string> saved_;
};

}  // namespace tovalin
