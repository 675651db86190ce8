#include "core/run/site_walk.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/base/error_report.h"
#include "core/base/strings.h"
#include "core/disk/file_services.h"
#include "core/links/link_classification.h"
#include "core/links/walk_folder.h"
#include "core/run/keyworded_names.h"
#include "core/run/run_control.h"
#include "core/run/run_counters.h"

namespace tovalin {

namespace {

std::string LastThree(std::string_view name) {
  return LowerAscii(name.size() > 3 ? name.substr(name.size() - 3) : name);
}

std::string BelowSite(const RunSettings& run, const std::string& path) {
  const std::string& site = run.siteDir;
  return StartsWith(path, site) ? path.substr(site.size()) : path;
}

constexpr const char* kNotRead = "files or folders of the site that could not be read";

// What the walk listed but could not read, enter or look at is missing from
// the new site: counted (the run ends as incomplete), named in the summary
// with its cause, and reported as a page that cannot be read is.
void ReportUnreadable(const RunSettings& run, const std::string& path, const char* what, int error) {
  if (path.size() >= PATH_MAX) error = ENAMETOOLONG;
  const std::string cause = error ? std::strerror(error) : "cause unknown";
  Counters().CountFailure(false, kNotRead, cause);
  Counters().Note("a " + std::string(what) + " that could not be read: " + BelowSite(run, path) + " (" + cause + ")");
  ReportError({std::string("Unable to read ") + what + ":", path, "", "ProcessTheDirectory().frmProcess"});
}

// Files can go away while the walk runs (an editor's temporary file, a sync
// tool, the whole site): such a file is left out and named, the walk goes on.
void ReportVanished(const RunSettings& run, const std::string& path) {
  DebugReport({"Something is screwy.  A file that was found during a directory sweep is not found now:  ", path,
               "ProcessTheDirectory().frmProcess"});
  Counters().CountFailure(false, kNotRead, ENOENT);
  Counters().Note("a file that went away while the run read the site: " + BelowSite(run, path) + " (" +
                  std::strerror(ENOENT) + ")");
}

// A pipe, a device or a socket holds no file to copy.
void ReportNotAFile(const RunSettings& run, const std::string& path) {
  constexpr const char* kCause = "not a regular file or folder";
  Counters().CountFailure(false, kNotRead, kCause);
  Counters().Note(std::string("a pipe, device or socket that could not be copied: ") + BelowSite(run, path) + " (" +
                  kCause + ")");
}

// Why the file at path cannot be opened to be read; 0 when it can.
int ReadError(const std::string& path) {
  const auto found = ResolveFile(path, true);
  if (!found) return ENOENT;
  FileSource source;
  return source.Open(*found) ? 0 : (errno ? errno : EACCES);
}

void CountMediaFile(std::string_view name) {
  const std::size_t row = MediaRowOf(name);
  if (row != std::string::npos) Counters().CountMediaFile(row);
}

void CopyUnchanged(const RunSettings& run, const std::string& path) {
  const std::string target = NewSiteTarget(run, path);
  if (target.empty() || !IsInsideRoot(run.newSite, target)) {
    Counters().CountFailure(true, "files that could not be written", ENAMETOOLONG);
    ReportError({"Unable to copy file:", path, "to file:", target, "", "CopyFile.FileHandle"});
    return;
  }
  // CopyFile reports its own failure; the count is for the report.
  if (CopyFile(path, target) != 0) {
    const int error = errno;
    // A source that cannot be read is the site's failure, not the disk's.
    if (const int unread = ReadError(path)) {
      if (unread == ENOENT)
        ReportVanished(run, path);
      else
        ReportUnreadable(run, path, "file", unread);
      return;
    }
    Counters().CountFailure(true, "files that could not be written", target.size() >= PATH_MAX ? ENAMETOOLONG : error);
  }
}

// Folders of version control: the site's history, not the site.
bool IsVersionControl(std::string_view name) {
  return name == ".git" || name == ".svn" || name == ".hg" || name == ".bzr";
}

// The new site's own copy of a site folder, made also when nothing is
// written into it (an empty folder stays a folder). Made under exactly its
// name, as the folders for pages and copies are: a folder that differs only
// in letter case is another folder of the site, and a lookup without regard
// to case would also wait for the copies queued into the folder.
// EnsureNewSiteFolder refuses a folder outside the new site.
void MakeNewSiteFolder(const RunSettings& run, const std::string& folder) {
  const std::string target = NewSiteTarget(run, folder);
  if (target.empty()) return;
  if (!EnsureNewSiteFolder(run, target)) {
    const int error = errno;
    Counters().CountFailure(true, "folders of the new site that could not be made",
                            target.size() >= PATH_MAX ? ENAMETOOLONG : error, AddSlash(target));
    ReportError({"Unable to make folder:", target, "", "ProcessTheDirectory().frmProcess"});
  }
}

// The folders the walk is in, by what they are on disk: a folder link that
// leads back into one of them would walk for ever. throughLinks: how many of
// them were reached through a folder link.
struct Walked {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ids;
  int throughLinks = 0;
  bool Holds(const FolderEntry& e) const {
    for (const auto& id : ids)
      if (id.first == e.dev && id.second == e.ino) return true;
    return false;
  }
};
thread_local Walked walked;

// While alive, the walk is inside the folder of entry e.
class Inside {
 public:
  explicit Inside(const FolderEntry& e) : link_(e.link) {
    walked.ids.emplace_back(e.dev, e.ino);
    if (link_) ++walked.throughLinks;
  }
  ~Inside() {
    walked.ids.pop_back();
    if (link_) --walked.throughLinks;
  }
  Inside(const Inside&) = delete;
  Inside& operator=(const Inside&) = delete;

 private:
  bool link_;
};

// Whether the entry is walked or copied: version control, links that lead
// nowhere the walk may go and loops are left out and named in the summary,
// and what cannot be read is named as a failure.
bool Admit(const RunSettings& run, const std::string& here, const FolderEntry& e) {
  const std::string path = here + e.name;
  if (IsVersionControl(e.name)) {
    Counters().Note("version-control data left out: " + BelowSite(run, path));
    return false;
  }
  switch (e.kind) {
    case FolderEntry::Kind::Unreachable:
      Counters().Note("a link that dangles, loops or leads outside the site was left out: " + BelowSite(run, path));
      return false;
    case FolderEntry::Kind::Unreadable:
      if (e.error == ENOENT)
        ReportVanished(run, path);
      else
        ReportUnreadable(run, path, "file or folder", e.error);
      return false;
    case FolderEntry::Kind::Other: ReportNotAFile(run, path); return false;
    case FolderEntry::Kind::File: return true;
    case FolderEntry::Kind::Folder: break;
  }
  if (!e.link) return true;
  if (walked.Holds(e)) {
    Counters().Note("a folder link that leads back into its own folder was not followed: " + BelowSite(run, path));
    return false;
  }
  // Links inside linked folders would walk the same folders once for every
  // path through them, which grows without bound as links fan out.
  if (walked.throughLinks > 0) {
    Counters().Note("a folder link inside a folder reached through a link was not followed: " + BelowSite(run, path));
    return false;
  }
  return true;
}

// A hidden folder (.well-known) goes into the new site as it is: nothing in
// it is expanded or given a copy. Its media files count as any others.
void CopyFolderUnchanged(const RunSettings& run, const std::string& folder, RunControls& controls) {
  const std::string here = AddSlash(folder);
  MakeNewSiteFolder(run, here);
  bool unreadable = false;
  const auto entries = ListFolderEntries(here, &unreadable);
  if (unreadable) {
    ReportUnreadable(run, here, "folder", errno);
    return;
  }
  for (const auto& e : entries) {
    if (controls.CheckCancel()) return;
    if (!Admit(run, here, e)) continue;
    if (e.kind == FolderEntry::Kind::File) {
      Counters().SetCurrentFile(here + e.name);
      CountMediaFile(e.name);
      CopyUnchanged(run, here + e.name);
    } else {
      const Inside inside(e);
      CopyFolderUnchanged(run, here + e.name, controls);
    }
  }
}

void HandleFile(RunContext& run, const std::string& folder, const std::string& name, RunControls& controls,
                const PageHandler& expandPage) {
  const std::string path = folder + name;
  Counters().SetCurrentFile(path);
  if (!FileExists(path)) {
    if (path.size() >= PATH_MAX)
      ReportUnreadable(run.settings, path, "file", ENAMETOOLONG);
    else
      ReportVanished(run.settings, path);
    return;
  }

  bool passes;
  if (controls.UseFileExtensionFilters) {
    passes = PassesFilter(name, controls.Filters());
  } else {
    // Every file counts as a page then, but rewriting a picture or an archive
    // as text would ruin it: a file holding a NUL byte is copied as it is.
    auto bytes = LoadFile(path);
    if (!bytes) {
      if (const int error = ReadError(path); error && error != ENOENT)
        ReportUnreadable(run.settings, path, "file", error);
      else
        ReportVanished(run.settings, path);
      return;
    }
    passes = !IsBinaryText(*bytes);
  }

  CountMediaFile(name);

  if (passes)
    expandPage(run, folder, name, controls);
  else
    CopyUnchanged(run.settings, path);
}

// The program's own folder is never walked: its new site would feed itself.
bool IsProgramFolder(const RunSettings& run, const std::string& folder) {
  const std::string& app = run.appPath;
  return !app.empty() && (IsInsideRoot(app, folder) || IsInsideRoot(folder, app));
}

}  // namespace

bool PassesFilter(std::string_view name, const std::vector<std::string>& filters) {
  const std::string tail = LastThree(name);
  for (const auto& filter : filters)
    if (LowerAscii(filter) == tail) return true;
  return false;
}

std::size_t MediaRowOf(std::string_view name) { return MediaExtensionRow(name); }

bool IsBinaryText(std::string_view bytes) { return std::memchr(bytes.data(), '\0', bytes.size()) != nullptr; }

std::string NewSiteTarget(const RunSettings& run, std::string_view sitePath) {
  const std::string& site = run.siteDir;
  if (site.empty() || !StartsWith(sitePath, site) || sitePath.size() == site.size()) return {};
  return run.newSite + std::string(sitePath.substr(site.size()));
}

void ProcessTheDirectory(RunContext& run, const std::string& folder, RunControls& controls,
                         const PageHandler& expandPage) {
  const RunSettings& settings = run.settings;
  const ReadLinksOf links(settings);
  const std::string here = AddSlash(folder);
  SetWalkFolder(here);
  LookAfresh();
  // A worker that failed (memory ran out writing a page) stops the run as
  // an error here would.
  if (const std::string failure = TakeWorkerFailure(); !failure.empty()) throw std::runtime_error(failure);

  // The listing is taken once, when the folder's turn begins.
  bool unreadable = false;
  const std::vector<FolderEntry> entries = ListFolderEntries(here, &unreadable);
  if (unreadable) {
    ReportUnreadable(settings, here, "folder", errno);
    return;
  }
  if (here == AddSlash(settings.siteDir)) {
    walked = {};
    if (const auto id = FolderIdOf(here)) walked.ids.push_back(*id);
  }
  MakeNewSiteFolder(settings, here);
  for (const auto& e : entries) {
    if (e.kind == FolderEntry::Kind::Folder) continue;
    if (controls.CheckCancel()) return;
    if (const std::string failure = TakeWorkerFailure(); !failure.empty()) throw std::runtime_error(failure);
    if (!Admit(settings, here, e)) continue;
    if (IsHiddenName(e.name)) {
      // Server settings and the like: copied as they are, never expanded. A
      // link reaches it all the same, so a hidden picture is counted as the
      // links to it are.
      Counters().SetCurrentFile(here + e.name);
      CountMediaFile(e.name);
      CopyUnchanged(settings, here + e.name);
      continue;
    }
    HandleFile(run, here, e.name, controls, expandPage);
  }

  if (!controls.IncludeSubdirectories) return;

  for (const auto& e : entries) {
    if (e.kind != FolderEntry::Kind::Folder) continue;
    if (controls.CheckCancel()) return;
    const std::string sub = here + e.name;
    if (IsProgramFolder(settings, sub) || !Admit(settings, here, e)) continue;
    const Inside inside(e);
    if (IsHiddenName(e.name))
      CopyFolderUnchanged(settings, sub, controls);
    else
      ProcessTheDirectory(run, sub, controls, expandPage);
    SetWalkFolder(here);
  }
  if (here == AddSlash(settings.siteDir)) walked = {};
}

}  // namespace tovalin
