// The error report, its silent twin, and the exit confirmation.
#pragma once

#include <string>
#include <vector>

namespace tovalin {

using ErrorLines = std::vector<std::string>;

// The lines joined, each followed by CR LF.
std::string JoinErrorLines(const ErrorLines& lines);

// The last line of a report names where it came from as the desktop program
// names it, a procedure and its window ("do_the_file.frmProcess"); users send
// these in. A program without windows names itself instead: once this is set
// to "tovalin-run", that line reads "do_the_file (tovalin-run)", and the run
// page's timer, which it has not, reads as "run (tovalin-run)". Set before
// any thread that reports starts.
void SetTrailProgram(std::string program);

// Shows the lines in one message box titled "Tovalin".
void ReportError(const ErrorLines& lines);

// Builds the same text and writes it to standard error only.
void DebugReport(const ErrorLines& lines);

// An errno of the program's own: a write refused because it would eat into
// the room a run leaves free on the new site's disk.
inline constexpr int kReserveReached = -2;

// The system's words for an error number ("Permission denied"), for the line
// of an error report that names the cause; empty for 0.
std::string SystemErrorText(int error);

// Writes text to standard error in one piece: reports from several threads
// never interleave.
void WriteToStandardError(const std::string& text);

// Asks "Are you sure you want to exit?" while AskBeforeExit; Yes (or no
// question) ends the program through the user interface.
void ExitProgram();

// What an exit would cost, said after the exit question while it is set: the
// run page sets it while its walk goes on. Empty text clears it.
void SetExitWarning(std::string warning);

}  // namespace tovalin
