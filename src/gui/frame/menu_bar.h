// The menu bar that the pages and their side windows share. Every window holds
// its own copy with its own ticks; which items a window answers and which
// menus it switches off depends on the kind of window.
#pragma once

class QAction;
class QMenu;
class QMenuBar;

namespace tovalin {

enum class MenuKind {
  Silent,          // Welcome page, progress page: no item does anything (all greyed)
  WizardNoTools,   // Main Menu to Load a Saved Project: no project yet, Tools off
  Wizard,          // site-folder page to the run page: everything
  Filters,         // filter window: its Help items only, Tools off
  About,           // About window: Reporting Errors only
  ErrorReporting,  // Error Reporting window: About only
};

enum class MenuItem { Exit, Subdirs, UseFilters, ShowWelcome, EditFilters, ReportingErrors, About };

// Whether a window of this kind acts on the item; when not, choosing the
// item changes nothing, not even its tick.
bool MenuAnswers(MenuKind kind, MenuItem item);

struct CommonMenu {
  QMenu* mnuFile = nullptr;
  QAction* optFile_Exit = nullptr;
  QMenu* mnuOptions = nullptr;
  QAction* optSubdirs = nullptr;
  QAction* optUseFilters = nullptr;
  QAction* optShowWelcome = nullptr;
  QMenu* mnuTools = nullptr;
  QAction* optFileFilters = nullptr;
  QMenu* mnuHelp = nullptr;
  QAction* optHelp_ReportingErrors = nullptr;
  QAction* sep1 = nullptr;
  QAction* optHelp_About = nullptr;

  // Fills the bar in its fresh state (both run switches ticked, Show Welcome
  // not ticked), then switches off what this kind of window switches off and
  // greys every item it does not answer.
  void Build(QMenuBar* bar, MenuKind kind);

  QAction* Item(MenuItem item) const;
};

}  // namespace tovalin
