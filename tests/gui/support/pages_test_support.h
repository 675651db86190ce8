// Support of the project page tests: a fixture that starts the program's
// state in its own <App> and stands in for the keyword page and the help
// window.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "gui/support/ui_fixture.h"

namespace tovalin::test {

class PagesTest : public UiTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string app() const;
  // A project's store files, as written.
  std::vector<std::pair<std::string, std::string>> Store(const std::string& number) const;

  // Pages of the product site the Main Menu asked the help window for.
  std::vector<std::string> helpPages;
};

}  // namespace tovalin::test
