// The desktop program's side of the core's user interface: message boxes, the
// Yes/No question, the beep and the end of the program. A box asked for from
// another thread is carried to the user-interface thread and the caller waits
// there for the user's answer; during a run the run page's message gate stands
// in front, so that no worker of the run waits for that thread.
#pragma once

#include "core/base/user_interface.h"

namespace tovalin {

class QtUserInterface : public UserInterface {
 public:
  void ShowMessage(const std::string& title, const std::string& text, MessageIcon icon = MessageIcon::None) override;
  bool AskYesNo(const std::string& title, const std::string& text, MessageIcon icon = MessageIcon::Stop) override;
  // A box over no window, so that it stays until read.
  void ShowNotice(const std::string& title, const std::string& text) override;
  void Beep() override;
  void EndProgram() override;
};

}  // namespace tovalin
