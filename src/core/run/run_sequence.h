// The run: the project's link records cleared, the site walked into the new
// site. One synchronous call; core/driver/run_driver.h runs it on a worker
// thread for the run page and the headless driver, and the report step after
// it on another.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/base/run_settings.h"
#include "core/disk/run_lock.h"
#include "core/run/run_control.h"
#include "core/run/run_counters.h"
#include "core/run/site_walk.h"

namespace tovalin {

enum class RunOutcome {
  Finished,   // the whole site was walked
  Cancelled,  // the walk stopped at a cancel
  Refused,    // nothing was done or written: the folders are unsafe or missing,
              // or another run of the project is going on
};

struct RunHooks {
  // Each page of the site; do_the_file when empty.
  PageHandler ExpandPage;
  // What follows the walk (the report step); nothing when empty.
  std::function<void()> ReportStep;
};

// The current project's settings for a run, with the site folder's real,
// symlink-free path. The site folder must exist and must neither hold <App>
// nor lie inside it, or a run would read its own output; otherwise the reason
// is shown through the user interface and nullopt returned.
std::optional<RunSettings> CheckRunFolders();

// Deletes the four link record files of the store folder that exist; false
// (and reported) when one could not be deleted.
bool DeleteLinkRecords(const std::string& store);

// The one run of this process: the copy writer, the counters, the lookups'
// trust and the disk reserve serve one run at a time. Taken at a run's
// start and held until its report step has ended.
class ProcessRun {
 public:
  // nullptr, with the reason shown, while another run of this process goes
  // on; project names the run for that message.
  // The walk it holds for is its taker's thread's (RunExpansion there).
  static std::unique_ptr<ProcessRun> Take(const std::string& project);
  ~ProcessRun();
  ProcessRun(const ProcessRun&) = delete;
  ProcessRun& operator=(const ProcessRun&) = delete;

 private:
  ProcessRun() = default;
};

// Takes the run lock of the run's project; nullptr (and the reason shown)
// when another run holds it or the store cannot be used. Says so when the
// last run was cut short, and removes what it left.
std::unique_ptr<ProjectRunLock> TakeProjectRun(const RunSettings& run);

// What could not be written or read in the run, each cause on its own line,
// and what it left out (version control, links that lead out), for the one
// message at its end; empty when there is nothing to say. listedIn names the
// file where each failure is listed (empty: reported on standard error);
// without it, run_messages.txt in the store, where the run page lists them.
std::string RunProblemSummary(const std::string& listedIn);
std::string RunProblemSummary();

// The whole run: takes the current project's settings (CheckRunFolders),
// sets the counters to 0, deletes the link records, empties <App>/NNNN/ and
// walks the site folder into it, then calls hooks.ReportStep when given (also
// after a cancel); the report step itself is the driver's.
RunOutcome RunExpansion(RunControls& controls, const RunHooks& hooks = {});
// The same for the settings CheckRunFolders gave, checked already.
RunOutcome RunExpansion(const RunSettings& checked, RunControls& controls, const RunHooks& hooks = {});

// For an exit while a run goes on: cancels the walk as Cancel does and waits
// until its queued copies are written and its pages with them, so nothing
// written links to a file that never arrives. Returns at once without a walk
// (or on the walk's own thread).
void FinishRunBeforeExit();

}  // namespace tovalin
