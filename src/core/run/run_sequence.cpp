#include "core/run/run_sequence.h"

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "core/base/app_vars.h"
#include "core/base/error_report.h"
#include "core/base/user_interface.h"
#include "core/disk/file_services.h"
#include "core/disk/run_lock.h"
#include "core/links/link_records.h"
#include "core/project/project_files.h"
#include "core/run/keyworded_names.h"
#include "core/run/page_expansion.h"
#include "core/run/routing_pass.h"

namespace tovalin {

namespace {

// The run whose walk is going on, for an exit that must not cut it short.
std::mutex gActiveMutex;
std::condition_variable gActiveEnded;
RunControls* gActive = nullptr;
std::thread::id gActiveThread;

class ActiveWalk {
 public:
  explicit ActiveWalk(RunControls& controls) {
    std::lock_guard<std::mutex> lock(gActiveMutex);
    gActive = &controls;
    gActiveThread = std::this_thread::get_id();
  }
  ~ActiveWalk() {
    {
      std::lock_guard<std::mutex> lock(gActiveMutex);
      gActive = nullptr;
    }
    gActiveEnded.notify_all();
  }
  ActiveWalk(const ActiveWalk&) = delete;
  ActiveWalk& operator=(const ActiveWalk&) = delete;
};

void ResetRunState() {
  Counters().Reset();
  AppVars.FilesProcessedCount = 0;
  AppVars.LinksInternalCount = 0;
  AppVars.BrokenLinksCount = 0;
  AppVars.CancelRun = false;
  AppVars.FilePasses = false;
  frmLists.lstMediaFilesCnt.assign(frmLists.lstMediaExtensions.size(), 0);
  frmLists.lstMediaLinksCnt.assign(frmLists.lstMediaExtensions.size(), 0);
}

}  // namespace

bool CheckRunFolders() {
  const SiteFolderPlace place = PlaceSiteFolder(AppVars.SiteDir, SiteFolderFrom::Store);
  if (place.folder.empty()) {
    UI().ShowMessage("Tovalin", "The site folder cannot be found:  " + AppVars.SiteDir +
                                    "\r\n\r\nChoose the folder that holds your site and start again.");
    return false;
  }
  if (place.check != SiteFolderCheck::Ok) {
    UI().ShowMessage("Tovalin", "The site folder " + place.folder + " holds Tovalin's own folder " + place.app +
                                    " or lies inside it.\r\n\r\nTovalin writes its new sites and reports there, so "
                                    "it would expand its own work.  Move your site to a folder of its own and "
                                    "choose that folder.");
    return false;
  }
  AppVars.SiteDir = place.folder;
  return true;
}

bool DeleteLinkRecords() {
  bool ok = true;
  for (const char* name : {kExternalLinksFiles, kExternalLinksLinks, kBrokenLinksFiles, kBrokenLinksLinks}) {
    // Records are appended at exactly these paths; a missing one is fine.
    const std::string path = StorePath() + name;
    if (std::remove(path.c_str()) != 0 && errno != ENOENT) {
      ok = false;
      ReportError({"Unable to delete file:", path, "", "Timer1_Timer.frmProcess"});
    }
  }
  return ok;
}

std::unique_ptr<ProjectRunLock> TakeProjectRun() {
  ProjectRunLock::Result result;
  bool interrupted = false;
  auto lock = ProjectRunLock::Take(StorePath(), result, interrupted);
  if (!lock) {
    UI().ShowMessage("Tovalin", result == ProjectRunLock::Result::Busy
                                    ? "Project " + AppVars.ProjNum +
                                          " is being expanded by another run of Tovalin right now.\r\n\r\nWait "
                                          "until that run has ended, then start again."
                                    : "The store folder of project " + AppVars.ProjNum +
                                          " cannot be used:  " + StorePath() + "\r\n\r\nNothing was expanded.");
    return nullptr;
  }
  if (interrupted) {
    const std::size_t removed = RemoveOwnTemporaries(NewSitePath()) + RemoveOwnTemporaries(StorePath());
    UI().ShowMessage("Tovalin", "The last run of project " + AppVars.ProjNum +
                                    " did not finish: the program was stopped while it ran, so its new site and "
                                    "reports were incomplete.  This run makes them again." +
                                    (removed ? "  " + std::to_string(removed) +
                                                   " unfinished temporary files it had left were removed."
                                             : std::string()));
  }
  return lock;
}

std::string RunProblemSummary() {
  const CounterValues v = Counters().Snapshot();
  if (v.WriteErrors == 0 && v.ReadErrors == 0) return {};
  std::string text = "The expansion of project " + AppVars.ProjNum + " met problems:";
  if (v.WriteErrors)
    text += "\r\n- " + std::to_string(v.WriteErrors) + (v.WriteErrors == 1 ? " file" : " files") +
            " could not be written (a full disk, or a folder that may not be written?).  Pages keep their "
            "links as they were instead of linking to copies that could not be made, and the counts include only "
            "the copies that were made.";
  if (v.ReadErrors)
    text += "\r\n- " + std::to_string(v.ReadErrors) + (v.ReadErrors == 1 ? " file or folder" : " files or folders") +
            " of the site could not be read and were left out.";
  text += "\r\n\r\nEach one is listed in " + StorePath() + "run_messages.txt and on standard error.";
  return text;
}

namespace {
RunOutcome RunChecked(RunControls& controls, const RunHooks& hooks);
}  // namespace

RunOutcome RunExpansion(RunControls& controls, const RunHooks& hooks) {
  const RunOutcome outcome = RunChecked(controls, hooks);
  if (outcome == RunOutcome::Refused) controls.MarkRefused();
  return outcome;
}

namespace {

RunOutcome RunChecked(RunControls& controls, const RunHooks& hooks) {
  if (!CheckRunFolders()) return RunOutcome::Refused;
  // One run per project: the caller may hold the lock already (the run page,
  // the driver) to keep it over the report step.
  std::unique_ptr<ProjectRunLock> lock;
  if (!ProjectRunLock::HeldFor(StorePath())) {
    lock = TakeProjectRun();
    if (!lock) return RunOutcome::Refused;
  }
  if (!ifDirExists(NewSitePath())) MakeDir(NewSitePath());
  // Nothing below these three is reached through a symbolic link, also one
  // that appears while the run goes on.
  ConfineRun confine({AppVars.SiteDir, NewSitePath(), StorePath()});
  if (!confine.Missing().empty()) {
    UI().ShowMessage("Tovalin", "The folder " + confine.Missing().front() +
                                    " is missing or is a link to another place.\r\n\r\nNothing was expanded.");
    return RunOutcome::Refused;
  }
  ResetRunState();
  if (!DeleteLinkRecords()) {
    UI().ShowMessage("Tovalin", "The link records of project " + AppVars.ProjNum +
                                    " could not be cleared, so its reports would hold old links.  Nothing was "
                                    "expanded.");
    return RunOutcome::Refused;
  }
  // A report left by an earlier run would pass for this one's if this run
  // were cut short.
  for (const char* report :
       {"report.html", "report_linksexternal.html", "report_linksbroken.html", "report_media.html"})
    std::remove((StorePath() + report).c_str());

  const PageHandler expand = hooks.ExpandPage ? hooks.ExpandPage : PageHandler(do_the_file);
  {
    ActiveWalk active(controls);
    // The copies of linked pages are written on a writer thread while the
    // walk goes on; all of them are on disk before anything reads the new site.
    struct DeferredCopies {
      DeferredCopies() { BeginDeferredCopies(); }
      ~DeferredCopies() { FinishDeferredCopies(); }
    } deferred;
    ProcessTheDirectory(AppVars.SiteDir, controls, expand);
    FinishDeferredCopies();
    ReportFailedCopies();
  }
  const bool cancelled = AppVars.CancelRun || controls.IsCancelled();
  AppVars.CancelRun = cancelled;  // the report says the run is incomplete
  Counters().SetCurrentFile({});

  if (hooks.ReportStep)
    hooks.ReportStep();
  else
    RouteNav(NewSitePath(), controls);
  return cancelled ? RunOutcome::Cancelled : RunOutcome::Finished;
}

}  // namespace

void FinishRunBeforeExit() {
  std::unique_lock<std::mutex> lock(gActiveMutex);
  if (!gActive || gActiveThread == std::this_thread::get_id()) return;
  gActive->Cancel();
  gActiveEnded.wait(lock, [] { return gActive == nullptr; });
}

}  // namespace tovalin
