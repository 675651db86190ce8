/*
 * Wizard test base: project 0001 is made and chosen in create mode. The keyword dialog hands out
 * chosenFiles front first, and an empty string once none are left.
 */
#include "gui/support/wizard_test_support.h"

#include "core/base/app_vars.h"
#include "gui/browser/help_pages.h"
#include "gui/pages/frmKeywords.h"
#include "gui/wizard_windows.h"
#include "support/temp_dir.h"

namespace tovalin::test {

void WizardTest::SetUp() {
  UiTest::SetUp();
  StartUp();
  RegisterWizardWindows();
  SetKeywordFileChooser([this](QWidget*) {
    if (chosenFiles.empty()) return QString();
    QString file = chosenFiles.front();
    chosenFiles.pop_front();
    return file;
  });
  MakeProject("0001", "Test Project", "example.com");
  // The shared state is set directly, in place of the project the earlier pages would choose.
  AppVars.ProjNum = "0001";
  AppVars.ProjectName = "Test Project";
  AppVars.DomainName = "example.com";
  AppVars.ProjectMode = "create";
}

void WizardTest::TearDown() {
  SetKeywordFileChooser(nullptr);
  SetHelpPageOpener(nullptr);
  UiTest::TearDown();
}

}  // namespace tovalin::test
