// How a run without windows ends: its exit status and its last words on
// standard error, from the walk's outcome, the report step and a stop signal.
#pragma once

#include <string>

#include "core/run/run_sequence.h"

namespace tovalin {

struct RunEnding {
  int status = 0;       // 0, 1 (something failed or stopped early), 128 + a signal
  std::string message;  // for standard error; empty when there is nothing to say
};

// walk: how the walk ended (not Refused); reportFinished: whether the report
// step finished; stopSignal: the signal that asked the run to stop, 0 for
// none. Reads the run's counters and problems.
RunEnding EndOfRun(RunOutcome walk, bool reportFinished, int stopSignal);

}  // namespace tovalin
