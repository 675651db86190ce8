// Shared pieces of the run page, progress page and browser window tests.
#pragma once

#include <functional>
#include <string>

#include "core/base/app_vars.h"
#include "gui/support/ui_fixture.h"
#include "support/temp_dir.h"

namespace tovalin::test {

// Runs the event loop until done() holds or ms milliseconds have passed;
// whether it held.
bool WaitUntil(const std::function<bool()>& done, int ms = 30000);

// An <App> with project 0001 set up as the wizard leaves it for the run page:
// its two folders, its keyword file, and the shared variables.
class ProjectTest : public UiTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string Site() const { return site_.path(); }
  std::string Store() const { return StorePath("0001"); }
  std::string NewSite() const { return App() + "0001/"; }

  TempDir site_{"tovalin-site"};
};

}  // namespace tovalin::test
