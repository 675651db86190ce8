#include "core/project/project_files.h"

#include <unistd.h>

#include <cerrno>

#include "core/base/app_vars.h"
#include "core/base/error_report.h"
#include "core/base/random.h"
#include "core/base/strings.h"
#include "core/disk/disk_entries.h"
#include "core/disk/file_services.h"
#include "core/project/project.h"
#include "core/project/settings.h"

namespace tovalin {

namespace {

// Project numbers are counted in a 16-bit counter; numbers beyond its reach
// are never probed.
constexpr long kLastProjectNumber = 32766;

std::string ProjectNumber(long n) { return PadNumber(n, 4); }

// Through the file services, so that a test can make the folder unreadable.
bool CanList(const std::string& folder) {
  return disk::ListEntries(folder).has_value() && ::access(folder.c_str(), R_OK | X_OK) == 0;
}

}  // namespace

std::string CleanDomain(std::string_view typed) {
  std::string domain = StripString(typed, "http://", 1);
  domain = StripString(domain, "www.", 1);
  domain = StripString(domain, "/", 0);
  return StripString(domain, "\\", 0);
}

std::optional<std::string> FirstFreeProjectNumber() {
  for (long n = 1; n <= kLastProjectNumber; ++n) {
    std::string number = ProjectNumber(n);
    if (!ifDirExists(AppVars.AppPath + number + "/")) return number;
  }
  return std::nullopt;
}

std::optional<std::string> CreateProject(const std::string& projectName, const std::string& domainName) {
  auto number = FirstFreeProjectNumber();
  if (!number) return std::nullopt;
  const std::string siteFolder = AppVars.AppPath + *number + "/";
  const std::string storeFolder = StorePath(*number);
  // A store folder left without its new-site folder is taken over, so it must
  // survive a failure here.
  const bool storeWasThere = ifDirExists(storeFolder);

  auto undo = [&] {
    if (!storeWasThere) ::rmdir(storeFolder.c_str());
    ::rmdir(siteFolder.c_str());
  };
  auto folderFailed = [&](const std::string& folder) {
    const int error = errno;
    ReportError({"An error occured while trying to create the directory:", folder, SystemErrorText(error),
                 "btnNext_Click.frmCreate"});
    undo();
    return std::nullopt;
  };

  if (!MakeDir(siteFolder)) return folderFailed(siteFolder);
  if (!MakeDir(storeFolder)) return folderFailed(storeFolder);

  auto fileFailed = [&](ProjectFile file) {
    const int error = errno;
    ReportError({"An error occured while trying to write the file:", ProjectFilePath(*number, file),
                 SystemErrorText(error), "btnNext_Click.frmCreate"});
    undo();
    return std::nullopt;
  };
  if (!SaveProjectName(*number, projectName)) return fileFailed(ProjectFile::Name);
  if (!SaveDomain(*number, domainName)) return fileFailed(ProjectFile::Domain);
  return number;
}

std::string getProjectName(const std::string& number, int kind) {
  const std::string path = ProjectFilePath(number, kind < 1 ? ProjectFile::Name : ProjectFile::Domain);
  if (!FileExists(path)) {
    ReportError({"Error:", "The project storage file:", path, "could not be found.", "", "getProjectName.frmLoad"});
    return {};
  }
  ValueFile file = ReadTextFile(path);
  if (file.status != ValueFile::Status::Ok) {
    ReportError({"Error:",
                 "A valid project name could not be found due to the lack of the proper delimeters [] being "
                 "found in file:",
                 path, "", "getProjectName.frmLoad"});
    return {};
  }
  return file.value;
}

std::vector<SavedProject> LoadProjectList() {
  std::vector<SavedProject> projects;
  for (long n = 1; n <= kLastProjectNumber; ++n) {
    std::string number = ProjectNumber(n);
    if (!ifDirExists(StorePath(number))) break;
    SavedProject project;
    project.name = getProjectName(number, 0);
    project.domain = getProjectName(number, 1);
    project.number = std::move(number);
    projects.push_back(std::move(project));
  }
  return projects;
}

std::string StartFolderForSitePage(const std::string& volumeRoot) {
  // A saved folder that is gone (or a file without its end mark) falls back
  // to the choices below.
  const std::string saved = LoadProject(AppVars.ProjNum).siteFolder;
  if (!saved.empty() && ifDirExists(saved)) return AddSlash(saved);
  const std::string bang = AddSlash(volumeRoot) + "!!/";
  if (ifDirExists(bang)) return bang;
  return AppVars.AppPath;
}

std::string VolumeOf(const std::string& folder, const std::vector<std::string>& volumes) {
  std::string best = "/";
  for (const auto& volume : volumes) {
    const std::string root = AddSlash(volume);
    if (root.size() > best.size() && IsInsideRoot(root, folder)) best = root;
  }
  return best;
}

SiteFolderPlace PlaceSiteFolder(const std::string& folder, SiteFolderFrom from) {
  const auto real = [from](const std::string& path) -> std::optional<std::string> {
    if (path.empty()) return std::nullopt;
    if (auto found = CanonicalFolder(path)) return found;
    if (from != SiteFolderFrom::Store) return std::nullopt;
    // Stored in another letter case than the disk has.
    if (auto found = ResolveCase(path)) return CanonicalFolder(*found);
    return std::nullopt;
  };
  SiteFolderPlace place;
  place.app = real(AppVars.AppPath).value_or(AppVars.AppPath);
  const auto site = real(folder);
  if (!site) return place;
  place.folder = *site;
  if (from == SiteFolderFrom::Listing && !CanList(*site)) return place;
  if (IsInsideRoot(place.app, *site))
    place.check = SiteFolderCheck::InsideApp;
  else if (IsInsideRoot(*site, place.app))
    place.check = SiteFolderCheck::HoldsApp;
  else
    place.check = SiteFolderCheck::Ok;
  return place;
}

SiteFolderCheck CheckSiteFolder(const std::string& folder, std::string* canonical) {
  const SiteFolderPlace place = PlaceSiteFolder(folder, SiteFolderFrom::Listing);
  if (place.check == SiteFolderCheck::Ok && canonical) *canonical = place.folder;
  return place.check;
}

}  // namespace tovalin
