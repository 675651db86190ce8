#include "core/driver/run_ending.h"

#include <cstring>

#include "core/run/run_counters.h"

namespace tovalin {

RunEnding EndOfRun(RunOutcome walk, bool reportFinished, int stopSignal) {
  RunEnding end;
  const auto say = [&end](const std::string& line) { end.message += "tovalin-run: " + line + "\n"; };
  // Every failure went to standard error as it came; no file lists them.
  if (const std::string problems = RunProblemSummary(""); !problems.empty()) say(problems);
  const CounterValues v = Counters().Snapshot();
  const bool stoppedByError = Counters().StoppedByError;
  if (!reportFinished) say("the report step did not finish, so the reports are missing or incomplete");
  if (stopSignal && walk == RunOutcome::Cancelled && !stoppedByError) {
    say(std::string("the run was stopped by ") + ::strsignal(stopSignal) +
        " and is incomplete; run it again to expand the whole site");
    end.status = 128 + stopSignal;
    return end;
  }
  // The walk went to its end; only the report step was left.
  if (stopSignal && walk == RunOutcome::Finished)
    say(std::string(::strsignal(stopSignal)) + " came after the walk had ended; the new site is whole");
  const bool failed =
      !reportFinished || stoppedByError || walk != RunOutcome::Finished || v.WriteErrors || v.ReadErrors;
  end.status = failed ? 1 : 0;
  return end;
}

}  // namespace tovalin
