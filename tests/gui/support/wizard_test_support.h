// Support of the tests of the wizard's later pages and side windows: an
// <App> of its own with project 0001 chosen (its two folders, name and domain
// files), the program's windows wired as the desktop program wires them, and
// the keyword file dialog answered by the test.
#pragma once

#include <QString>
#include <deque>
#include <string>

#include "core/base/app_vars.h"
#include "gui/support/ui_fixture.h"

namespace tovalin::test {

class WizardTest : public UiTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string Store(const std::string& number = "0001") const { return StorePath(number); }

  // The files the keyword page's Load button is given in turn ("" for a
  // cancelled dialog).
  std::deque<QString> chosenFiles;
};

}  // namespace tovalin::test
