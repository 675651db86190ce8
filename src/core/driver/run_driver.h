// The one driver of a run, for the run page, the headless driver and the
// tests: the walk on a worker thread, then the report step on one (again after
// a failure), with the project's run lock held from the start of the walk to
// the end of a report step that finished, since the report step writes the
// project's store too.
//
// It sits above run/ and report/ because it joins the two.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "core/base/run_settings.h"
#include "core/disk/run_lock.h"
#include "core/report/report_progress.h"
#include "core/run/run_control.h"
#include "core/run/run_sequence.h"
#include "core/run/site_walk.h"

namespace tovalin {

// What the driver runs; an empty member means the real one.
struct RunSteps {
  // Replaces the whole walk: folder checks, run lock, RunExpansion. A walk
  // that did nothing calls controls.MarkRefused().
  std::function<void(RunControls&)> Run;
  // The report step; true when it finished.
  std::function<bool(ReportProgress&, RunControls&)> Report;
  // Each page of the real walk; do_the_file when empty. Last, and braced, so
  // that a brace list of the first two leaves it out.
  PageHandler ExpandPage{};
};

// The real report step for the run's settings, confined to the run's three
// folders as the walk is; incomplete: the walk stopped before its end.
bool RunReportStep(const RunSettings& run, bool incomplete, ReportProgress& progress);

class RunDriver {
 public:
  RunDriver(RunControls& controls, RunSteps steps = {});
  // Cancels a walk or report step still going, waits for it, and lets the
  // run lock go.
  ~RunDriver();
  RunDriver(const RunDriver&) = delete;
  RunDriver& operator=(const RunDriver&) = delete;

  // Starts the walk, once. ended gets the outcome on the worker thread when
  // the walk is over, also when it was refused or stopped by an error (which
  // is reported and leaves the outcome Cancelled).
  void StartWalk(std::function<void(RunOutcome)> ended = {});
  // Starts the report step once the walk has ended and was not refused, and
  // no step runs; false (nothing started) otherwise. progress must live until
  // ended(ok) has been called, on the worker thread. An error in the step is
  // handed to progress.Failed. Not from inside an ended call.
  bool StartReport(ReportProgress& progress, std::function<void(bool)> ended = {});

  // Wait for the walk or the last report step started; the outcome, or
  // whether the step finished.
  RunOutcome WaitWalk();
  bool WaitReport();

  bool WalkEnded() const { return walk_ended_; }

 private:
  RunOutcome Walk();

  RunControls& controls_;
  RunSteps steps_;
  std::unique_ptr<ProjectRunLock> lock_;
  std::unique_ptr<ProcessRun> process_;  // with lock_
  std::thread walk_;
  std::thread report_;
  std::mutex mutex_;  // the start and end of a step
  bool walk_started_ = false;
  std::atomic<bool> walk_ended_{false};
  bool report_running_ = false;
  RunOutcome outcome_ = RunOutcome::Refused;
  bool report_ok_ = false;
  // What the real walk took at its start, for the report step after it.
  std::optional<RunSettings> settings_;
};

}  // namespace tovalin
