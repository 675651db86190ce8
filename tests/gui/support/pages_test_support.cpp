#include "gui/support/pages_test_support.h"

#include <QWidget>
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "core/base/app_vars.h"
#include "gui/browser/help_pages.h"
#include "gui/pages/frmDirectory.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace tovalin::test {

std::vector<std::string> ProjectEntries(const std::string& app) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(app)) {
    std::string name = e.path().filename().string();
    if (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0]))) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

void RemoveProjects(const std::string& app) {
  for (const auto& name : ProjectEntries(app)) RemoveAll(app + name);
}

void PagesTest::SetUp() {
  UiTest::SetUp();
  StartUp();
  SetHelpPageOpener([this](const std::string& path) { helpPages.push_back(path); });
  // Only the root: the test machine's own volumes play no part.
  SetVolumeLister([] { return std::vector<std::string>{"/"}; });
}

void PagesTest::TearDown() {
  SetVolumeLister(nullptr);
  SetHelpPageOpener(nullptr);
  UiTest::TearDown();
}

std::string PagesTest::app() const { return AppVars.AppPath; }

std::vector<std::pair<std::string, std::string>> PagesTest::Store(const std::string& number) const {
  return Snapshot(StorePath(number));
}

}  // namespace tovalin::test
