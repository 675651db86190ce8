/*
 * Turns error lines into one CR LF-joined text and sends it to a message box or, under a lock, to
 * standard error. When a trail program is set, a desktop-style trail on the last line is
 * rewritten. It also holds the exit warning, guarded by its own mutex, which ExitProgram appends
 * to its question before asking through the user interface.
 */
#include "core/base/error_report.h"

#include <cerrno>
#include <iostream>
#include <mutex>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/base/app_vars.h"
#include "core/base/user_interface.h"

namespace tovalin {

namespace {

// A function-local static, so the name exists before first use from any caller; while it is empty,
// no line is rewritten.
std::string& TrailProgram() {
  static std::string program;
  return program;
}

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// "Procedure.frmWindow": a procedure's name (perhaps "Part-Name" or
// "Name()"), ".frm" and the window's name.
bool IsDesktopTrail(std::string_view line) {
  // The last ".frm" splits procedure from window; it must not start the line and a window name
  // must follow it, so "x.frm" fails.
  const std::size_t dot = line.rfind(".frm");
  if (dot == std::string_view::npos || dot == 0 || dot + 4 == line.size()) return false;
  for (char c : line.substr(0, dot))
    if (!IsNameChar(c) && c != '-' && c != '(' && c != ')') return false;
  for (char c : line.substr(dot + 1))
    if (!IsNameChar(c)) return false;
  return true;
}

}  // namespace

void SetTrailProgram(std::string program) { TrailProgram() = std::move(program); }

std::string JoinErrorLines(const ErrorLines& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // Only the final line is rewritten, and only once a trail program is set: lines {"Disk full",
    // "a.frmB"} with "tovalin-run" give "Disk full\r\na (tovalin-run)\r\n".
    if (i + 1 == lines.size() && !TrailProgram().empty() && IsDesktopTrail(line)) {
      const std::string procedure = line.substr(0, line.rfind(".frm"));
      text += (procedure == "Timer1_Timer" ? std::string("run") : procedure) + " (" + TrailProgram() + ")";
    } else {
      text += line;
    }
    text += "\r\n";
  }
  return text;
}

std::string SystemErrorText(int error) {
  if (error == kReserveReached) return "the room kept free on the new site's disk was reached";
  // What the run's folders refuse to cross (a rename between disks says so too).
  if (error == EXDEV) return "another folder or file system is mounted in the way, and is never written into";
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

namespace {

std::mutex gExitWarningMutex;
std::string gExitWarning;

}  // namespace

void SetExitWarning(std::string warning) {
  std::lock_guard<std::mutex> lock(gExitWarningMutex);
  gExitWarning = std::move(warning);
}

void ExitProgram() {
  std::string question = "Are you sure you want to exit?";
  {
    std::lock_guard<std::mutex> lock(gExitWarningMutex);
    // The warning is copied under the lock, which is released before the question box blocks.
    if (!gExitWarning.empty()) question += "\r\n\r\n" + gExitWarning;
  }
  if (AppVars.AskBeforeExit && !UI().AskYesNo("Exit", question)) return;
  UI().EndProgram();
}

}  // namespace tovalin
