// Support of the project page tests: a fixture that starts the program's
// state in its own <App>, stands in for the keyword page and the help window,
// and offers folder and whole-tree helpers.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ui/ui_fixture.h"

namespace tovalin::test {

void MakeFolders(const std::string& path);
// Every regular file below root as (relative path, bytes), sorted.
std::vector<std::pair<std::string, std::string>> Snapshot(const std::string& root);
// Names in <App> that belong to projects (they start with a digit), sorted.
std::vector<std::string> ProjectEntries(const std::string& app);
void RemoveProjects(const std::string& app);

class PagesTest : public UiTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string app() const;
  // A project's store files, as written.
  std::vector<std::pair<std::string, std::string>> Store(const std::string& number) const;
  // Writes a project's store folder with its name and domain files, and its
  // new-site folder.
  void SaveProject(const std::string& number, const std::string& name, const std::string& domain);

  template <class Page>
  Page* Open() {
    auto* page = new Page;
    page->show();
    return page;
  }
  // The one visible window of that name, as a Page; nullptr when there is
  // none (or several).
  template <class Page>
  static Page* Shown(const char* objectName) {
    Settle();
    return qobject_cast<Page*>(OnlyWindow(objectName));
  }

  // Pages of the product site the Main Menu asked the help window for.
  std::vector<std::string> helpPages;
};

}  // namespace tovalin::test
