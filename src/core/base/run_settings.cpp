/*
 * Copies every field of AppVars and frmLists into a fresh RunSettings; the lists are copied as
 * whole vectors, and the folder paths are built from AppVars at the moment of the call.
 */
#include "core/base/run_settings.h"

#include "core/base/app_vars.h"

namespace tovalin {

RunSettings CurrentRunSettings() {
  RunSettings s;
  s.appPath = AppVars.AppPath;
  s.project = AppVars.ProjNum;
  s.projectName = AppVars.ProjectName;
  s.siteDir = AppVars.SiteDir;
  s.newSite = NewSitePath();
  s.store = StorePath();
  s.domain = AppVars.DomainName;
  s.keywordsPerFilename = AppVars.KeywordsPerFilename;
  s.usingCorvane = AppVars.UsingCorvane;
  s.keywords = frmLists.lstKeywords;
  s.ListDomainExtensions = frmLists.ListDomainExtensions;
  s.ListLinkTrash = frmLists.ListLinkTrash;
  s.ListIndexes = frmLists.ListIndexes;
  s.lstMediaExtensions = frmLists.lstMediaExtensions;
  return s;
}

}  // namespace tovalin
