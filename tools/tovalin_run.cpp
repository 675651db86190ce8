// tovalin-run APP_FOLDER PROJECT_NUMBER [--seed N] [--no-shortcuts]
//
// --no-shortcuts: every copy and lookup the plain way (SetRunShortcuts), to
// hold its new site beside a normal run's.
// Runs the expansion of a stored project without windows, for tests and
// benchmarks: the project's values are read from its store as the wizard pages
// leave them (a site folder reached through a link is taken where it really
// is), the run goes with both run switches on, then the report step.
// Like every run, it first empties the new-site folder APP_FOLDER/NNNN/,
// also of files put there by hand. Prints the eight counters, one a line.
// Bad input (a domain that is no host name, keywords that cannot be part of a
// file name, a keywords-per-name number the desktop would refuse, a damaged
// filter list), or another run of the project going on:
// a message on standard error, exit status 2, nothing written. SIGINT,
// SIGTERM and SIGHUP stop the run as Cancel does (its copies
// are finished, its report says it is incomplete); the exit status is then
// 128 + the signal's number (a signal after the walk lets the run finish).
// Files that could not be written or read, a walk or report step stopped by
// an error: 1.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "core/base/app_vars.h"
#include "core/base/error_report.h"
#include "core/base/random.h"
#include "core/disk/file_services.h"
#include "core/driver/run_driver.h"
#include "core/driver/run_ending.h"
#include "core/project/list_files.h"
#include "core/project/project.h"
#include "core/project/project_files.h"
#include "core/project/settings.h"
#include "core/project/startup.h"
#include "core/run/keyworded_names.h"
#include "core/run/run_control.h"
#include "core/run/run_counters.h"
#include "core/run/run_sequence.h"
#include "core/run/stop_signals.h"

namespace {

using namespace tovalin;

int Fail(const std::string& why) {
  std::cerr << "tovalin-run: " << why << "\n";
  return 2;
}

bool ParseNumber(const std::string& text, unsigned long long& n) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 19) return false;
  n = std::strtoull(text.c_str(), nullptr, 10);
  return true;
}

// Text from a project file as a message shows it: quoted, control bytes as
// \xNN, a long one cut.
std::string Shown(const std::string& text) {
  constexpr std::size_t kShown = 60;
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size() && i < kShown; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + (text.size() > kShown ? "...\" (" + std::to_string(text.size()) + " bytes)" : "\"");
}

std::string NumberProblem(const std::string& text) {
  if (text.find_first_of("0123456789") == std::string::npos) return "is not a number";
  if (LeadingNumber(text) < 0) return "is negative";
  return "is not a whole number from 0 to 99";
}

const auto gStart = std::chrono::steady_clock::now();

// With TOVALIN_RUN_TIMES set, the seconds since start at the end of the walk
// and of each report stage go to stderr (for the benchmark's breakdown).
class StderrProgress : public ReportProgress {
 public:
  bool failed = false;
  void Started() override { Mark("walk"); }
  void StageDone(ReportStage stage) override { Mark("stage " + std::to_string(static_cast<int>(stage))); }
  void Failed(const std::string& why) override {
    failed = true;
    std::cerr << "tovalin-run: the report step failed: " << why << "\n";
  }

 private:
  static void Mark(const std::string& what) {
    static const bool wanted = std::getenv("TOVALIN_RUN_TIMES") != nullptr;
    if (!wanted) return;
    const std::chrono::duration<double> since = std::chrono::steady_clock::now() - gStart;
    std::cerr << "tovalin-run: " << what << " done at " << since.count() << " s\n";
  }
};

std::atomic<int> gStopSignal{0};

}  // namespace

int main(int argc, char** argv) {
  // Before any thread starts, so that every thread leaves them to the watcher.
  RunControls controls;
  WatchStopSignals([&controls](int sig) {
    if (gStopSignal.exchange(sig) == 0)
      std::cerr << "tovalin-run: " << strsignal(sig) << ": stopping the run; its copies are being finished\n";
    controls.Cancel();
  });

  SetTrailProgram("tovalin-run");
  std::optional<unsigned long long> seed;
  bool shortcuts = true;
  bool usage = argc < 3;
  for (int i = 3; i < argc && !usage; ++i) {
    const std::string option = argv[i];
    if (option == "--no-shortcuts") {
      shortcuts = false;
    } else if (option == "--seed" && i + 1 < argc) {
      unsigned long long n = 0;
      if (!ParseNumber(argv[++i], n)) return Fail("the seed must be a whole number: " + std::string(argv[i]));
      seed = n;
    } else {
      usage = true;
    }
  }
  if (usage)
    return Fail(
        "usage: tovalin-run APP_FOLDER PROJECT_NUMBER [--seed N] [--no-shortcuts]\n"
        "Expands the stored project NNNN of APP_FOLDER into APP_FOLDER/NNNN/.  Each run first empties that folder:\n"
        "files put into it by hand are removed too.  --no-shortcuts makes every copy and lookup the plain way.");
  SetRunShortcuts(shortcuts);

  const auto app = CanonicalFolder(argv[1]);
  if (!app) return Fail("no such folder: " + std::string(argv[1]));
  unsigned long long number = 0;
  if (!ParseNumber(argv[2], number) || number < 1 || number > 9999)
    return Fail("the project number must be a number from 1 to 9999: " + std::string(argv[2]));

  Init_Vars(*app);
  AppVars.ProjNum = PadNumber(static_cast<long>(number), 4);
  AppVars.ProjectMode = "load";
  const std::string store = StorePath();
  if (!ifDirExists(store)) return Fail("no such project: " + AppVars.ProjNum + " (no folder " + store + ")");

  const Project project = LoadProject(AppVars.ProjNum);
  AppVars.ProjectName = project.name;
  AppVars.DomainName = project.domain;
  if (AppVars.DomainName.empty())
    return Fail("project " + AppVars.ProjNum + " has no domain name (" +
                ProjectFilePath(AppVars.ProjNum, ProjectFile::Domain) + ")");
  // As the pages refuse it: no link could name such a host, and a long one
  // would be searched for in every link of the run.
  if (const std::string why = HostNameProblem(AppVars.DomainName); !why.empty())
    return Fail("the domain name of project " + AppVars.ProjNum + " (" +
                ProjectFilePath(AppVars.ProjNum, ProjectFile::Domain) + ") cannot be used: " + why);
  if (project.siteFolder.empty())
    return Fail("project " + AppVars.ProjNum + " has no site folder (" +
                ProjectFilePath(AppVars.ProjNum, ProjectFile::SiteFolder) + ")");
  // Taken once, as the desktop takes it: a folder reached through a link, or
  // named with "/./", is expanded where it really is.
  const SiteFolderPlace place = PlaceSiteFolder(project.siteFolder, SiteFolderFrom::Store);
  if (place.folder.empty())
    return Fail("the site folder of project " + AppVars.ProjNum + " is missing: " + project.siteFolder);
  AppVars.SiteDir = place.folder;

  if (!project.keywords)
    return Fail("project " + AppVars.ProjNum + " has no keyword list (" +
                ProjectFilePath(AppVars.ProjNum, ProjectFile::Keywords) + ")");
  if (project.keywordsNotTextAt > 0)
    return Fail("the keyword list of project " + AppVars.ProjNum + " (" +
                ProjectFilePath(AppVars.ProjNum, ProjectFile::Keywords) + ") is not a text file: line " +
                std::to_string(project.keywordsNotTextAt) + " holds a character that no text file holds");
  frmLists.lstKeywords = *project.keywords;
  std::size_t keywords = 0;
  for (std::size_t line = 0; line < frmLists.lstKeywords.size(); ++line) {
    const std::string& k = frmLists.lstKeywords[line];
    if (k.empty()) continue;
    ++keywords;
    if (const std::string why = KeywordProblem(k); !why.empty())
      return Fail("keyword " + std::to_string(line + 1) + " of project " + AppVars.ProjNum + " (" +
                  ProjectFilePath(AppVars.ProjNum, ProjectFile::Keywords) + ") cannot be part of a file name: " + why +
                  ": " + Shown(k));
  }
  if (keywords == 0) return Fail("the keyword list of project " + AppVars.ProjNum + " is empty");
  AppVars.TotalKeywords = static_cast<long>(frmLists.lstKeywords.size());

  if (!WholeNumberUpTo99(project.keywordsPerFileNameText))
    return Fail("the number of keywords per file name of project " + AppVars.ProjNum + " (" +
                ProjectFilePath(AppVars.ProjNum, ProjectFile::KeywordsPerFileName) + ") " +
                NumberProblem(project.keywordsPerFileNameText) +
                "; the desktop takes a whole number from 0 to 99: " + Shown(project.keywordsPerFileNameText));
  AppVars.KeywordsPerFilename = project.keywordsPerFileName;
  AppVars.UsingCorvane = project.usingCorvane;

  if (!project.filtersProblem.empty())
    return Fail("project " + AppVars.ProjNum + ": " + project.filtersProblem + " (" +
                ProjectFilePath(AppVars.ProjNum, ProjectFile::Filters) +
                ")  Save the filters again in the desktop's filter window.");
  controls.IncludeSubdirectories = true;
  controls.UseFileExtensionFilters = true;
  controls.SetFilters(project.filters);

  // The site folder must not hold the program's folder, nor lie inside it.
  if (!CheckRunFolders()) return Fail("the site folder cannot be expanded: " + AppVars.SiteDir);

  if (seed) SeedRandom(*seed);

  StderrProgress progress;
  RunDriver driver(controls);
  driver.StartWalk();
  const RunOutcome walked = driver.WaitWalk();
  if (walked == RunOutcome::Refused) return 2;
  driver.StartReport(progress);
  const bool reported = driver.WaitReport();

  const CounterValues v = Counters().Snapshot();
  std::cout << "Files Processed: " << v.FilesCnt << "\n"
            << "Pages added to site: " << v.PagesAdded << "\n"
            << "Keywords added to site: " << v.KeywordsAdded << "\n"
            << "Internal Links Processed: " << v.LinksInternalCnt << "\n"
            << "External Links Found: " << v.LinksExternalCnt << "\n"
            << "Broken Links Found: " << v.LinksBrokenCnt << "\n"
            << "Media Links Found: " << v.LinksMedia << "\n"
            << "Media Files Found: " << v.MediaFilesFound << "\n";
  const RunEnding end = EndOfRun(walked, reported && !progress.failed, gStopSignal.load());
  std::cerr << end.message;
  return end.status;
}
