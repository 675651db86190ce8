// The run: the project's link records cleared, the site walked into the new
// site, then the report step. One synchronous call; core/driver/run_driver.h
// runs it on a worker thread for the run page and the headless driver.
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
  Finished,   // the whole site was walked, then the report step ran
  Cancelled,  // the walk stopped at a cancel, then the report step ran
  Refused,    // nothing was done or written: the folders are unsafe or missing,
              // or another run of the project is going on
};

struct RunHooks {
  // Each page of the site; do_the_file when empty.
  PageHandler ExpandPage;
  // What follows the walk; nothing when empty (the walk writes the new site
  // routed).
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
// sets the counters to 0, deletes the link records, walks the site folder
// into <App>/NNNN/, then runs the report step (also after a cancel).
RunOutcome RunExpansion(RunControls& controls, const RunHooks& hooks = {});
// The same for the settings CheckRunFolders gave, checked already.
RunOutcome RunExpansion(const RunSettings& checked, RunControls& controls, const RunHooks& hooks = {});

// For an exit while a run goes on: cancels the walk as Cancel does and waits
// until its queued copies are written and its pages with them, so nothing
// written links to a file that never arrives. Returns at once without a walk
// (or on the walk's own thread).
void FinishRunBeforeExit();

}  // namespace tovalin
