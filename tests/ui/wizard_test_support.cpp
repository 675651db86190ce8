/*
 * Sets up the wizard tests: a project 0001 on disk, AppVars pointing at it in create mode, and a
 * keyword file chooser that returns queued answers.
 */
#include "ui/wizard_test_support.h"

#include "common/test_dirs.h"
#include "store/app_vars.h"
#include "ui/frmKeywords.h"
#include "ui/help_pages.h"
#include "ui/page_openers.h"
#include "ui/wizard_windows.h"

namespace tovalin::test {

void WizardTest::SetUp() {
  UiTest::SetUp();
  StartUp();
  RegisterWizardWindows();
  // Each call takes the next queued file; an empty queue yields an empty QString.
  SetKeywordFileChooser([this](QWidget*) {
    if (chosenFiles.empty()) return QString();
    QString file = chosenFiles.front();
    chosenFiles.pop_front();
    return file;
  });
  MakeProject("0001", "Test Project", "example.com");
  // These are set after StartUp, which gives the start values, so they are what the test sees.
  AppVars.ProjNum = "0001";
  AppVars.ProjectName = "Test Project";
  AppVars.DomainName = "example.com";
  AppVars.ProjectMode = "create";
}

void WizardTest::TearDown() {
  SetKeywordFileChooser(nullptr);
  SetPageOpener("frmKeywords", nullptr);
  SetHelpPageOpener(nullptr);
  UiTest::TearDown();
}

void WizardTest::MakeProject(const std::string& number, const std::string& name, const std::string& domain) {
  // Writing and then removing a placeholder file leaves the project folder behind, because
  // WriteFile creates the parent folders.
  WriteFile(App() + number + "/.made", "");
  RemoveAll(App() + number + "/.made");
  WriteFile(Store(number) + number + ".name", name + "[]\r\n");
  WriteFile(Store(number) + number + ".dom", domain + "[]\r\n");
}

}  // namespace tovalin::test
