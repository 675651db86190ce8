#include "core/disk/lookup.h"

#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <mutex>
#include <unordered_map>

#include "core/base/strings.h"
#include "core/disk/copy_queue.h"
#include "core/disk/disk_entries.h"
#include "core/disk/file_services.h"
#include "core/disk/path_map.h"
#include "core/disk/path_parts.h"
#include "core/disk/run_trust.h"

namespace tovalin {

using disk::Kind;
using disk::KindOf;
using disk::Resolved;

namespace disk {

// Unchanged for longer than one step of the file system's timestamps, so a
// later change gives it new ones. Stamps in whole seconds (FAT's step is two
// seconds) need over two seconds. Stamps with a fraction of a second come from
// a clock that moves at least every kernel tick (a few milliseconds): a tenth
// of a second is ample, and a site made just before a run is not read afresh
// for every missing name.
bool IsStable(const struct stat& st) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  if (st.st_mtim.tv_nsec == 0 || st.st_ctim.tv_nsec == 0)
    return st.st_mtim.tv_sec + 2 < now.tv_sec && st.st_ctim.tv_sec + 2 < now.tv_sec;
  constexpr long long kStep = 100'000'000;  // ns
  auto ns = [](const timespec& t) { return static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; };
  return ns(st.st_mtim) + kStep < ns(now) && ns(st.st_ctim) + kStep < ns(now);
}

// The same file with the same bytes: same inode, size and stamps.
bool SameStamps(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

}  // namespace disk

namespace {

using disk::IsNormalPath;
using disk::IsStable;
using disk::PathMap;
using disk::SplitComponents;
using disk::TextTable;

// What a look at a file saw, as much of it as its users read: which file,
// its size and stamps (in nanoseconds, to keep a site's worth small).
struct Seen {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  std::int64_t mtime = 0, ctime = 0;

  static std::int64_t Ns(const timespec& t) { return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }
  static timespec Time(std::int64_t ns) {
    const std::int64_t s = ns >= 0 ? ns / 1'000'000'000 : (ns + 1) / 1'000'000'000 - 1;
    return timespec{static_cast<time_t>(s), static_cast<long>(ns - s * 1'000'000'000)};
  }
  static Seen Of(const struct stat& st) { return {st.st_dev, st.st_ino, st.st_size, Ns(st.st_mtim), Ns(st.st_ctim)}; }
  // Only files are remembered.
  struct stat Stat() const {
    struct stat st {};
    st.st_dev = dev;
    st.st_ino = ino;
    st.st_mode = S_IFREG;
    st.st_size = size;
    st.st_mtim = Time(mtime);
    st.st_ctim = Time(ctime);
    return st;
  }
};

// Name lookups without regard to case reach the disk level by level, and a
// name that is not there exactly means reading its whole folder. A run asks
// for thousands of paths in the same few folders, so two caches:
// - folders resolved before: the folder as asked -> its path on disk. Checked
//   with one lstat on use (still a real folder), dropped when that fails;
//   in the site folder a run trusts, not checked at all.
// - listings of folders that have not changed for a while (site folders
//   during a run): lower-case name -> the name to use. A folder whose mtime
//   is recent is read afresh every time, and a listing held is used only
//   while the folder keeps its stamps; in the site folder a run trusts, a
//   listing held answers for a missing name without that look (Listed).
// Lookups by string_view, without building a key string.
class LookupCache {
 public:
  std::optional<std::string> Folder(std::string_view asked) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = folders_.find(asked);
    if (it == folders_.end()) return std::nullopt;
    return it->second;
  }
  void RememberFolder(const std::string& asked, const std::string& real) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (folders_.size() >= kMaxFolders) folders_.clear();
    folders_[asked] = real;
  }
  void ForgetFolder(const std::string& asked) {
    std::lock_guard<std::mutex> lock(mutex_);
    folders_.erase(asked);
  }
  // Folders, files and listings found before.
  void ForgetFound() {
    std::lock_guard<std::mutex> lock(mutex_);
    folders_.clear();
    files_.clear();
    fileFolders_.Clear();
    listings_.clear();
    listed_ = 0;
  }

  // Files found before: the path as asked -> the file on disk, known by its
  // device and inode. One lstat of the file confirms it: a rename, a removal
  // or a folder swapped for a link elsewhere gives another inode or none.
  // What the look saw is kept too: in the site folder a run trusts, it
  // stands for the file without that lstat (a copy of the file looks again
  // before it uses what the run kept of it).
  struct FoundFile {
    std::string real;
    Seen seen;
  };
  std::optional<FoundFile> File(std::string_view asked) {
    const std::size_t slash = asked.rfind('/') + 1;  // 0 when there is none
    const std::string_view folder = asked.substr(0, slash), name = asked.substr(slash);
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = files_.find(std::hash<std::string_view>{}(asked));
    if (it == files_.end()) return std::nullopt;
    const Found& f = it->second;
    // Another path of the same hash is not this one.
    if (fileFolders_[f.askedFolder] != folder || f.askedName != name) return std::nullopt;
    return FoundFile{fileFolders_[f.realFolder] + (f.realName.empty() ? f.askedName : f.realName), f.seen};
  }
  void RememberFile(const std::string& asked, FoundFile found) {
    const std::size_t slash = asked.rfind('/') + 1, realSlash = found.real.rfind('/') + 1;
    std::lock_guard<std::mutex> lock(mutex_);
    if (files_.size() >= kMaxFiles) {
      files_.clear();
      fileFolders_.Clear();
    }
    Found f{fileFolders_.Id(std::string_view(asked).substr(0, slash)),
            fileFolders_.Id(std::string_view(found.real).substr(0, realSlash)), asked.substr(slash),
            found.real.substr(realSlash), found.seen};
    if (f.realName == f.askedName) f.realName.clear();
    files_[std::hash<std::string_view>{}(asked)] = std::move(f);
  }

  // The name in folder (real, ending in '/') that equals part without regard
  // to case, the smallest in byte order; empty when there is none.
  std::string CaseVariant(const std::string& folder, const std::string& part) {
    struct stat st;
    if (KindOf(folder, st) != Kind::Folder) return {};
    const std::string key = LowerAscii(part);
    const bool stable = IsStable(st);
    if (stable) {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = listings_.find(folder);
      if (it != listings_.end() && it->second.Same(st)) {
        auto hit = it->second.byLower.find(key);
        return hit == it->second.byLower.end() ? std::string() : hit->second;
      }
    }
    // A folder that cannot be read leaves no listing: its files may still
    // open by name.
    auto entries = disk::ListEntries(folder);
    if (!entries) return {};
    Listing listing;
    std::string best;
    for (auto& entry : *entries) {
      std::string lower = LowerAscii(entry.name);
      if (lower == key && (best.empty() || entry.name < best)) best = entry.name;
      if (stable) {
        auto [it, added] = listing.byLower.emplace(std::move(lower), entry.name);
        if (!added && entry.name < it->second) it->second = entry.name;
      }
    }
    if (stable) {
      listing.Stamp(st);
      std::lock_guard<std::mutex> lock(mutex_);
      if (listed_ + listing.byLower.size() > kMaxListed) {
        listings_.clear();
        listed_ = 0;
      }
      listed_ += listing.byLower.size();
      listings_[folder] = std::move(listing);
    }
    return best;
  }

  // What the held listing of folder gives for part, as CaseVariant does
  // (empty: no such name), without a look at the folder; nothing when no
  // listing is held. Only for a folder the run trusts.
  std::optional<std::string> Listed(const std::string& folder, std::string_view part) {
    const std::string key = LowerAscii(std::string(part));
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = listings_.find(folder);
    if (it == listings_.end()) return std::nullopt;
    auto hit = it->second.byLower.find(key);
    return hit == it->second.byLower.end() ? std::string() : hit->second;
  }

 private:
  static constexpr std::size_t kMaxFolders = 8192;
  // Files of a site of 100,000 pages in two spellings, in 30 MB at most.
  static constexpr std::size_t kMaxFiles = 262144;
  static constexpr std::size_t kMaxListed = 200000;

  struct Listing {
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime{}, ctime{};
    std::unordered_map<std::string, std::string> byLower;
    void Stamp(const struct stat& st) {
      dev = st.st_dev;
      ino = st.st_ino;
      mtime = st.st_mtim;
      ctime = st.st_ctim;
    }
    bool Same(const struct stat& st) const {
      return dev == st.st_dev && ino == st.st_ino && mtime.tv_sec == st.st_mtim.tv_sec &&
             mtime.tv_nsec == st.st_mtim.tv_nsec && ctime.tv_sec == st.st_ctim.tv_sec &&
             ctime.tv_nsec == st.st_ctim.tv_nsec;
    }
  };

  std::mutex mutex_;
  PathMap<std::string> folders_;
  // A file found before, by the hash of the path as asked. Held in parts: a
  // site has few folders and many files in each, and most names are short
  // enough to be held inside the string.
  struct Found {
    std::uint32_t askedFolder, realFolder;  // in fileFolders_
    std::string askedName;
    std::string realName;  // empty: the name as asked
    Seen seen;
  };
  std::unordered_map<std::size_t, Found> files_;
  TextTable fileFolders_;
  PathMap<Listing> listings_;
  std::size_t listed_ = 0;
};

LookupCache& Cache() {
  static LookupCache cache;
  return cache;
}

// A run only reads its site folder: while it goes on, what its lookups found
// there stands without the look that confirms it.
disk::RunTrust& SiteTrust() {
  static disk::RunTrust trust;
  return trust;
}

// A folder resolved before still stands.
bool FolderStands(std::string_view asked, const std::string& real) {
  return SiteTrust().Covers(asked) || ExactFolderExists(real);
}

// The entry named part in folder (real, ending in '/'): the name it has there
// (in path) and its kind; the exact name first.
std::optional<Resolved> FindEntry(const std::string& folder, std::string_view part) {
  // In a folder the run trusts and has listed, a name no entry has in any
  // letter case is not there: a broken link costs no look.
  const auto listed = SiteTrust().Covers(folder) ? Cache().Listed(folder, part) : std::nullopt;
  if (listed && listed->empty()) return std::nullopt;
  std::string name(part);
  struct stat st;
  Kind kind = KindOf(folder + name, st);
  if (kind == Kind::None) {
    name = listed ? *listed : Cache().CaseVariant(folder, name);
    if (name.empty()) return std::nullopt;
    kind = KindOf(folder + name, st);
  }
  if (kind == Kind::None) return std::nullopt;
  return Resolved{std::move(name), kind, st};
}

// ResolveCase with the kind of what it found, from the disk.
std::optional<Resolved> ResolveOnDisk(std::string_view path) {
  if (path.empty() || path[0] != '/') return std::nullopt;
  // The usual case: a clean path in a folder resolved before.
  if (path.size() > 1 && IsNormalPath(path)) {
    const std::string_view body = path.back() == '/' ? path.substr(0, path.size() - 1) : path;
    // A folder resolved before, asked for itself.
    if (auto real = Cache().Folder(path.back() == '/' ? path : std::string(body) + "/")) {
      if (FolderStands(path, *real)) {
        if (path.back() != '/') real->pop_back();
        return Resolved{std::move(*real), Kind::Folder};
      }
    }
    const std::size_t slash = body.rfind('/');
    if (auto real = Cache().Folder(body.substr(0, slash + 1))) {
      if (FolderStands(path, *real)) {
        auto entry = FindEntry(*real, body.substr(slash + 1));
        if (!entry || entry->kind == Kind::Other) return std::nullopt;
        std::string found = *real + entry->path;
        if (path.back() == '/') found += '/';
        return Resolved{std::move(found), entry->kind, entry->st};
      }
    }
  }
  const auto parts = SplitComponents(path);
  if (parts.empty()) return Resolved{"/", Kind::Folder};
  for (const auto& part : parts)
    if (part == "." || part == "..") return std::nullopt;

  // Start below the nearest folder on the way that was resolved before: a
  // link into a folder that is not there looks only at what lies below it.
  std::string asked = "/";
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) asked += parts[i] + "/";
  std::string current = "/";
  std::size_t first = parts.size() - 1;
  for (; first > 0; --first, asked.resize(asked.size() - parts[first].size() - 1)) {
    auto real = Cache().Folder(asked);
    if (!real) continue;
    // Still a real folder. (A folder that appears later under the exact
    // spelling asked for is not noticed while the other one stays.)
    if (FolderStands(path, *real)) {
      current = *real;
      break;
    }
    Cache().ForgetFolder(asked);
  }

  for (std::size_t i = first; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    auto entry = FindEntry(current, part);
    if (!entry) return std::nullopt;
    const std::string& name = entry->path;
    const Kind kind = entry->kind;
    const bool last = i + 1 == parts.size();
    if (kind == Kind::Other) return std::nullopt;  // symlinks and devices are not followed
    if (last) {
      std::string found = current + name;
      if (path.back() == '/') found += '/';
      return Resolved{std::move(found), kind, entry->st};
    }
    if (kind != Kind::Folder) return std::nullopt;
    current += name + "/";
    asked += part + "/";
    Cache().RememberFolder(asked, current);
  }
  return std::nullopt;
}

}  // namespace

namespace disk {

// A run asks for the same few files many times over (the target of a link is
// tested, copied and read): a file found before costs one lstat, none in the
// site folder a run trusts; found in another letter case, one more to see
// that the exact name is still missing.
std::optional<Resolved> Resolve(std::string_view path) {
  copy_queue::WaitIfPendingIn(path);
  const bool fileLike = !path.empty() && path.back() != '/';
  if (fileLike) {
    auto known = Cache().File(path);
    // A name found in another letter case stands only while none has
    // exactly the name asked for: that one comes first.
    if (known && known->real != path && KindOf(std::string(path)) != Kind::None) known.reset();
    if (known) {
      struct stat st;
      if (SiteTrust().Covers(path)) {
        st = known->seen.Stat();
      } else if (KindOf(known->real, st) != Kind::File || st.st_dev != known->seen.dev ||
                 st.st_ino != known->seen.ino) {
        st.st_mode = 0;
      }
      if (S_ISREG(st.st_mode)) return Resolved{std::move(known->real), Kind::File, st};
    }
  }
  auto found = ResolveOnDisk(path);
  if (fileLike && found && found->kind == Kind::File) {
    Cache().RememberFile(std::string(path), {found->path, Seen::Of(found->st)});
  }
  return found;
}

}  // namespace disk

using disk::Resolve;

std::optional<std::string> ResolveCase(std::string_view path) {
  auto found = Resolve(path);
  if (!found) return std::nullopt;
  return std::move(found->path);
}

std::optional<std::string> ResolveFile(std::string_view path, bool hidden) {
  if (path.empty() || path.back() == '/') return std::nullopt;
  auto real = Resolve(path);
  if (!real || real->kind != Kind::File) return std::nullopt;
  std::size_t slash = real->path.find_last_of('/');
  if (!hidden && IsHiddenName(std::string_view(real->path).substr(slash + 1))) return std::nullopt;
  return std::move(real->path);
}

bool FileExists(std::string_view path) { return ResolveFile(path).has_value(); }

bool ifDirExists(std::string_view path) {
  auto real = Resolve(path);
  return real && real->kind == Kind::Folder;
}

bool ExactFolderExists(std::string_view path) { return KindOf(std::string(path)) == Kind::Folder; }

std::optional<std::pair<std::uint64_t, std::uint64_t>> FolderIdOf(std::string_view path) {
  struct stat st;
  if (KindOf(std::string(path), st) != Kind::Folder) return std::nullopt;
  return std::pair<std::uint64_t, std::uint64_t>(st.st_dev, st.st_ino);
}

std::optional<FileStamp> StampOf(std::string_view path) {
  auto found = Resolve(path);
  if (!found) return std::nullopt;
  return FileStamp{static_cast<long long>(found->st.st_size), static_cast<long long>(found->st.st_mtim.tv_sec),
                   static_cast<long long>(found->st.st_mtim.tv_nsec),
                   static_cast<unsigned long long>(found->st.st_ino)};
}

void LookAfresh() { disk::ForgetFolderHandles(); }
std::uint64_t LookEpoch() { return disk::FolderHandlesEpoch(); }

void TrustSiteFolder(std::string_view folder) {
  SiteTrust().Begin(folder, [] { Cache().ForgetFound(); });
}
void ForgetSiteFolder() { SiteTrust().End(); }

}  // namespace tovalin
