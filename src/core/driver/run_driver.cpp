#include "core/driver/run_driver.h"

#include <exception>
#include <utility>

#include "core/base/app_vars.h"
#include "core/base/error_report.h"
#include "core/disk/file_services.h"
#include "core/report/report_generation.h"
#include "core/run/page_expansion.h"
#include "core/run/run_counters.h"

namespace tovalin {

bool RunReportStep(const RunSettings& run, bool incomplete, ReportProgress& progress) {
  ConfineRun confine({run.siteDir, run.newSite, run.store}, {run.siteDir});
  return GenerateReport(run, progress, RunReportStepHooks(run, incomplete));
}

RunDriver::RunDriver(RunControls& controls, RunSteps steps) : controls_(controls), steps_(std::move(steps)) {}

RunDriver::~RunDriver() {
  controls_.Cancel();
  if (walk_.joinable()) walk_.join();
  if (report_.joinable()) report_.join();
}

RunOutcome RunDriver::Walk() {
  if (steps_.Run) {
    steps_.Run(controls_);
    if (controls_.WasRefused()) return RunOutcome::Refused;
    return controls_.IsCancelled() || AppVars.CancelRun ? RunOutcome::Cancelled : RunOutcome::Finished;
  }
  // The locks are taken here rather than in RunExpansion so that they last
  // until the report step has finished.
  if (!(process_ = ProcessRun::Take(CurrentRunSettings().project))) {
    controls_.MarkRefused();
    return RunOutcome::Refused;
  }
  const std::optional<RunSettings> run = CheckRunFolders();
  if (!run) {
    process_.reset();
    controls_.MarkRefused();
    return RunOutcome::Refused;
  }
  if (!ifDirExists(run->newSite)) MakeDir(run->newSite);
  {
    // The lock file is made through the confined store, as every write is.
    ConfineRun confine({run->siteDir, run->newSite, run->store}, {run->siteDir});
    if (confine.Missing().empty() && !(lock_ = TakeProjectRun(*run))) {
      process_.reset();
      controls_.MarkRefused();
      return RunOutcome::Refused;
    }
  }
  RunHooks hooks;
  hooks.ExpandPage = steps_.ExpandPage ? steps_.ExpandPage : PageHandler(do_the_file);
  hooks.ReportStep = [] {};  // started by StartReport
  const RunOutcome outcome = RunExpansion(*run, controls_, hooks);
  if (outcome == RunOutcome::Refused) {
    lock_.reset();
    process_.reset();
  } else {
    settings_ = run;
  }
  return outcome;
}

void RunDriver::StartWalk(std::function<void(RunOutcome)> ended) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (walk_started_) return;
    walk_started_ = true;
  }
  walk_ = std::thread([this, ended = std::move(ended)] {
    RunOutcome outcome = RunOutcome::Cancelled;
    try {
      outcome = Walk();
    } catch (const std::exception& e) {
      Counters().StopOnError(e.what());
      ReportError({"The expansion stopped because of an error.", "", e.what(), "", "Timer1_Timer.frmProcess"});
    } catch (...) {
      Counters().StopOnError({});
      ReportError({"The expansion stopped because of an error.", "", "", "Timer1_Timer.frmProcess"});
    }
    // The walk stopped early: what it did stays, and the report that may
    // still follow says the new site is incomplete.
    if (outcome == RunOutcome::Cancelled) AppVars.CancelRun = true;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      outcome_ = outcome;
      walk_ended_ = true;
    }
    if (ended) ended(outcome);
  });
}

bool RunDriver::StartReport(ReportProgress& progress, std::function<void(bool)> ended) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A refused run did nothing; a report now would replace the last run's.
  if (!walk_ended_ || outcome_ == RunOutcome::Refused || report_running_) return false;
  report_running_ = true;
  // The last attempt has ended already; only its thread is left.
  if (report_.joinable()) report_.join();
  report_ = std::thread([this, &progress, ended = std::move(ended)] {
    bool ok = false;
    try {
      const bool incomplete = outcome_ == RunOutcome::Cancelled;
      if (steps_.Report)
        ok = steps_.Report(progress, controls_);
      else  // after a walk of the caller's own, for the project as it is now
        ok = RunReportStep(settings_ ? *settings_ : CurrentRunSettings(), incomplete, progress);
    } catch (const std::exception& e) {
      progress.Failed(e.what());
    } catch (...) {
      progress.Failed("The report could not be finished.");
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // A failed step keeps the lock: Report runs it again.
      if (ok) {
        lock_.reset();
        process_.reset();
      }
      report_ok_ = ok;
      report_running_ = false;
    }
    if (ended) ended(ok);
  });
  return true;
}

RunOutcome RunDriver::WaitWalk() {
  if (walk_.joinable()) walk_.join();
  std::lock_guard<std::mutex> lock(mutex_);
  return outcome_;
}

bool RunDriver::WaitReport() {
  if (report_.joinable()) report_.join();
  std::lock_guard<std::mutex> lock(mutex_);
  return report_ok_;
}

}  // namespace tovalin
