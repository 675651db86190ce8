#include "core/base/error_report.h"

#include <iostream>
#include <system_error>
#include <mutex>

#include "core/base/app_vars.h"
#include "core/base/user_interface.h"

namespace tovalin {

std::string JoinErrorLines(const ErrorLines& lines) {
  std::string text;
  for (const auto& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

std::string SystemErrorText(int error) {
  if (error == kReserveReached) return "the room kept free on the new site's disk was reached";
  return error ? std::error_code(error, std::generic_category()).message() : std::string();
}

void ReportError(const ErrorLines& lines) { UI().ShowMessage("Tovalin", JoinErrorLines(lines)); }

void DebugReport(const ErrorLines& lines) { WriteToStandardError(JoinErrorLines(lines)); }

void WriteToStandardError(const std::string& text) {
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  std::cerr.write(text.data(), static_cast<std::streamsize>(text.size()));
  std::cerr.flush();
}

void ExitProgram() {
  if (AppVars.AskBeforeExit && !UI().AskYesNo("Exit", "Are you sure you want to exit?")) return;
  UI().EndProgram();
}

}  // namespace tovalin
