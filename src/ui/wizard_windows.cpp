/*
 * Registers how the wizard opens windows: the keyword page by name, created and shown on each
 * request; the filter, About and error-reporting side windows through their ShowWindow; and help
 * pages by path, converted to QString for the help window.
 */
#include "ui/wizard_windows.h"

#include <QString>

#include "reports/frmHelp.h"
#include "ui/frmAbout.h"
#include "ui/frmErrorReporting.h"
#include "ui/frmFilters.h"
#include "ui/frmKeywords.h"
#include "ui/help_pages.h"
#include "ui/page_openers.h"
#include "ui/window_openers.h"

namespace tovalin {

void RegisterWizardWindows() {
  SetPageOpener("frmKeywords", []() -> QWidget* {
    auto* page = new frmKeywords;
    page->show();
    return page;
  });
  SetSideWindowOpener(SideWindow::Filters, &frmFilters::ShowWindow);
  SetSideWindowOpener(SideWindow::About, &frmAbout::ShowWindow);
  SetSideWindowOpener(SideWindow::ErrorReporting, &frmErrorReporting::ShowWindow);
  SetHelpPageOpener([](const std::string& path) { frmHelp::OpenPage(QString::fromStdString(path)); });
}

}  // namespace tovalin
