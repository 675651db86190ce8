// Wires the windows that other windows open by name or through the menu:
// the keyword page after the site-folder page, the filter window, About,
// Error Reporting, and the help window behind the Main Menu.
#pragma once

namespace tovalin {

void RegisterWizardWindows();

}  // namespace tovalin
