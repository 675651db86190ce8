/*
 * Extends the window fixture for page tests: help requests are recorded in helpPages, the volume
 * list is only the root, and TearDown clears both hooks before the base fixture resets the shared
 * state.
 */
#include "gui/support/pages_test_support.h"

#include <QWidget>

#include "core/base/app_vars.h"
#include "gui/browser/help_pages.h"
#include "gui/pages/frmDirectory.h"
#include "support/temp_dir.h"

namespace tovalin::test {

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

// Reads that project number's store folder, found through StorePath, as name and content pairs.
std::vector<std::pair<std::string, std::string>> PagesTest::Store(const std::string& number) const {
  return Snapshot(StorePath(number));
}

}  // namespace tovalin::test
