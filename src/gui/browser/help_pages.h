// The product web site's help and contact pages, opened from the Main Menu
// in the help window. The help window is wired in through SetHelpPageOpener;
// until then a request is only logged.
#pragma once

#include <functional>
#include <string>

namespace tovalin {

// Opens the help window on the product site's page at path ("/help",
// "/contact").
using HelpPageOpener = std::function<void(const std::string& path)>;
void SetHelpPageOpener(HelpPageOpener opener);

void OpenHelpPage(const std::string& path);

}  // namespace tovalin
