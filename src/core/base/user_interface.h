// What the core asks of the user interface. The desktop program implements it
// with message boxes; tests record the calls; the headless driver prints them.
//
// Threads: the core calls UI() from the walk, the copy writer and its crew,
// and the report thread as well as from the desktop's own
// thread, and several of them at once. So every member of every
// implementation may be called from any thread, concurrently: an
// implementation serialises what it keeps or shows, and one that must show on
// a particular thread never makes a run's worker wait for that thread while
// the thread may be waiting for the run.
#pragma once

#include <string>

namespace tovalin {

// The icon of a message box.
enum class MessageIcon { None, Stop };

class UserInterface {
 public:
  virtual ~UserInterface() = default;
  // A message box with an OK button.
  virtual void ShowMessage(const std::string& title, const std::string& text, MessageIcon icon = MessageIcon::None) = 0;
  // A Yes/No box, No the default; true for Yes.
  virtual bool AskYesNo(const std::string& title, const std::string& text, MessageIcon icon = MessageIcon::Stop) = 0;
  // A message about the work that has just begun, which needs no answer: an
  // interface that holds a worker's messages back until the work ends shows
  // this one at once, without making the worker wait. Otherwise the same as
  // ShowMessage.
  virtual void ShowNotice(const std::string& title, const std::string& text) { ShowMessage(title, text); }
  virtual void Beep() = 0;
  // End the program at once, running no window's closing handler.
  virtual void EndProgram() = 0;
};

// Writes messages to standard error, answers No, ends with exit(0).
class ConsoleUserInterface : public UserInterface {
 public:
  void ShowMessage(const std::string& title, const std::string& text, MessageIcon icon = MessageIcon::None) override;
  bool AskYesNo(const std::string& title, const std::string& text, MessageIcon icon = MessageIcon::Stop) override;
  void Beep() override;
  void EndProgram() override;
};

// The interface in use; the console one until another is set. Not owned. Both
// may be called from any thread; an interface that is replaced may still be in
// use by a thread that fetched it just before, so its owner keeps it until the
// threads that might use it have ended.
UserInterface& UI();
void SetUserInterface(UserInterface* ui);

}  // namespace tovalin
