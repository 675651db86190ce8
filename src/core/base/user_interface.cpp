/*
 * Keeps the process-wide pointer to the UserInterface in use, which starts as a console one that
 * writes to standard error. SetUserInterface swaps the pointer with release ordering and UI()
 * reads it with acquire ordering, so a thread that fetches the new interface also sees it fully
 * set up.
 */
#include "core/base/user_interface.h"

#include <atomic>
#include <cstdlib>

#include "core/base/error_report.h"

namespace tovalin {

void ConsoleUserInterface::ShowMessage(const std::string& title, const std::string& text, MessageIcon) {
  std::string line = title + ": " + text;
  // A newline is added only when the text lacks one, so text ending in '\n' gives no blank line
  // and empty text still ends its line.
  if (text.empty() || text.back() != '\n') line += '\n';
  WriteToStandardError(line);
}

bool ConsoleUserInterface::AskYesNo(const std::string& title, const std::string& text, MessageIcon) {
  WriteToStandardError(title + ": " + text + " (answered No)\n");
  return false;
}

void ConsoleUserInterface::Beep() {}

void ConsoleUserInterface::EndProgram() { std::exit(0); }

namespace {
ConsoleUserInterface g_console;
std::atomic<UserInterface*> g_ui{&g_console};
}  // namespace

UserInterface& UI() { return *g_ui.load(std::memory_order_acquire); }
// A null pointer puts the console interface back.
void SetUserInterface(UserInterface* ui) { g_ui.store(ui ? ui : &g_console, std::memory_order_release); }

}  // namespace tovalin
