// A project's store as the wizard pages leave it, written through the
// project's own save functions, so that a test's store can never drift from
// the program's format. Used by the tests and by tovalin-make-site --project.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/project/list_files.h"

namespace tovalin::test {

struct TestProject {
  std::string number = "0001";
  // Each part that is set is saved; a part left unset is not written.
  std::optional<std::string> name{};
  std::optional<std::string> domain{};
  std::optional<std::string> siteFolder{};           // saved as given
  std::optional<StringList> keywords{};              // saved in this order
  std::optional<std::string> keywordsPerFileName{};  // as typed
  std::optional<bool> usingCorvane{};
  std::optional<StringList> filters{};
};

// Makes <App>/NNNN/ and <App>/NNNN_store/ (<App> is AppVars.AppPath) and saves
// the parts that are set. False, with the path in *failed when given, when a
// folder or a file could not be made.
bool MakeTestProject(const TestProject& project, std::string* failed = nullptr);

// Names in <App> that belong to projects (they start with a digit), sorted.
std::vector<std::string> ProjectEntries(const std::string& app);
void RemoveProjects(const std::string& app);

}  // namespace tovalin::test
