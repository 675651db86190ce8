/*
 * Hands the ShowWindow functions of the filter, About and Error Reporting windows to
 * SetSideWindowOpener, and a help-page opener that passes a path to frmHelp.
 */
#include "gui/wizard_windows.h"

#include <QString>

#include "gui/browser/frmHelp.h"
#include "gui/browser/help_pages.h"
#include "gui/frame/window_openers.h"
#include "gui/pages/frmAbout.h"
#include "gui/pages/frmErrorReporting.h"
#include "gui/pages/frmFilters.h"

namespace tovalin {

void RegisterWizardWindows() {
  SetSideWindowOpener(SideWindow::Filters, &frmFilters::ShowWindow);
  SetSideWindowOpener(SideWindow::About, &frmAbout::ShowWindow);
  SetSideWindowOpener(SideWindow::ErrorReporting, &frmErrorReporting::ShowWindow);
  // The path comes as a std::string and is converted to a QString for frmHelp::OpenPage.
  SetHelpPageOpener([](const std::string& path) { frmHelp::OpenPage(QString::fromStdString(path)); });
}

}  // namespace tovalin
