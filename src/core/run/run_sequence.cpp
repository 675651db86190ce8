#include "core/run/run_sequence.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "core/base/app_vars.h"
#include "core/base/error_report.h"
#include "core/base/user_interface.h"
#include "core/disk/file_services.h"
#include "core/disk/made_names.h"
#include "core/disk/run_lock.h"
#include "core/links/link_records.h"
#include "core/project/project_files.h"
#include "core/run/keyworded_names.h"
#include "core/run/page_expansion.h"
#include "core/run/run_context.h"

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

// What keeps the store from being used, for the message: the lock's own
// reason, or a store on a disk that takes no writes.
std::string StoreProblem(const std::string& store, const std::string& why) {
  struct statvfs fs;
  if (::statvfs(store.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY))
    return "It lies on a disk that is mounted read-only, so the run could write neither its records nor its reports.";
  return why.empty() ? std::string("Its run lock cannot be taken.") : "The run cannot take its lock: " + why + ".";
}

void ResetRunState() {
  Counters().Reset();
  AppVars.CancelRun = false;
}

}  // namespace

namespace {

std::mutex gProcessRunMutex;
bool gProcessRunHeld = false;
std::thread::id gProcessRunThread;
std::string gProcessRunProject;
bool gProcessRunWalking = false;

// Takes the run of this process for project, or shows why it cannot. With
// walk, also the walk of that run: a driver's thread holds the run already.
bool TakeProcessRun(const std::string& project, bool walk) {
  std::string other;
  {
    std::lock_guard<std::mutex> lock(gProcessRunMutex);
    const bool mine = gProcessRunHeld && walk && gProcessRunThread == std::this_thread::get_id();
    if (!gProcessRunHeld || (mine && !gProcessRunWalking)) {
      gProcessRunHeld = true;
      gProcessRunThread = std::this_thread::get_id();
      if (!mine) gProcessRunProject = project;
      if (walk) gProcessRunWalking = true;
      return true;
    }
    other = gProcessRunProject;
  }
  UI().ShowMessage("Tovalin", "Project " + other +
                                  " is being expanded in this window of Tovalin right now, and it expands one "
                                  "project at a time.\r\n\r\nWait until that run has ended, then start again.  "
                                  "Nothing was expanded.");
  return false;
}

void ReleaseProcessRun() {
  std::lock_guard<std::mutex> lock(gProcessRunMutex);
  gProcessRunHeld = false;
  gProcessRunProject.clear();
}

// The walk of the process's one run; releases the run too when it took it.
class ProcessWalk {
 public:
  bool Take(const std::string& project) {
    {
      std::lock_guard<std::mutex> lock(gProcessRunMutex);
      held_ = gProcessRunHeld;
    }
    return taken_ = TakeProcessRun(project, true);
  }
  ~ProcessWalk() {
    if (!taken_) return;
    {
      std::lock_guard<std::mutex> lock(gProcessRunMutex);
      gProcessRunWalking = false;
    }
    if (!held_) ReleaseProcessRun();
  }

 private:
  bool held_ = false, taken_ = false;
};

}  // namespace

std::unique_ptr<ProcessRun> ProcessRun::Take(const std::string& project) {
  if (!TakeProcessRun(project, false)) return nullptr;
  return std::unique_ptr<ProcessRun>(new ProcessRun);
}

ProcessRun::~ProcessRun() { ReleaseProcessRun(); }

std::optional<RunSettings> CheckRunFolders() {
  RunSettings run = CurrentRunSettings();
  const SiteFolderPlace place = PlaceSiteFolder(run.siteDir, SiteFolderFrom::Store);
  if (place.folder.empty()) {
    UI().ShowMessage("Tovalin", "The site folder cannot be found:  " + run.siteDir +
                                    "\r\n\r\nChoose the folder that holds your site and start again.");
    return std::nullopt;
  }
  if (place.check != SiteFolderCheck::Ok) {
    UI().ShowMessage("Tovalin", "The site folder " + place.folder + " holds Tovalin's own folder " + place.app +
                                    " or lies inside it.\r\n\r\nTovalin writes its new sites and reports there, so "
                                    "it would expand its own work.  Move your site to a folder of its own and "
                                    "choose that folder.");
    return std::nullopt;
  }
  run.siteDir = place.folder;
  return run;
}

bool DeleteLinkRecords(const std::string& store) {
  bool ok = true;
  for (const char* name : {kExternalLinksFiles, kExternalLinksLinks, kBrokenLinksFiles, kBrokenLinksLinks}) {
    // Records are appended at exactly these paths; a missing one is fine.
    const std::string path = store + name;
    if (!RemoveFile(path)) {
      ok = false;
      ReportError({"Unable to delete file:", path, "", "Timer1_Timer.frmProcess"});
    }
  }
  return ok;
}

std::unique_ptr<ProjectRunLock> TakeProjectRun(const RunSettings& run) {
  ProjectRunLock::Result result;
  bool interrupted = false;
  std::string why;
  auto lock = ProjectRunLock::Take(run.store, result, interrupted, &why);
  if (!lock) {
    UI().ShowMessage("Tovalin", result == ProjectRunLock::Result::Busy
                                    ? "Project " + run.project +
                                          " is being expanded by another run of Tovalin right now.\r\n\r\nWait "
                                          "until that run has ended, then start again."
                                    : "The store folder of project " + run.project + " cannot be used:  " + run.store +
                                          "\r\n\r\n" + StoreProblem(run.store, why) + "\r\n\r\nNothing was expanded.");
    return nullptr;
  }
  // Temporaries of a run, or of a save of the desktop's settings, whose
  // program is gone: the new site's go with it when it is emptied.
  const std::size_t removed = RemoveLeftOverTemporaries(run.store) + RemoveLeftOverTemporaries(run.appPath);
  if (interrupted) {
    // Told as the run starts; the wording holds also when this run is
    // cancelled in turn.
    UI().ShowNotice("Tovalin", "The last run of project " + run.project +
                                   " did not finish: the program was stopped while it ran, so the new site and "
                                   "reports it left were incomplete.  This run replaces them." +
                                   (removed ? "  " + std::to_string(removed) +
                                                  " unfinished temporary files it had left were removed."
                                            : std::string()));
  }
  return lock;
}

std::string RunProblemSummary(const std::string& listedIn) {
  const CounterValues v = Counters().Snapshot();
  const auto failures = Counters().Failures();
  const auto notes = Counters().Notes();
  const bool stopped = Counters().StoppedByError;
  if (failures.empty() && notes.empty() && !stopped) return {};
  std::string text =
      "The expansion of project " + AppVars.ProjNum + (failures.empty() && !stopped ? " left out:" : " met problems:");
  if (stopped)
    text += "\r\n- The expansion stopped early because of an error (" + Counters().StopReason() +
            "), so the new site is incomplete.";
  else if (v.ReadErrors)
    text += "\r\n- The new site is incomplete: what could not be read is missing from it (named below).";
  for (const auto& [what, count] : failures)
    text += "\r\n- " + what.first + ": " + std::to_string(count) + " (" + what.second + ").";
  if (v.WriteErrors)
    text +=
        "\r\nPages keep their links as they were instead of linking to copies that could not be made, and the "
        "counts include only the copies that were made.";
  if (!notes.empty()) {
    if (!failures.empty() || stopped) text += "\r\nLeft out:";
    for (const auto& note : notes) text += "\r\n- " + note;
    if (const std::size_t more = Counters().NotesLeftOut()) text += "\r\n- and " + std::to_string(more) + " more.";
  }
  if (!failures.empty() || stopped)
    text += listedIn.empty() ? "\r\n\r\nEach one was reported on standard error."
                             : "\r\n\r\nEach one is listed in " + listedIn + ".";
  return text;
}

std::string RunProblemSummary() { return RunProblemSummary(StorePath() + "run_messages.txt"); }

namespace {

RunOutcome RunChecked(const RunSettings& checked, RunControls& controls, const RunHooks& hooks);

std::string CauseText(int error) {
  return error == kOtherMount ? "another file system or a bind mount, never emptied" : SystemErrorText(error);
}

// What the emptying of the last new site removed and what stayed.
std::string NotEmptiedMessage(const RunSettings& run, const FolderEmptying& emptied) {
  std::string text = "The last new site of project " + run.project + " in " + run.newSite +
                     " could not be removed whole.  Removed: " + std::to_string(emptied.files) + " files and " +
                     std::to_string(emptied.folders) +
                     " folders.  Not removed: " + std::to_string(emptied.stayedCount) +
                     (emptied.stayedCount == 1 ? " entry" : " entries") + " (with what they hold):";
  for (const auto& [path, error] : emptied.stayed)
    text += "\r\n  " + (path.empty() ? run.newSite : path) + "  (" + CauseText(error) + ")";
  if (emptied.stayedCount > emptied.stayed.size())
    text += "\r\n  ... and " + std::to_string(emptied.stayedCount - emptied.stayed.size()) + " more";
  return text +
         "\r\n\r\nNothing was expanded, and the last run's reports were removed.  Make these removable "
         "(or move them away), then start again.";
}

}  // namespace

RunOutcome RunExpansion(RunControls& controls, const RunHooks& hooks) {
  const std::optional<RunSettings> checked = CheckRunFolders();
  if (!checked) {
    controls.MarkRefused();
    return RunOutcome::Refused;
  }
  return RunExpansion(*checked, controls, hooks);
}

RunOutcome RunExpansion(const RunSettings& checked, RunControls& controls, const RunHooks& hooks) {
  const RunOutcome outcome = RunChecked(checked, controls, hooks);
  if (outcome == RunOutcome::Refused) controls.MarkRefused();
  return outcome;
}

namespace {

RunOutcome RunChecked(const RunSettings& checked, RunControls& controls, const RunHooks& hooks) {
  // Before anything is touched: a second run would share the first one's
  // copy writer and empty its new site under it.
  ProcessWalk only;
  if (!only.Take(checked.project)) return RunOutcome::Refused;
  RunContext run(checked);
  const RunSettings& settings = run.settings;
  if (!ifDirExists(settings.newSite)) MakeDir(settings.newSite);
  // Nothing below these three is reached through a symbolic link, also one
  // that appears while the run goes on; in the site folder, only a link that
  // stays in it is followed. The run lock too is taken through them.
  ConfineRun confine({settings.siteDir, settings.newSite, settings.store}, {settings.siteDir});
  if (!confine.Missing().empty()) {
    UI().ShowMessage("Tovalin", "The folder " + confine.Missing().front() +
                                    " is missing or is a link to another place.\r\n\r\nNothing was expanded.");
    return RunOutcome::Refused;
  }
  // One run per project: the caller may hold the lock already (the run page,
  // the driver) to keep it over the report step.
  std::unique_ptr<ProjectRunLock> lock;
  if (!ProjectRunLock::HeldFor(settings.store)) {
    lock = TakeProjectRun(settings);
    if (!lock) return RunOutcome::Refused;
  }
  ResetRunState();
  // The new site is emptied below; what another file system holds there is
  // not the project's to remove.
  if (const auto mounts = MountsBelow(settings.newSite); !mounts.empty()) {
    UI().ShowMessage("Tovalin", "The new site of project " + settings.project + " in " + settings.newSite +
                                    " holds a mount of another folder or file system:  " + mounts.front() +
                                    (mounts.size() > 1 ? " (and " + std::to_string(mounts.size() - 1) + " more)" : "") +
                                    "\r\n\r\nEach run empties the new site first, and Tovalin never removes files "
                                    "of another mount.  Nothing was removed and nothing was expanded.  Unmount it, "
                                    "then start again.");
    return RunOutcome::Refused;
  }
  // First what tells of the last run: were this run cut short, no report of
  // the last one would stand beside a new site half emptied.
  if (!DeleteLinkRecords(settings.store)) {
    UI().ShowMessage("Tovalin", "The link records of project " + settings.project +
                                    " could not be cleared, so its reports would hold old links.  Nothing was "
                                    "expanded.");
    return RunOutcome::Refused;
  }
  for (const char* report :
       {"report.html", "report_linksexternal.html", "report_linksbroken.html", "report_media.html"})
    RemoveFile(settings.store + report);

  const PageHandler expand = hooks.ExpandPage ? hooks.ExpandPage : PageHandler(do_the_file);
  bool cancelled = false;
  {
    // A stop (Cancel, an exit, a stop signal) ends the emptying too.
    ActiveWalk active(controls);
    // The new site is this run's alone: the last run's copies, pages since
    // removed from the site and what a killed run left all go first, moved
    // aside at once and removed while the walk goes on; the run ends when
    // they are gone.
    EmptyingAside emptying(settings.newSite, [&controls] { return controls.IsCancelled(); });
    const FolderEmptying& emptied = emptying.InPlace();
    if (!emptied.Empty() && !emptied.stopped) {
      UI().ShowMessage("Tovalin", NotEmptiedMessage(settings, emptied));
      return RunOutcome::Refused;
    }
    // Empty now: what the run makes in it is noted, so that a copy's free
    // name needs no look at the disk. The site folder is only read: what the
    // walk found there stands until it ends.
    struct RunTrusts {
      bool names;
      RunTrusts(const RunSettings& settings, bool empty) : names(empty) {
        if (names) disk::TrustEmptied(settings.newSite);
        TrustSiteFolder(settings.siteDir);
      }
      ~RunTrusts() {
        ForgetSiteFolder();
        if (names) disk::ForgetEmptied();
      }
    } trusted(settings, emptied.Empty());
    // The run stops while the disk still has room for the other programs;
    // the copies still queued when it stops are held to that too.
    const KeepDiskReserve reserve(settings.newSite);
    // The copies of linked pages are written on a writer thread while the
    // walk goes on; all of them are on disk before anything reads the new site.
    struct DeferredCopies {
      DeferredCopies() { BeginDeferredCopies(); }
      ~DeferredCopies() { FinishDeferredCopies(); }
    } deferred;
    // Every page and copy is written routed: nothing rewrites the new site.
    run.routeAsWritten = &controls;
    try {
      ProcessTheDirectory(run, settings.siteDir, controls, expand);
    } catch (...) {
      // A walk stopped by an error still says which of its copies failed,
      // rather than leaving them to the next run.
      FinishDeferredCopies();
      ReportFailedCopies();
      throw;
    }
    FinishDeferredCopies();
    ReportFailedCopies();
    // The last writes may have met the reserve after the walk's last look.
    if (const std::string failure = TakeWorkerFailure(); !failure.empty()) throw std::runtime_error(failure);
    // A stop while the last new site is still being removed ends only that.
    cancelled = controls.IsCancelled();
    // What stays of it holds room on the disk: the user hears where.
    const FolderEmptying left = emptying.Finish();
    for (const auto& [path, error] : left.stayed)
      Counters().Note("a file or folder of the last new site that could not be removed: " + path + " (" +
                      CauseText(error) + "); the next run tries again");
    if (left.stayedCount > left.stayed.size())
      Counters().Note("... and " + std::to_string(left.stayedCount - left.stayed.size()) +
                      " more of the last new site that could not be removed");
  }
  AppVars.CancelRun = cancelled;
  Counters().SetCurrentFile({});

  if (hooks.ReportStep) hooks.ReportStep();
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
