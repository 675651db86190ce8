// Start values of the shared state and the global lists.
#pragma once

#include <string>

namespace tovalin {

// Sets the application variables to their start values with appPath as <App>
// and loads the four global list files into frmLists.
void Init_Vars(const std::string& appPath);

}  // namespace tovalin
