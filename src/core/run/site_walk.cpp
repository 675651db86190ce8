#include "core/run/site_walk.h"

#include <climits>
#include <cstring>

#include "core/base/app_vars.h"
#include "core/base/error_report.h"
#include "core/base/strings.h"
#include "core/disk/file_services.h"
#include "core/links/walk_folder.h"
#include "core/run/run_control.h"
#include "core/run/run_counters.h"

namespace tovalin {

namespace {

std::string LastThree(std::string_view name) {
  return LowerAscii(name.size() > 3 ? name.substr(name.size() - 3) : name);
}

// Files can go away while the walk runs (an editor's temporary file, a sync
// tool); such a file is left out and said so, the walk goes on.
void ReportVanished(const std::string& path) {
  DebugReport({"Something is screwy.  A file that was found during a directory sweep is not found now:  ", path,
               "ProcessTheDirectory().frmProcess"});
}

// A file or folder of the site that is there but cannot be read (its
// permissions, a path longer than the system takes) is left out, reported as
// a page that cannot be read is, and counted for the run's end.
void ReportUnreadable(const std::string& path, const char* what) {
  ++Counters().ReadErrors;
  ReportError({std::string("Unable to read ") + what + ":", path, "", "ProcessTheDirectory().frmProcess"});
}

void CountMediaFile(std::string_view name) {
  const std::size_t row = MediaRowOf(name);
  if (row == std::string::npos) return;
  ++Counters().MediaFilesFound;
  if (row < frmLists.lstMediaFilesCnt.size()) ++frmLists.lstMediaFilesCnt[row];
}

void CopyUnchanged(const std::string& path) {
  const std::string target = NewSiteTarget(path);
  if (target.empty() || !IsInsideRoot(NewSitePath(), target)) {
    ++Counters().WriteErrors;
    ReportError({"Unable to copy file:", path, "to file:", target, "", "CopyFile.FileHandle"});
    return;
  }
  // CopyFile reports its own failure; the count is for the report.
  if (CopyFile(path, target) != 0) ++Counters().WriteErrors;
}

void HandleFile(const std::string& folder, const std::string& name, RunControls& controls,
                const PageHandler& expandPage) {
  const std::string path = folder + name;
  Counters().SetCurrentFile(path);
  if (!FileExists(path)) {
    if (path.size() >= PATH_MAX)
      ReportUnreadable(path, "file");
    else
      ReportVanished(path);
    return;
  }

  bool passes;
  if (controls.UseFileExtensionFilters) {
    passes = PassesFilter(name, controls.Filters());
  } else {
    // Every file counts as a page then, but rewriting a picture or an archive
    // as text would ruin it: a file holding a NUL byte is copied as it is.
    auto bytes = LoadFile(path);
    if (!bytes) {
      ReportVanished(path);
      return;
    }
    passes = !IsBinaryText(*bytes);
  }
  AppVars.FilePasses = passes;

  CountMediaFile(name);

  if (passes)
    expandPage(folder, name, controls);
  else
    CopyUnchanged(path);
  AppVars.FilePasses = false;
}

// The program's own folder is never walked: its new site would feed itself.
bool IsProgramFolder(const std::string& folder) {
  return !AppVars.AppPath.empty() && (IsInsideRoot(AppVars.AppPath, folder) || IsInsideRoot(folder, AppVars.AppPath));
}

}  // namespace

bool PassesFilter(std::string_view name, const std::vector<std::string>& filters) {
  const std::string tail = LastThree(name);
  for (const auto& filter : filters)
    if (LowerAscii(filter) == tail) return true;
  return false;
}

std::size_t MediaRowOf(std::string_view name) {
  const std::string tail = LastThree(name);
  const auto& extensions = frmLists.lstMediaExtensions;
  for (std::size_t row = 0; row < extensions.size(); ++row)
    if (LowerAscii(extensions[row]) == tail) return row;
  return std::string::npos;
}

bool IsBinaryText(std::string_view bytes) { return std::memchr(bytes.data(), '\0', bytes.size()) != nullptr; }

std::string NewSiteTarget(std::string_view sitePath) {
  const std::string& site = AppVars.SiteDir;
  if (site.empty() || !StartsWith(sitePath, site) || sitePath.size() == site.size()) return {};
  return NewSitePath() + std::string(sitePath.substr(site.size()));
}

void ProcessTheDirectory(const std::string& folder, RunControls& controls, const PageHandler& expandPage) {
  const std::string here = AddSlash(folder);
  SetWalkFolder(here);
  LookAfresh();

  // The listing is taken once, when the folder's turn begins.
  bool unreadable = false;
  const std::vector<std::string> files = ListFiles(here, &unreadable);
  if (unreadable) {
    ReportUnreadable(here, "folder");
    return;
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (controls.CheckCancel()) {
      AppVars.CancelRun = true;
      return;
    }
    HandleFile(here, files[i], controls, expandPage);
  }

  if (!controls.IncludeSubdirectories) return;

  const std::vector<std::string> subfolders = ListFolders(here, &unreadable);
  if (unreadable) ReportUnreadable(here, "folder");
  for (std::size_t k = 0; k < subfolders.size(); ++k) {
    if (controls.CheckCancel()) {
      AppVars.CancelRun = true;
      return;
    }
    if (IsProgramFolder(subfolders[k])) continue;
    ProcessTheDirectory(subfolders[k], controls, expandPage);
    SetWalkFolder(here);
  }
}

}  // namespace tovalin
