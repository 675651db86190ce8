#include "core/run/run_sequence.h"

#include <cstdio>
#include <optional>

#include "core/run/keyworded_names.h"
#include "core/links/link_records.h"
#include "core/run/page_expansion.h"
#include "core/run/routing_pass.h"
#include "core/base/app_vars.h"
#include "core/disk/file_services.h"
#include "core/base/user_interface.h"

namespace tovalin {

namespace {

std::optional<std::string> RealFolder(const std::string& path) {
  if (path.empty()) return std::nullopt;
  if (auto real = CanonicalFolder(path)) return real;
  // Stored in another letter case than the disk has.
  if (auto found = ResolveCase(path)) return CanonicalFolder(*found);
  return std::nullopt;
}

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
  const auto site = RealFolder(AppVars.SiteDir);
  if (!site) {
    UI().ShowMessage("Tovalin", "The site folder cannot be found:  " + AppVars.SiteDir +
                                    "\r\n\r\nChoose the folder that holds your site and start again.");
    return false;
  }
  const std::string app = RealFolder(AppVars.AppPath).value_or(AppVars.AppPath);
  if (IsInsideRoot(*site, app) || IsInsideRoot(app, *site)) {
    UI().ShowMessage("Tovalin", "The site folder " + *site + " holds Tovalin's own folder " + app +
                                    " or lies inside it.\r\n\r\nTovalin writes its new sites and reports there, so "
                                    "it would expand its own work.  Move your site to a folder of its own and "
                                    "choose that folder.");
    return false;
  }
  AppVars.SiteDir = *site;
  return true;
}

void DeleteLinkRecords() {
  for (const char* name : {kExternalLinksFiles, kExternalLinksLinks, kBrokenLinksFiles, kBrokenLinksLinks}) {
    // Records are appended at exactly these paths; a missing one is fine.
    const std::string path = StorePath() + name;
    std::remove(path.c_str());
  }
}

RunOutcome RunExpansion(RunControls& controls, const RunHooks& hooks) {
  if (!CheckRunFolders()) return RunOutcome::Refused;
  ResetRunState();
  DeleteLinkRecords();

  const PageHandler expand = hooks.ExpandPage ? hooks.ExpandPage : PageHandler(do_the_file);
  {
    // The copies of linked pages are written on a writer thread while the
    // walk goes on; all of them are on disk before anything reads the new site.
    struct DeferredCopies {
      DeferredCopies() { BeginDeferredCopies(); }
      ~DeferredCopies() { FinishDeferredCopies(); }
    } deferred;
    ProcessTheDirectory(AppVars.SiteDir, controls, expand);
  }
  ReportFailedCopies();
  const bool cancelled = AppVars.CancelRun || controls.IsCancelled();
  Counters().SetCurrentFile({});

  if (hooks.ReportStep)
    hooks.ReportStep();
  else
    RouteNav(NewSitePath(), controls);
  return cancelled ? RunOutcome::Cancelled : RunOutcome::Finished;
}

RunWorker::RunWorker(RunControls& controls, RunHooks hooks) : controls_(controls), hooks_(std::move(hooks)) {}

RunWorker::~RunWorker() {
  if (started_ && !finished_) controls_.Cancel();
  Wait();
}

void RunWorker::Start(Observer observer, std::chrono::milliseconds interval) {
  if (started_.exchange(true)) return;
  run_ = std::thread([this] {
    const RunOutcome outcome = RunExpansion(controls_, hooks_);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      outcome_ = outcome;
      finished_ = true;
    }
    done_.notify_all();
  });
  if (!observer) return;
  watch_ = std::thread([this, observer = std::move(observer), interval] {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!finished_) {
      lock.unlock();
      observer(Counters().Snapshot());
      lock.lock();
      done_.wait_for(lock, interval, [this] { return finished_.load(); });
    }
    lock.unlock();
    observer(Counters().Snapshot());
  });
}

RunOutcome RunWorker::Wait() {
  if (run_.joinable()) run_.join();
  if (watch_.joinable()) watch_.join();
  return outcome_;
}

}  // namespace tovalin
