// Wires the windows that other windows open through the menu: the filter
// window, About, Error Reporting, and the help window behind the Main Menu.
#pragma once

namespace tovalin {

void RegisterWizardWindows();

}  // namespace tovalin
