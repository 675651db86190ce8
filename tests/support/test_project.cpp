#include "support/test_project.h"

#include "core/base/app_vars.h"
#include "core/disk/file_services.h"
#include "core/project/project.h"

namespace tovalin::test {

bool MakeTestProject(const TestProject& project, std::string* failed) {
  const std::string& n = project.number;
  auto fail = [&](const std::string& path) {
    if (failed) *failed = path;
    return false;
  };
  for (const std::string& folder : {AppVars.AppPath + n + "/", StorePath(n)})
    if (!MakeDir(folder)) return fail(folder);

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

}  // namespace tovalin::test
