#include "core/base/user_interface.h"

#include <cstdlib>
#include <iostream>

namespace tovalin {

void ConsoleUserInterface::ShowMessage(const std::string& title, const std::string& text) {
  std::cerr << title << ": " << text;
  if (text.empty() || text.back() != '\n') std::cerr << '\n';
}

bool ConsoleUserInterface::AskYesNo(const std::string& title, const std::string& text) {
  std::cerr << title << ": " << text << " (answered No)\n";
  return false;
}

void ConsoleUserInterface::Beep() {}

void ConsoleUserInterface::EndProgram() { std::exit(0); }

namespace {
ConsoleUserInterface g_console;
UserInterface* g_ui = &g_console;
}  // namespace

UserInterface& UI() { return *g_ui; }
void SetUserInterface(UserInterface* ui) { g_ui = ui ? ui : &g_console; }

}  // namespace tovalin
