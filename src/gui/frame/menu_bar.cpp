#include "gui/frame/menu_bar.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace tovalin {

bool MenuAnswers(MenuKind kind, MenuItem item) {
  switch (kind) {
    case MenuKind::Silent: return false;
    case MenuKind::WizardNoTools: return item != MenuItem::EditFilters;
    case MenuKind::Wizard: return true;
    case MenuKind::Filters: return item == MenuItem::ReportingErrors || item == MenuItem::About;
    case MenuKind::About: return item == MenuItem::ReportingErrors;
    case MenuKind::ErrorReporting: return item == MenuItem::About;
  }
  return false;
}

namespace {

QMenu* AddMenu(QMenuBar* bar, const char* name, const QString& caption) {
  QMenu* menu = bar->addMenu(caption);
  menu->setObjectName(name);
  return menu;
}

QAction* AddItem(QMenu* menu, const char* name, const QString& caption, bool checkable = false, bool ticked = false) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(name);
  action->setCheckable(checkable);
  action->setChecked(ticked);
  return action;
}

}  // namespace

void CommonMenu::Build(QMenuBar* bar, MenuKind kind) {
  mnuFile = AddMenu(bar, "mnuFile", "&File");
  optFile_Exit = AddItem(mnuFile, "optFile_Exit", "E&xit");

  mnuOptions = AddMenu(bar, "mnuOptions", "&Options");
  optSubdirs = AddItem(mnuOptions, "optSubdirs", "Include &Subdirectories", true, true);
  optUseFilters = AddItem(mnuOptions, "optUseFilters", "Use &File Extension Filters", true, true);
  optShowWelcome = AddItem(mnuOptions, "optShowWelcome", "Show &Welcome Screen at Start", true);

  mnuTools = AddMenu(bar, "mnuTools", "&Tools");
  optFileFilters = AddItem(mnuTools, "optFileFilters", "Edit &File Extension Filters");

  mnuHelp = AddMenu(bar, "mnuHelp", "&Help");
  optHelp_ReportingErrors = AddItem(mnuHelp, "optHelp_ReportingErrors", "&Reporting Errors");
  sep1 = mnuHelp->addSeparator();
  sep1->setObjectName("sep1");
  optHelp_About = AddItem(mnuHelp, "optHelp_About", "&About");

  switch (kind) {
    case MenuKind::WizardNoTools:
    case MenuKind::Filters: mnuTools->menuAction()->setEnabled(false); break;
    case MenuKind::About:
      mnuOptions->menuAction()->setEnabled(false);
      mnuTools->menuAction()->setEnabled(false);
      optHelp_About->setEnabled(false);
      break;
    case MenuKind::ErrorReporting:
      mnuOptions->menuAction()->setEnabled(false);
      mnuTools->menuAction()->setEnabled(false);
      optHelp_ReportingErrors->setEnabled(false);
      break;
    case MenuKind::Silent:
    case MenuKind::Wizard: break;
  }
}

QAction* CommonMenu::Item(MenuItem item) const {
  switch (item) {
    case MenuItem::Exit: return optFile_Exit;
    case MenuItem::Subdirs: return optSubdirs;
    case MenuItem::UseFilters: return optUseFilters;
    case MenuItem::ShowWelcome: return optShowWelcome;
    case MenuItem::EditFilters: return optFileFilters;
    case MenuItem::ReportingErrors: return optHelp_ReportingErrors;
    case MenuItem::About: return optHelp_About;
  }
  return nullptr;
}

}  // namespace tovalin
