/*
 * Builds project folders and store files for tests through the program's own save functions, and
 * lists or removes the project entries in an <App> folder. MakeTestProject makes the two folders
 * first, then saves each optional part in a fixed order and stops at the first failure.
 */
#include "support/test_project.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "core/base/app_vars.h"
#include "core/disk/file_services.h"
#include "core/project/project.h"

namespace tovalin::test {

bool MakeTestProject(const TestProject& project, std::string* failed) {
  const std::string& n = project.number;
  // This reports the failing path to the caller, when a pointer was given, and makes the call
  // return false.
  auto fail = [&](const std::string& path) {
    if (failed) *failed = path;
    return false;
  };
  // Both folders must exist before any save, since every save writes into the store.
  for (const std::string& folder : {AppVars.AppPath + n + "/", StorePath(n)})
    if (!MakeDir(folder)) return fail(folder);

  // An unset part is skipped; the first save that fails ends the call, and later parts are not
  // written.
  if (project.name && !SaveProjectName(n, *project.name)) return fail(ProjectFilePath(n, ProjectFile::Name));
  if (project.domain && !SaveDomain(n, *project.domain)) return fail(ProjectFilePath(n, ProjectFile::Domain));
  if (project.siteFolder && !SaveSiteFolder(n, *project.siteFolder))
    return fail(ProjectFilePath(n, ProjectFile::SiteFolder));
  if (project.keywords && !SaveKeywords(n, *project.keywords)) return fail(ProjectFilePath(n, ProjectFile::Keywords));
  if (project.keywordsPerFileName && !SaveKeywordsPerFileName(n, *project.keywordsPerFileName))
    return fail(ProjectFilePath(n, ProjectFile::KeywordsPerFileName));
  if (project.usingCorvane && !SaveUsingCorvane(n, *project.usingCorvane))
    return fail(ProjectFilePath(n, ProjectFile::Settings));
  if (project.filters && !SaveFilters(n, *project.filters)) return fail(ProjectFilePath(n, ProjectFile::Filters));
  return true;
}

std::vector<std::string> ProjectEntries(const std::string& app) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(app)) {
    std::string name = e.path().filename().string();
    // For example, "0001", "0001_store" and "notes" give "0001" and "0001_store".
    if (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0]))) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

void RemoveProjects(const std::string& app) {
  for (const auto& name : ProjectEntries(app)) std::filesystem::remove_all(app + name);
}

}  // namespace tovalin::test
