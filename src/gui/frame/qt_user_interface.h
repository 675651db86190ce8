// The desktop program's side of the core's user interface: message boxes, the
// Yes/No question, the beep and the end of the program. The run works on
// another thread; its calls are carried to the user-interface thread and wait
// there for the user's answer.
#pragma once

#include "core/base/user_interface.h"

class QMessageBox;

namespace tovalin {

// Widens a message box so that the desktop's title bar shows its whole title
// beside the window buttons.
void KeepTitleWhole(QMessageBox& box);

class QtUserInterface : public UserInterface {
 public:
  void ShowMessage(const std::string& title, const std::string& text) override;
  bool AskYesNo(const std::string& title, const std::string& text) override;
  void Beep() override;
  void EndProgram() override;
};

}  // namespace tovalin
