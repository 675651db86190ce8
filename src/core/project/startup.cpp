#include "core/project/startup.h"

#include "core/base/app_vars.h"
#include "core/disk/file_services.h"
#include "core/project/list_files.h"
#include "core/project/settings.h"

namespace tovalin {

void Init_Vars(const std::string& appPath) {
  // The file services follow no symbolic link, so <App> is kept in its
  // symlink-free form.
  auto real = CanonicalFolder(appPath);
  AppVars.AppPath = real ? *real : AddSlash(appPath);
  AppVars.ShowWelcome = GetVariable("ShowWelcome", 0);
  AppVars.AppTitle = "Tovalin";
  AppVars.StdWidth = 600;
  AppVars.StdHeight = 435;
  AppVars.AskBeforeExit = true;
  AppVars.UsingCorvane = false;
  LoadList("lst", "domains", frmLists.ListDomainExtensions);
  LoadList("lst", "LinkTrash", frmLists.ListLinkTrash);
  LoadList("lst", "Indexes", frmLists.ListIndexes);
  LoadList("lst", "MediaExtensions", frmLists.lstMediaExtensions);
}

}  // namespace tovalin
