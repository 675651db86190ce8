/*
 * Defines the shared AppVars and frmLists, and builds the project's folders from AppPath and a
 * project number: AppPath "/a/" with "0001" gives "/a/0001_store/".
 */
#include "core/base/app_vars.h"

namespace tovalin {

AppVarsData AppVars;
ListsForm frmLists;

const char* const kProductSiteDomain = "tovalin.example";
const char* const kSupportEmail = "support@tovalin.example";

std::string StorePath() { return StorePath(AppVars.ProjNum); }
std::string StorePath(std::string_view number) { return AppVars.AppPath + std::string(number) + "_store/"; }
std::string NewSitePath() { return AppVars.AppPath + AppVars.ProjNum + "/"; }

}  // namespace tovalin
