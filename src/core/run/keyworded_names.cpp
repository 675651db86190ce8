#include "core/run/keyworded_names.h"

#include <cerrno>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/base/error_report.h"
#include "core/base/random.h"
#include "core/base/strings.h"
#include "core/base/user_interface.h"
#include "core/disk/file_services.h"
#include "core/disk/made_names.h"
#include "core/links/link_resolution.h"
#include "core/project/list_files.h"
#include "core/run/routing_pass.h"
#include "core/run/run_counters.h"

namespace tovalin {

namespace {

// A word that could not be part of a file name is never placed. Anything
// else is: the link to the name is percent-encoded.
bool IsUsableWord(std::string_view word) { return !word.empty() && KeywordProblem(word).empty(); }

bool IsKeyword(std::string_view word, const std::vector<std::string>& keywords) {
  for (const auto& keyword : keywords)
    if (EqualsNoCase(word, keyword)) return true;
  return false;
}

// The words of the run's <App>/dictionary.lst, read again only when the file
// itself changed, not for every name. Names are made on the walk's thread.
const std::vector<std::string>& RunDictionary(const std::string& appPath) {
  static std::string path;
  static std::optional<FileStamp> stamp;
  static bool loaded = false;
  static std::vector<std::string> words;
  const std::string now = appPath + "dictionary.lst";
  const std::optional<FileStamp> nowStamp = StampOf(now);
  if (loaded && path == now && stamp == nowStamp) return words;
  LoadListAt(now, words);
  path = now;
  stamp = nowStamp;
  loaded = true;
  return words;
}

// Draws the rows 0..count-1 in random order, each at most once, without
// building the whole permutation (a partial Fisher-Yates shuffle).
class RowDraw {
 public:
  explicit RowDraw(std::size_t count) : remaining_(count) {}
  bool Empty() const { return remaining_ == 0; }
  std::size_t Next() {
    const std::size_t r = static_cast<std::size_t>(RandomNumber(static_cast<long>(remaining_)) - 1);
    const std::size_t row = At(r);
    swapped_[r] = At(remaining_ - 1);
    --remaining_;
    return row;
  }

 private:
  std::size_t At(std::size_t i) const {
    auto it = swapped_.find(i);
    return it == swapped_.end() ? i : it->second;
  }
  std::size_t remaining_;
  std::unordered_map<std::size_t, std::size_t> swapped_;
};

void ShowCopyError(const std::string& source, const std::string& dest, int error) {
  UI().ShowMessage("Tovalin", "Error copying:\r\nfrom:  " + source + "\r\nTo:  " + dest);
  // A source that cannot be read, or that went or changed since it was
  // found (kVanishedSource), is not a write that failed: asked now, the
  // source tells which.
  if (const int unreadable = WhyUnreadable(source); unreadable && unreadable != ENOENT)
    Counters().CountFailure(false, "pages to copy that could not be read", unreadable);
  else if (error == kVanishedSource || unreadable == ENOENT)
    Counters().CountFailure(false, "pages to copy that vanished or changed while the run read them", ENOENT);
  else
    Counters().CountFailure(true, "copies that could not be written", error);
}

// The folder of a file found on disk below the site folder, as the disk
// spells it ("Sub/Deep/"); linkFolder in '/' form when the file lies
// elsewhere (it cannot, as it was found below the site folder).
std::string DiskFolderBelowSite(const std::string& site, const std::string& found, const std::string& linkFolder) {
  const std::size_t slash = found.rfind('/');
  if (site.empty() || slash == std::string::npos || slash + 1 < site.size() ||
      !EqualsNoCase(std::string_view(found).substr(0, site.size()), site))
    return ReplaceAll(linkFolder, "\\", "/");
  return found.substr(site.size(), slash + 1 - site.size());
}

// A hidden file, or any file below a hidden folder (.well-known/), goes into
// the new site as it is, under its own name: a link to it keeps its target.
bool IsHiddenBelow(std::string_view folder, std::string_view name) {
  if (IsHiddenName(name)) return true;
  while (!folder.empty()) {
    const std::size_t slash = folder.find('/');
    if (IsHiddenName(folder.substr(0, slash))) return true;
    if (slash == std::string_view::npos) break;
    folder.remove_prefix(slash + 1);
  }
  return false;
}

}  // namespace

void ReportFailedCopies() {
  for (const auto& failed : TakeFailedCopies()) {
    ReportError({"Unable to copy file:", failed.source, "to file:", failed.destination, "", "CopyFile.FileHandle"});
    ShowCopyError(failed.source, failed.destination, failed.error);
  }
}

std::string KeywordProblem(std::string_view keyword) {
  if (keyword == "." || keyword == "..") return "it is \"" + std::string(keyword) + "\", which names a folder";
  if (keyword.size() > kMaxNameBytes)
    return "it is " + std::to_string(keyword.size()) + " bytes long, and a file name holds at most " +
           std::to_string(kMaxNameBytes);
  for (unsigned char c : keyword) {
    if (c == '/') return "it holds a '/', which separates folders";
    if (c < 0x20 || c == 0x7f) return "it holds a control character (a tab, a line break or the like)";
  }
  return {};
}

std::string GetNewKeywordedFilename(const std::string& origName, RunContext& run, NameProblem* problem) {
  if (problem) *problem = NameProblem::None;
  const std::size_t dot = origName.rfind('.');
  const std::string ext = dot == std::string::npos ? std::string() : LowerAscii(origName.substr(dot));

  std::string name = PadNumber(RandomNumber(999999), 6);
  run.lastNumber = name;
  run.keywordsPlaced = 0;
  if (name.size() + ext.size() > kMaxNameBytes) {
    if (problem) *problem = NameProblem::TooLong;
    return {};
  }

  if (run.keywordsPerFilename > static_cast<long>(origName.size()))
    run.keywordsPerFilename = static_cast<long>(origName.size());

  const bool corvane = run.settings.usingCorvane;
  static const std::vector<std::string> kNone;
  const auto& words = !corvane                      ? run.settings.keywords
                      : run.keywordsPerFilename > 0 ? RunDictionary(run.settings.appPath)
                                                    : kNone;

  RowDraw draw(words.size());
  while (run.keywordsPlaced < run.keywordsPerFilename && !draw.Empty()) {
    const std::string& word = words[draw.Next()];
    if (!IsUsableWord(word) || (corvane && IsKeyword(word, run.settings.keywords))) continue;
    const std::string lower = LowerUtf8(word);
    if (name.find(lower) != std::string::npos) continue;
    if (name.size() + 1 + lower.size() + ext.size() > kMaxNameBytes) continue;
    name += '-';
    name += lower;
    ++run.keywordsPlaced;
  }
  return name + ext;
}

std::string EncodeNameForLink(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(name.size());
  for (unsigned char c : name) {
    if (c <= 0x20 || c >= 0x7f ||
        std::string_view("\"'<>?#%&\\`").find(static_cast<char>(c)) != std::string_view::npos) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xf];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

bool EnsureNewSiteFolder(const RunSettings& run, const std::string& folderIn) {
  static std::unordered_set<std::string> known;
  // Folders made or found before, as they were asked for (one entry per
  // folder of the new site and spelling of it), for the project they were
  // checked for: most copies go to such a folder.
  static std::unordered_map<std::string, std::string> asked;
  static std::string askedApp, askedProject;
  if (run.appPath != askedApp || run.project != askedProject) {
    asked.clear();
    askedApp = run.appPath;
    askedProject = run.project;
  }
  if (auto it = asked.find(folderIn); it != asked.end() && ExactFolderExists(it->second)) return true;
  if (folderIn.find('\0') != std::string::npos) return false;
  const auto normal = NormalizePath(AddSlash(folderIn));
  if (!normal || !IsInsideRoot(run.newSite, *normal)) return false;
  const std::string folder = AddSlash(*normal);
  if (known.count(folder) && ExactFolderExists(folder)) {
    asked[folderIn] = folder;
    return true;
  }

  // Level by level below <App>, under exactly this spelling: a folder that
  // differs only in letter case is not the one the lower-case links name.
  const std::string& app = run.appPath;
  if (!StartsWith(folder, app)) return false;
  std::string current = app;
  std::size_t pos = app.size();
  while (pos < folder.size()) {
    const std::size_t slash = folder.find('/', pos);
    current.append(folder, pos, slash + 1 - pos);
    pos = slash + 1;
    if (ExactFolderExists(current)) continue;
    // The cause a failure names is mkdir's (no room, no inodes), not the
    // look after it.
    const int error = MakeDirLevel(current) ? 0 : errno;
    if (!ExactFolderExists(current)) {
      errno = error ? error : ENOENT;
      return false;
    }
  }
  known.insert(folder);
  asked[folderIn] = folder;
  return true;
}

// EnsureNewSiteFolder for a page or a copy. Its pages' copies go to the same
// folders over and over: one confirmed stands while the walk stays in one
// folder, and for the whole run while the run alone works in the new site it
// emptied. Should one go meanwhile, the write makes it again, or fails with a
// report, as when it goes between the look and the write.
bool ConfirmNewSiteFolder(RunContext& run, const std::string& folder) {
  if (const std::uint64_t epoch = LookEpoch(); epoch != run.newSiteFoldersEpoch) {
    if (!disk::TrustsEmptied(run.settings.newSite)) run.newSiteFolders.clear();
    run.newSiteFoldersEpoch = epoch;
  }
  if (run.newSiteFolders.count(folder)) return true;
  if (!EnsureNewSiteFolder(run.settings, folder)) return false;
  run.newSiteFolders.insert(folder);
  return true;
}

int CreateNewlyKeywordedFile(RunContext& run, const std::string& link, const std::string& newName,
                             const std::string& origName, std::string* finalName, const std::string* found,
                             std::string* diskFolder) {
  // The target's folder below the site root, found as the broken-link test
  // finds it, so the copy comes from the file that test saw.
  const std::string folder = LinkFolderOf(link);

  if (origName.empty()) return 1;
  // Links are lower case, the site may not be: the source is looked up once,
  // and copied under the name it has on disk, so the copy need not look again.
  std::optional<std::string> source;
  if (found && !found->empty()) {
    source = *found;
  } else if (const auto linked = SitePathBelowRoot(folder + origName)) {
    source = ResolveFile(*linked);
  }
  if (!source) {
    ++Counters().LinksBrokenCnt;
    return 1;
  }

  // The new site keeps the site's own names: the copy goes to the folder
  // that holds its source, spelled as on disk.
  const RunSettings& settings = run.settings;
  const std::string below = DiskFolderBelowSite(settings.siteDir, *source, folder);
  if (IsHiddenBelow(below, std::string_view(*source).substr(source->find_last_of('/') + 1))) return 1;
  if (diskFolder) *diskFolder = below;
  const auto destFolder = PathBelowRoot(settings.newSite, below);
  if (!destFolder || !ConfirmNewSiteFolder(run, *destFolder)) {
    const int error = destFolder ? errno : ENAMETOOLONG;
    // Each folder is counted and reported once, however many copies it
    // was to hold.
    const std::string made = AddSlash(destFolder ? *destFolder : folder);
    if (Counters().CountFailure(true, "folders of the new site that could not be made", error, made))
      DebugReport({"The folder for a new page could not be made:", made, SystemErrorText(error),
                   "CreateNewlyKeywordedFile.temp"});
    return 1;
  }

  std::string name = LowerAscii(newName);
  if (name.empty() || name.find('/') != std::string::npos || name.find('\0') != std::string::npos ||
      name.size() > kMaxNameBytes)
    return 1;
  std::string dest = AddSlash(*destFolder) + name;
  if (!IsInsideRoot(settings.newSite, dest)) return 1;
  // Routed as it is written while the run does so (see CopyRouting).
  const CopyTransform route = CopyRouting(run, dest);
  // A name is free where neither the new site nor the site's own folder
  // holds it: the walk writes the site's file of that name there later, over
  // the copy, and on a disk blind to letter case any spelling of it is the
  // same file. The copy itself finds a name taken in the new site (one
  // lookup less per copy).
  const std::string siteFolder = settings.siteDir + below;
  int copied = 2;
  for (;;) {
    if (!ResolveCase(siteFolder + name)) {
      copied = CopyFoundFileToFreeName(*source, dest, route);
      if (copied != 2) break;
    }
    name = ReplaceRandomNumber(name, run.lastNumber);
    if (name.empty()) return 1;  // the name does not hold the last number
    dest = AddSlash(*destFolder) + name;
  }

  if (copied != 0) {
    ShowCopyError(*source, dest, errno);
    return 1;
  }
  if (finalName) *finalName = name;
  return 0;
}

}  // namespace tovalin
