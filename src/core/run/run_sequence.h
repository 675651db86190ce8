// The run: the project's link records cleared, the site walked into the new
// site, then the report step. One synchronous call, which the run page starts
// on a worker thread (RunWorker) and watches through counter snapshots.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/run/run_control.h"
#include "core/run/run_counters.h"
#include "core/run/site_walk.h"
#include "core/disk/run_lock.h"

namespace tovalin {

enum class RunOutcome {
  Finished,   // the whole site was walked, then the report step ran
  Cancelled,  // the walk stopped at a cancel, then the report step ran
  Refused,    // nothing was done or written: the folders are unsafe or missing,
              // or another run of the project is going on
};

struct RunHooks {
  // Each page of the site; do_the_file when empty.
  PageHandler ExpandPage;
  // What follows the walk; the routing pass over the new site when empty.
  std::function<void()> ReportStep;
};

// The site folder must exist and must neither hold <App> nor lie inside it,
// or a run would read its own output. On success SiteDir is set to the
// folder's real, symlink-free path. Otherwise the reason is shown through the
// user interface and false returned.
bool CheckRunFolders();

// Deletes the project's four link record files that exist; false (and
// reported) when one could not be deleted.
bool DeleteLinkRecords();

// Takes the project's run lock for the current project; nullptr (and the
// reason shown) when another run holds it or the store cannot be used. Says
// so when the last run was cut short, and removes what it left.
std::unique_ptr<ProjectRunLock> TakeProjectRun();

// What could not be written or read in the run, for the one message at its
// end; empty when nothing went wrong.
std::string RunProblemSummary();

// The whole run: checks the folders, sets the counters to 0, deletes the link
// records, walks SiteDir into <App>/NNNN/, then runs the report step (also
// after a cancel).
RunOutcome RunExpansion(RunControls& controls, const RunHooks& hooks = {});

// For an exit while a run goes on: cancels the walk as Cancel does and waits
// until its queued copies are written and its pages with them, so nothing
// written links to a file that never arrives. Returns at once without a walk
// (or on the walk's own thread).
void FinishRunBeforeExit();

// Runs RunExpansion on a thread of its own. The caller keeps the controls to
// pause, resume or cancel, and either polls Counters().Snapshot() (a window's
// timer) or passes an observer that gets a snapshot every interval and a last
// one when the run has ended, on a watcher thread.
class RunWorker {
 public:
  using Observer = std::function<void(const CounterValues&)>;

  RunWorker(RunControls& controls, RunHooks hooks = {});
  // Cancels a run still going and waits for it.
  ~RunWorker();
  RunWorker(const RunWorker&) = delete;
  RunWorker& operator=(const RunWorker&) = delete;

  // Starts the run once; later calls do nothing.
  void Start(Observer observer = {}, std::chrono::milliseconds interval = std::chrono::milliseconds(250));
  bool Finished() const { return finished_; }
  // Waits for the end of the run and gives its outcome.
  RunOutcome Wait();

 private:
  RunControls& controls_;
  RunHooks hooks_;
  std::thread run_;
  std::thread watch_;
  std::mutex mutex_;
  std::condition_variable done_;
  std::atomic<bool> started_{false};
  std::atomic<bool> finished_{false};
  RunOutcome outcome_ = RunOutcome::Refused;
};

}  // namespace tovalin
