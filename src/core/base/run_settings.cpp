#include "core/base/run_settings.h"

#include "core/base/app_vars.h"

namespace tovalin {

RunSettings CurrentRunSettings() {
  RunSettings s;
  s.appPath = AppVars.AppPath;
  s.project = AppVars.ProjNum;
  s.siteDir = AppVars.SiteDir;
  s.newSite = NewSitePath();
  s.store = StorePath();
  s.domain = AppVars.DomainName;
  s.keywordsPerFilename = AppVars.KeywordsPerFilename;
  s.usingCorvane = AppVars.UsingCorvane;
  s.keywords = frmLists.lstKeywords;
  return s;
}

}  // namespace tovalin
