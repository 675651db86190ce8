/*
 * Helpers and fixture setup for the project page tests. PagesTest starts from UiTest's fresh
 * state, then swaps in a plain keyword page, a recorder for help requests and a volume list that
 * contains only the root. TearDown clears those hooks before UiTest cleans up. SaveProject and
 * Store write and read a project's store in the same format the pages use.
 */
#include "ui/pages_test_support.h"

#include <QWidget>
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "common/test_dirs.h"
#include "store/app_vars.h"
#include "ui/frmDirectory.h"
#include "ui/help_pages.h"
#include "ui/page_openers.h"

namespace fs = std::filesystem;

namespace tovalin::test {

void MakeFolders(const std::string& path) { fs::create_directories(path); }

std::vector<std::pair<std::string, std::string>> Snapshot(const std::string& root) {
  std::vector<std::pair<std::string, std::string>> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_regular_file(ec) && !it->is_symlink(ec))
      files.emplace_back(fs::relative(it->path(), root).string(), ReadFile(it->path().string()));
  }
  std::sort(files.begin(), files.end());
  return files;
}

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
  SetPageOpener("frmKeywords", [] {
    auto* page = new QWidget;
    page->setObjectName("frmKeywords");
    page->setAttribute(Qt::WA_DeleteOnClose);
    page->show();
    return page;
  });
  // Help requests are only recorded in helpPages, so no browser ever opens.
  SetHelpPageOpener([this](const std::string& path) { helpPages.push_back(path); });
  // Only the root: the test machine's own volumes play no part.
  SetVolumeLister([] { return std::vector<std::string>{"/"}; });
}

void PagesTest::TearDown() {
  // Each hook is cleared before UiTest::TearDown, so no later test inherits a lambda that captures
  // this fixture.
  SetVolumeLister(nullptr);
  SetHelpPageOpener(nullptr);
  SetPageOpener("frmKeywords", nullptr);
  UiTest::TearDown();
}

std::string PagesTest::app() const { return AppVars.AppPath; }

std::vector<std::pair<std::string, std::string>> PagesTest::Store(const std::string& number) const {
  return Snapshot(app() + number + "_store");
}

void PagesTest::SaveProject(const std::string& number, const std::string& name, const std::string& domain) {
  MakeFolders(app() + number);
  // WriteFile makes the _store folder, and the record ends in "[]\r\n", matching the store format.
  WriteFile(app() + number + "_store/" + number + ".name", name + "[]\r\n");
  WriteFile(app() + number + "_store/" + number + ".dom", domain + "[]\r\n");
}

}  // namespace tovalin::test
