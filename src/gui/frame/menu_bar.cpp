#include "gui/frame/menu_bar.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QTimer>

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

// Escape in a menu of the bar shuts the menu and, as the toolkit has it,
// leaves the bar holding the keyboard with that menu's title current, which
// Tab and the arrows then move. Here Escape leaves the bar too: the focus goes
// back to the page's control that had it.
class EscapeLeavesBar : public QObject {
 public:
  explicit EscapeLeavesBar(QMenuBar* bar) : QObject(bar), bar_(bar) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show && bar_) {
      // The control to go back to (a menu opened by the pointer leaves the
      // bar none of its own).
      QWidget* focus = bar_->window()->focusWidget();
      if (focus && focus != bar_) page_focus_ = focus;
    } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
      // After the menu has handled the key and handed the keyboard to the bar.
      QTimer::singleShot(0, this, [this] {
        const auto barHolds = [this] { return bar_ && bar_->window()->focusWidget() == bar_; };
        if (!barHolds() || QApplication::activePopupWidget()) return;
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(bar_, &escape);
        if (barHolds() && page_focus_) page_focus_->setFocus(Qt::MenuBarFocusReason);
      });
    }
    return false;
  }

 private:
  QPointer<QMenuBar> bar_;
  QPointer<QWidget> page_focus_;
};

// Shows the bar's current title while the bar holds the keyboard (after Alt),
// which the desktop's style draws only while its menu is open.
class CurrentTitleShown : public QProxyStyle {
 public:
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    if (element == CE_MenuBarItem && widget && widget->hasFocus() && (option->state & State_Selected)) {
      if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
        QStyleOptionMenuItem shown = *item;
        shown.state |= State_Sunken;
        QProxyStyle::drawControl(element, &shown, painter, widget);
        return;
      }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
  }
};

}  // namespace

void CommonMenu::Build(QMenuBar* bar, MenuKind kind) {
  auto* style = new CurrentTitleShown;
  style->setParent(bar);
  bar->setStyle(style);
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
  auto* leave = new EscapeLeavesBar(bar);
  for (QMenu* menu : {mnuFile, mnuOptions, mnuTools, mnuHelp}) menu->installEventFilter(leave);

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
  // An item this kind of window does not answer is greyed rather than left
  // to look as if it did something; a menu left with nothing to choose is
  // greyed whole.
  for (const MenuItem item : {MenuItem::Exit, MenuItem::Subdirs, MenuItem::UseFilters, MenuItem::ShowWelcome,
                              MenuItem::EditFilters, MenuItem::ReportingErrors, MenuItem::About})
    if (!MenuAnswers(kind, item)) Item(item)->setEnabled(false);
  for (QMenu* menu : {mnuFile, mnuOptions, mnuTools, mnuHelp}) {
    bool any = false;
    for (const QAction* action : menu->actions()) any = any || (!action->isSeparator() && action->isEnabled());
    if (!any) menu->menuAction()->setEnabled(false);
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
