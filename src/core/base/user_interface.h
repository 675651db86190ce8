// What the core asks of the user interface. The desktop program implements it
// with message boxes; tests record the calls; the headless driver prints them.
#pragma once

#include <string>

namespace tovalin {

class UserInterface {
 public:
  virtual ~UserInterface() = default;
  // A message box with an OK button and no icon.
  virtual void ShowMessage(const std::string& title, const std::string& text) = 0;
  // A Yes/No box with the stop icon; true for Yes.
  virtual bool AskYesNo(const std::string& title, const std::string& text) = 0;
  virtual void Beep() = 0;
  // End the program at once, running no window's closing handler.
  virtual void EndProgram() = 0;
};

// Writes messages to standard error, answers No, ends with exit(0).
class ConsoleUserInterface : public UserInterface {
 public:
  void ShowMessage(const std::string& title, const std::string& text) override;
  bool AskYesNo(const std::string& title, const std::string& text) override;
  void Beep() override;
  void EndProgram() override;
};

// The interface in use; the console one until another is set. Not owned.
UserInterface& UI();
void SetUserInterface(UserInterface* ui);

}  // namespace tovalin
