#include "core/disk/file_services.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "core/base/app_vars.h"
#include "core/base/error_report.h"
#include "core/base/strings.h"
#include "core/base/user_interface.h"
#include "core/disk/copy_queue.h"
#include "core/disk/disk_entries.h"

namespace tovalin {

namespace {

using disk::Kind;
using disk::KindOf;
using disk::WriteAll;

std::vector<std::string> SplitComponents(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t pos = 0;
  while (pos < path.size()) {
    std::size_t next = path.find('/', pos);
    if (next == std::string_view::npos) next = path.size();
    if (next > pos) parts.emplace_back(path.substr(pos, next - pos));
    pos = next + 1;
  }
  return parts;
}

// Entries of folder (none when it cannot be read).
std::vector<disk::Entry> RawEntries(const std::string& folder) {
  return disk::ListEntries(folder).value_or(std::vector<disk::Entry>{});
}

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

// The file this thread's last lookup found, as it saw it: a copy of a file
// just found needs no look of its own.
struct LastFound {
  std::string path;
  struct stat st {};
};
thread_local LastFound lastFound;

void NoteFound(const std::string& path, const struct stat& st) {
  lastFound.path = path;
  lastFound.st = st;
}

// Name lookups without regard to case reach the disk level by level, and a
// name that is not there exactly means reading its whole folder. A run asks
// for thousands of paths in the same few folders, so two caches:
// - folders resolved before: the folder as asked -> its path on disk. Checked
//   with one lstat on use (still a real folder), dropped when that fails.
// - listings of folders that have not changed for a while (site folders
//   during a run): lower-case name -> the name to use. A folder whose mtime
//   is recent is read afresh every time, so a listing is never stale.
// Lookups by string_view, without building a key string.
struct PathHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
struct PathEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return a == b; }
};
template <typename Value>
using PathMap = std::unordered_map<std::string, Value, PathHash, PathEqual>;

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

  // Files found before: the path as asked -> the file on disk, known by its
  // device and inode. One lstat of the file confirms it: a rename, a removal
  // or a folder swapped for a link elsewhere gives another inode or none.
  struct FoundFile {
    std::string real;
    dev_t dev = 0;
    ino_t ino = 0;
  };
  std::optional<FoundFile> File(std::string_view asked) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = files_.find(asked);
    if (it == files_.end()) return std::nullopt;
    return it->second;
  }
  void RememberFile(const std::string& asked, FoundFile found) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (files_.size() >= kMaxFiles) files_.clear();
    files_[asked] = std::move(found);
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
    Listing listing;
    std::string best;
    for (auto& entry : RawEntries(folder)) {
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

 private:
  static constexpr std::size_t kMaxFolders = 8192;
  static constexpr std::size_t kMaxFiles = 32768;  // a site of several thousand pages, in two spellings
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
  PathMap<FoundFile> files_;
  PathMap<Listing> listings_;
  std::size_t listed_ = 0;
};

LookupCache& Cache() {
  static LookupCache cache;
  return cache;
}

struct Resolved {
  std::string path;
  Kind kind;
  struct stat st {};  // as the lookup saw it (files only)
};

// A folder itself, not a symbolic link to one: lstat of "link/" would follow
// the link, so the trailing '/' is dropped first.
bool IsRealFolder(std::string_view folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  return KindOf(std::string(folder)) == Kind::Folder;
}

// An absolute path without "//", "." or ".." components: already in the form
// NormalizePath gives, so nothing needs splitting.
bool IsNormalPath(std::string_view path) {
  if (path.empty() || path[0] != '/') return false;
  for (std::size_t i = 0; i + 1 < path.size(); i = path.find('/', i + 1)) {
    if (i == std::string_view::npos) break;
    // path[i] is a '/': what follows must be a name other than "." and "..".
    const char next = path[i + 1];
    if (next == '/') return false;
    if (next != '.') continue;
    const std::size_t end = path.find('/', i + 1);
    const std::size_t len = (end == std::string_view::npos ? path.size() : end) - (i + 1);
    if (len == 1 || (len == 2 && path[i + 2] == '.')) return false;
  }
  return true;
}

// The entry named part in folder (real, ending in '/'): the name it has there
// (in path) and its kind; the exact name first.
std::optional<Resolved> FindEntry(const std::string& folder, std::string_view part) {
  std::string name(part);
  struct stat st;
  Kind kind = KindOf(folder + name, st);
  if (kind == Kind::None) {
    name = Cache().CaseVariant(folder, name);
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
      if (IsRealFolder(*real)) {
        if (path.back() != '/') real->pop_back();
        return Resolved{std::move(*real), Kind::Folder};
      }
    }
    const std::size_t slash = body.rfind('/');
    if (auto real = Cache().Folder(body.substr(0, slash + 1))) {
      if (IsRealFolder(*real)) {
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

  // Start below the parent folder when it was resolved before.
  std::string asked = "/";
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) asked += parts[i] + "/";
  std::string current = "/";
  std::size_t first = 0;
  if (auto real = Cache().Folder(asked)) {
    // Still a real folder. (A folder that appears later under the exact
    // spelling asked for is not noticed while the other one stays.)
    if (IsRealFolder(*real)) {
      current = *real;
      first = parts.size() - 1;
    } else {
      Cache().ForgetFolder(asked);
    }
  }
  if (first == 0) asked = "/";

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

// A run asks for the same few files many times over (the target of a link is
// tested, copied and read): a file found before costs one lstat.
std::optional<Resolved> Resolve(std::string_view path) {
  copy_queue::WaitIfPendingIn(path);
  const bool fileLike = !path.empty() && path.back() != '/';
  if (fileLike) {
    if (auto known = Cache().File(path)) {
      struct stat st;
      if (KindOf(known->real, st) == Kind::File && st.st_dev == known->dev && st.st_ino == known->ino) {
        NoteFound(known->real, st);
        return Resolved{std::move(known->real), Kind::File, st};
      }
    }
  }
  auto found = ResolveOnDisk(path);
  if (fileLike && found && found->kind == Kind::File) {
    Cache().RememberFile(std::string(path), {found->path, found->st.st_dev, found->st.st_ino});
    NoteFound(found->path, found->st);
  }
  return found;
}

}  // namespace

std::string AddSlash(std::string_view path) {
  std::string out(path);
  if (out.empty() || out.back() != '/') out += '/';
  return out;
}

bool IsHiddenName(std::string_view name) { return !name.empty() && name[0] == '.'; }

std::optional<std::string> ResolveCase(std::string_view path) {
  auto found = Resolve(path);
  if (!found) return std::nullopt;
  return std::move(found->path);
}

std::optional<std::string> ResolveFile(std::string_view path) {
  if (path.empty() || path.back() == '/') return std::nullopt;
  auto real = Resolve(path);
  if (!real || real->kind != Kind::File) return std::nullopt;
  std::size_t slash = real->path.find_last_of('/');
  if (IsHiddenName(std::string_view(real->path).substr(slash + 1))) return std::nullopt;
  return std::move(real->path);
}

bool FileExists(std::string_view path) { return ResolveFile(path).has_value(); }

bool ifDirExists(std::string_view path) {
  auto real = Resolve(path);
  return real && real->kind == Kind::Folder;
}

bool ExactFolderExists(std::string_view path) { return KindOf(std::string(path)) == Kind::Folder; }

std::optional<FileStamp> StampOf(std::string_view path) {
  auto found = Resolve(path);
  if (!found) return std::nullopt;
  return FileStamp{static_cast<long long>(found->st.st_size), static_cast<long long>(found->st.st_mtim.tv_sec),
                   static_cast<long long>(found->st.st_mtim.tv_nsec),
                   static_cast<unsigned long long>(found->st.st_ino)};
}

bool MakeDirLevel(std::string_view folder) { return disk::MakeFolder(std::string(folder)); }

std::string FolderPart(std::string_view path) {
  std::size_t cut = path.find('?');
  if (cut == std::string_view::npos) cut = path.find('#');
  std::string_view p = path.substr(0, cut);
  if (!p.empty() && p.back() == '/') return std::string(p);
  std::size_t slash = p.find_last_of('/');
  std::string_view last = slash == std::string_view::npos ? p : p.substr(slash + 1);
  if (last.find('.') != std::string_view::npos)
    return std::string(slash == std::string_view::npos ? std::string_view() : p.substr(0, slash + 1));
  return AddSlash(p);
}

bool MakeDir(std::string_view path) {
  if (path.empty() || path[0] != '/') {
    UI().ShowMessage("Tovalin",
                     "You must include the drive for which you'd like to create your directory(s)\r\n"
                     "example:  /" +
                         std::string(path));
    return false;
  }
  const std::string folder = FolderPart(path);
  if (ifDirExists(folder)) return true;
  std::string current = "/";
  for (const auto& part : SplitComponents(folder)) {
    if (part == "." || part == "..") {
      errno = EINVAL;
      return false;
    }
    current += part;
    Kind kind = KindOf(current);
    if (kind == Kind::None) {
      // errno is the cause a failed report names, so the look after the
      // attempt must not overwrite it.
      const bool made = MakeDirLevel(current);
      const int error = errno;
      kind = KindOf(current);
      if (kind == Kind::None) {
        errno = made ? ENOENT : error;
        return false;
      }
    }
    if (kind != Kind::Folder) {
      errno = ENOTDIR;
      return false;
    }
    current += '/';
  }
  return true;
}

namespace {

// What fill writes as the file at target, through a hidden file renamed over
// it: the name holds the old file or the new one, never a part of either.
bool ReplaceWhole(const std::string& target, const std::function<bool(int fd)>& fill) {
  static std::atomic<unsigned> serial{0};
  const std::size_t slash = target.find_last_of('/');
  // A short hidden name: the target's own name may already be near the 255-byte limit.
  const std::string temp =
      target.substr(0, slash + 1) + ".tovalin-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
  int fd = disk::Open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
  if (fd < 0) return false;
  bool ok = false;
  try {
    ok = fill(fd);
  } catch (...) {
    ::close(fd);
    disk::Unlink(temp);
    throw;
  }
  ok = (::close(fd) == 0) && ok;
  if (ok && KindOf(target) == Kind::Folder) ok = false;
  if (ok) ok = disk::Rename(temp, target);
  if (!ok) disk::Unlink(temp);
  return ok;
}

bool WriteWholeFileNow(std::string_view path, std::string_view bytes) {
  const std::string target(path);
  std::size_t slash = target.find_last_of('/');
  if (slash == std::string::npos || slash + 1 == target.size()) return false;
  // Nothing there yet, so no old file to keep: the new file gets its name
  // once it is whole (a run writes thousands of new pages).
  if (disk::WriteNewFile(target, bytes)) return true;
  if (errno != EEXIST) return false;
  return ReplaceWhole(target, [&](int fd) { return WriteAll(fd, bytes, target); });
}

// Buffers what is put and writes it in pieces of a fixed size; the first
// failed write ends the writing.
class BufferedSink final : public FileSink {
 public:
  BufferedSink(int fd, const std::string& path) : fd_(fd), path_(path) { buffer_.reserve(kPiece); }
  void Put(std::string_view bytes) override {
    if (!ok_) return;
    if (buffer_.size() + bytes.size() > kPiece) {
      Flush();
      if (bytes.size() >= kPiece) {
        Write(bytes);
        return;
      }
    }
    buffer_.append(bytes);
  }
  bool Flush() {
    Write(buffer_);
    buffer_.clear();
    return ok_;
  }

 private:
  static constexpr std::size_t kPiece = 64 * 1024;
  void Write(std::string_view bytes) {
    if (!ok_) return;
    // The test seam's limit is on the whole file, not on one piece.
    const std::size_t limit = disk::FaultLimit(path_);
    if (limit != std::string::npos && bytes.size() > (limit > written_ ? limit - written_ : 0)) {
      WriteAll(fd_, bytes.substr(0, limit > written_ ? limit - written_ : 0));
      errno = ENOSPC;
      ok_ = false;
      return;
    }
    ok_ = WriteAll(fd_, bytes);
    written_ += bytes.size();
  }
  int fd_;
  const std::string& path_;
  std::string buffer_;
  std::size_t written_ = 0;
  bool ok_ = true;
};

RewriteResult RewriteFileNow(std::string_view path, const std::function<bool(std::string&)>& change) {
  const std::string target(path);
  // No symbolic link, and never wait on a pipe.
  int fd = disk::Open(target, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return RewriteResult::Missing;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return RewriteResult::Missing;
  }
  // One byte more than the file has: a read that comes short once the size
  // fstat gave is in ends a regular file (as in LoadFile), so one read does
  // for most files; more room only when the file has grown meanwhile.
  std::string bytes;
  bytes.resize(static_cast<std::size_t>(st.st_size) + 1);
  std::size_t have = 0;
  for (;;) {
    if (have == bytes.size()) bytes.resize(have + 65536);
    const std::size_t want = bytes.size() - have;
    ssize_t n = ::read(fd, bytes.data() + have, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return RewriteResult::Failed;
    }
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
    if (static_cast<std::size_t>(n) < want && have >= static_cast<std::size_t>(st.st_size)) break;
  }
  bytes.resize(have);
  if (!change(bytes)) {
    ::close(fd);
    return RewriteResult::Unchanged;
  }
  ::close(fd);
  // A new file renamed over the old one: killed or out of room half-way, the
  // name still holds the old file whole, and a hard link made elsewhere to
  // the old file (a backup) keeps its bytes.
  const bool ok = ReplaceWhole(target, [&](int out) { return WriteAll(out, bytes, target); });
  return ok ? RewriteResult::Written : RewriteResult::Failed;
}

}  // namespace

bool WriteWholeFile(std::string_view path, std::string_view bytes) {
  copy_queue::WaitIfPendingAt(path);
  return WriteWholeFileNow(path, bytes);
}

bool WriteFileInPieces(std::string_view path, const std::function<bool(FileSink&)>& fill) {
  copy_queue::WaitIfPendingAt(path);
  const std::string target(path);
  const std::size_t slash = target.find_last_of('/');
  if (slash == std::string::npos || slash + 1 == target.size()) return false;
  return ReplaceWhole(target, [&](int fd) {
    BufferedSink sink(fd, target);
    return fill(sink) && sink.Flush();
  });
}

FileSource::~FileSource() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileSource::Open(std::string_view path) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  auto real = Resolve(path);
  if (!real || real->kind != Kind::File) return false;
  // Never waits on a pipe that took the file's place since the lookup.
  fd_ = disk::Open(real->path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  return fd_ >= 0;
}

std::size_t FileSource::Read(char* buf, std::size_t size) {
  if (fd_ < 0) return 0;
  for (;;) {
    const ssize_t n = ::read(fd_, buf, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return 0;
  }
}

void WriteWholeFileAfterCopies(std::string path, std::vector<std::uint64_t> tickets, std::size_t holds,
                               std::function<std::string(const FailedTickets&)> build,
                               std::function<void(bool written)> done) {
  if (!copy_queue::Active()) {
    done(WriteWholeFile(path, build({})));
    return;
  }
  copy_queue::QueueStep(path, std::move(tickets), holds,
                        [path, build = std::move(build), done = std::move(done)](const FailedTickets& failed) {
                          bool written = false;
                          try {
                            written = WriteWholeFileNow(path, build(failed));
                          } catch (const std::bad_alloc&) {
                            copy_queue::NoteWorkerFailure("out of memory while writing " + path);
                            errno = ENOMEM;
                          }
                          done(written);
                        });
}

void AfterQueuedCopies(std::vector<std::uint64_t> tickets, std::function<void(const FailedTickets&)> step) {
  if (!copy_queue::Active()) {
    step({});
    return;
  }
  copy_queue::QueueStep({}, std::move(tickets), 0, std::move(step));
}

RewriteResult RewriteFile(std::string_view path, const std::function<bool(std::string&)>& change) {
  copy_queue::WaitIfPendingAt(path);
  return RewriteFileNow(path, change);
}

std::optional<std::string> LoadFile(std::string_view path) {
  auto real = Resolve(path);
  if (!real || real->kind != Kind::File) return std::nullopt;
  // Never waits on a pipe that took the file's place since the lookup.
  int fd = disk::Open(real->path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  std::string data;
  if (real->st.st_size > 0 && real->st.st_size < (1 << 30)) {
    // One read for the whole file, sized as the lookup saw it: a read that
    // comes short ends a regular file.
    const auto size = static_cast<std::size_t>(real->st.st_size);
    data.resize(size + 1);
    ssize_t n;
    do n = ::read(fd, data.data(), size + 1);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    data.resize(static_cast<std::size_t>(n));
    if (static_cast<std::size_t>(n) <= size) {
      ::close(fd);
      return data;
    }
  }
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    data.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return data;
}

namespace {

// Copies the whole of in, from its start, to out. The bytes go from file to
// file inside the kernel where it can (the copies of a run are never looked
// at on the way); through a buffer where it cannot (another file system, an
// older kernel). seen is the size the lookup saw: a copy that comes short
// after that much ends a regular file, as in LoadFile.
bool CopyBytes(int in, int out, off_t seen) {
  off_t offset = 0;
  bool inKernel = true;
  for (;;) {
    if (inKernel) {
      const std::size_t want = offset < seen
                                   ? std::min<std::size_t>(static_cast<std::size_t>(seen - offset) + 1, 1 << 30)
                                   : std::size_t{1} << 20;
      off_t from = offset;
      const ssize_t n = ::copy_file_range(in, &from, out, nullptr, want, 0);
      if (n > 0) {
        offset += n;
        if (static_cast<std::size_t>(n) < want && offset >= seen) return true;
        continue;
      }
      if (n == 0) return true;
      if (errno == EINTR) continue;
      // Not between these two files: whatever was copied is kept, the rest
      // goes through the buffer.
      if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EPERM) return false;
      // Only a regular file is read through the buffer: a device or a pipe
      // that took the file's place could go on without end.
      struct stat st;
      if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) return false;
      inKernel = false;
    }
    char buf[65536];
    const ssize_t n = ::pread(in, buf, sizeof buf, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!WriteAll(out, std::string_view(buf, static_cast<std::size_t>(n)))) return false;
    offset += n;
  }
}

// A copy of in written as a new file that gets its name once it is whole.
// errno is EEXIST when the name is taken.
bool CopyToNewFile(int in, off_t seen, const std::string& path) {
  return disk::MakeNewFile(path, [&](int fd) { return CopyBytes(in, fd, seen); });
}

// A copy of in in place of the file at target, through a temporary file that
// is renamed into place (see WriteWholeFile).
bool ReplaceWithCopy(int in, off_t seen, const std::string& target) {
  static std::atomic<unsigned> serial{0};
  const std::size_t slash = target.find_last_of('/');
  if (slash == std::string::npos || slash + 1 == target.size()) return false;
  const std::string temp =
      target.substr(0, slash + 1) + ".tovalin-copy-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
  if (!CopyToNewFile(in, seen, temp)) return false;
  bool ok = KindOf(target) != Kind::Folder && disk::Rename(temp, target);
  if (!ok) disk::Unlink(temp);
  return ok;
}

// CopyFile; with freeNameOnly a regular file already at destination is left
// alone and 2 returned, nothing reported.
// found: source is a file ResolveFile has just given, opened as it is named
// without another lookup.
int CopyInto(std::string_view source, std::string_view destination, bool freeNameOnly, bool found = false) {
  copy_queue::WaitIfPendingAt(destination);
  off_t seen = 0;  // the size the lookup saw
  int in = -1;
  // Never waits on a pipe that took the file's place since the lookup.
  constexpr int kOpenFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK;
  if (found) {
    // The whole file as it is now: a short copy below this size goes on.
    in = disk::Open(std::string(source), kOpenFlags);
    struct stat st;
    if (in >= 0 && ::fstat(in, &st) == 0) seen = st.st_size;
  } else if (const auto real = Resolve(source); real && real->kind == Kind::File) {
    seen = real->st.st_size;
    in = disk::Open(real->path, kOpenFlags);
  }
  if (in < 0 && !FileExists(source)) return 1;
  const std::string dest(destination);
  bool taken = false;
  auto write = [&] {
    if (CopyToNewFile(in, seen, dest)) return true;
    if (errno != EEXIST) return false;
    taken = freeNameOnly && KindOf(dest) == Kind::File;
    return !taken && ReplaceWithCopy(in, seen, dest);
  };
  int result = 1;
  if (in >= 0) {
    if (write()) {
      result = 0;
    } else if (taken) {
      result = 2;
    } else {
      // The destination's own folder, whatever its name looks like, made when
      // it is missing: most copies go to folders made before.
      const std::size_t slash = destination.find_last_of('/');
      if (errno == ENOENT && slash != std::string_view::npos && MakeDir(destination.substr(0, slash + 1))) {
        if (write())
          result = 0;
        else if (taken)
          result = 2;
      }
    }
    ::close(in);
  }
  if (result == 1)
    ReportError(
        {"Unable to copy file:", std::string(source), "to file:", std::string(destination), "", "CopyFile.FileHandle"});
  return result;
}

// The bytes of files copied before. A run copies each linked page once for
// every page that links to it; kept bytes are queued without opening the
// source again. Only files that have been still for a moment are kept (see
// IsStable), so a change to one gives it other stamps and it is read afresh.
class KeptBytes {
 public:
  using Bytes = std::shared_ptr<const std::string>;
  Bytes Get(const std::string& path, const struct stat& st) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = files_.find(path);
    if (it == files_.end() || !SameStamps(it->second.st, st)) return nullptr;
    return it->second.bytes;
  }
  void Keep(const std::string& path, const struct stat& st, const Bytes& bytes) {
    if (bytes->size() > kMaxFile || !IsStable(st)) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto it = files_.find(path); it != files_.end()) {
      total_ -= it->second.bytes->size();
      files_.erase(it);
    }
    // The oldest go first; a name in the queue whose entry went is skipped.
    while (total_ + bytes->size() > kMaxTotal && !order_.empty()) {
      auto it = files_.find(order_.front());
      if (it != files_.end()) {
        total_ -= it->second.bytes->size();
        files_.erase(it);
      }
      order_.pop_front();
    }
    files_[path] = {st, bytes};
    order_.push_back(path);
    total_ += bytes->size();
  }

  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    files_.clear();
    order_.clear();
    total_ = 0;
  }

  static constexpr std::size_t kMaxFile = 256 * 1024;

 private:
  // A run's links reach pages all over a site; a smaller cap saves memory
  // but reads pages again, which shows at 20,000 pages.
  static constexpr std::size_t kMaxTotal = 24 * 1024 * 1024;
  struct Kept {
    struct stat st;
    Bytes bytes;
  };
  std::mutex mutex_;
  std::unordered_map<std::string, Kept> files_;
  std::deque<std::string> order_;
  std::size_t total_ = 0;
};

KeptBytes& Kept() {
  static KeptBytes kept;
  return kept;
}

// The bytes of the regular file at found (not through a symbolic link) when
// it is small enough to keep, with what fstat said of it; nullptr otherwise.
KeptBytes::Bytes ReadToKeep(const std::string& found, struct stat& st) {
  const int in = disk::Open(found, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  if (in < 0) return nullptr;
  KeptBytes::Bytes bytes;
  if (::fstat(in, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) <= KeptBytes::kMaxFile) {
    // One byte more than fstat gave: a file that grew meanwhile is left to
    // the plain copy.
    std::string data(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t have = 0;
    bool ended = false;
    while (have < data.size()) {
      const ssize_t n = ::read(in, data.data() + have, data.size() - have);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ended = n == 0;
        break;
      }
      have += static_cast<std::size_t>(n);
    }
    if (ended && have == static_cast<std::size_t>(st.st_size)) {
      data.resize(have);
      bytes = std::make_shared<const std::string>(std::move(data));
    }
  }
  ::close(in);
  return bytes;
}

KeptBytes::Bytes Transformed(const KeptBytes::Bytes& bytes, const CopyTransform& transform);

// CopyFoundFileToFreeName while copies are queued: 0 queued, 2 name taken;
// nullopt when the plain copy must do it (a large or odd source, something
// other than a file in the way, a folder still to be made).
std::optional<int> QueueFoundCopy(const std::string& found, std::string_view destination,
                                  const CopyTransform& transform) {
  const std::size_t slash = destination.find_last_of('/');
  if (slash == std::string_view::npos || slash + 1 == destination.size()) return std::nullopt;
  const std::string_view folder = destination.substr(0, slash + 1);
  const std::string_view name = destination.substr(slash + 1);

  const auto state = copy_queue::NameIn(folder, name);
  if (state == copy_queue::NameState::File) return 2;
  if (state != copy_queue::NameState::Free) return std::nullopt;  // made or refused by the plain copy

  struct stat st;
  if (lastFound.path == found) {
    st = lastFound.st;
  } else if (KindOf(found, st) != Kind::File) {
    return std::nullopt;
  }
  if (KeptBytes::Bytes bytes = Kept().Get(found, st)) {
    if (!transform) {
      copy_queue::Queue(found, folder, name, std::move(bytes));
    } else {
      // Made on the writer, off the walk's path.
      copy_queue::QueueFetched(found, folder, name, bytes->size(),
                               [bytes, transform]() { return Transformed(bytes, transform); });
    }
    return 0;
  }
  if (static_cast<std::size_t>(st.st_size) > KeptBytes::kMaxFile) return std::nullopt;
  // Read on the writer, off the walk's path: on a big site most sources are
  // not kept. The copy is of the file the lookup found, or it fails.
  copy_queue::QueueFetched(found, folder, name, static_cast<std::size_t>(st.st_size),
                           [found, seen = st, transform]() -> KeptBytes::Bytes {
                             struct stat now;
                             KeptBytes::Bytes bytes = ReadToKeep(found, now);
                             if (!bytes || now.st_dev != seen.st_dev || now.st_ino != seen.st_ino) return nullptr;
                             Kept().Keep(found, now, bytes);
                             return Transformed(bytes, transform);
                           });
  return 0;
}

}  // namespace

int CopyFile(std::string_view source, std::string_view destination) { return CopyInto(source, destination, false); }

namespace {
thread_local std::uint64_t lastQueued = 0;
}  // namespace

namespace {

// The bytes transform makes of bytes, shared.
KeptBytes::Bytes Transformed(const KeptBytes::Bytes& bytes, const CopyTransform& transform) {
  if (!bytes || !transform) return bytes;
  auto made = transform(*bytes);
  if (!made) return bytes;
  return std::make_shared<const std::string>(std::move(*made));
}

// CopyFoundFileToFreeName with a transform, made at once: the source read
// whole, its transform written as a new file. 0, 1 (reported) or 2.
int CopyTransformedNow(std::string_view found, std::string_view destination, const CopyTransform& transform) {
  copy_queue::WaitIfPendingAt(destination);
  auto bytes = LoadFile(found);
  if (!bytes) {
    if (!FileExists(found)) return 1;
  } else {
    if (auto made = transform(*bytes)) *bytes = std::move(*made);
    const std::string dest(destination);
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (disk::WriteNewFile(dest, *bytes)) return 0;
      if (errno == EEXIST) {
        if (KindOf(dest) == Kind::File) return 2;
        break;
      }
      const std::size_t slash = destination.find_last_of('/');
      if (errno != ENOENT || slash == std::string_view::npos || !MakeDir(destination.substr(0, slash + 1))) break;
    }
  }
  ReportError(
      {"Unable to copy file:", std::string(found), "to file:", std::string(destination), "", "CopyFile.FileHandle"});
  return 1;
}

}  // namespace

int CopyFoundFileToFreeName(std::string_view found, std::string_view destination, const CopyTransform& transform) {
  lastQueued = 0;
  if (copy_queue::Active()) {
    if (const auto result = QueueFoundCopy(std::string(found), destination, transform)) {
      if (*result == 0) lastQueued = copy_queue::LastTicket();
      return *result;
    }
  }
  if (transform) return CopyTransformedNow(found, destination, transform);
  return CopyInto(found, destination, true, true);
}

std::uint64_t LastQueuedCopy() { return lastQueued; }

struct ConfineRun::Impl {
  Impl(const std::vector<std::string>& roots, const std::vector<std::string>& follow) : confinement(roots, follow) {}
  disk::Confinement confinement;
};

ConfineRun::ConfineRun(const std::vector<std::string>& roots, const std::vector<std::string>& followLinksIn)
    : impl_(new Impl(roots, followLinksIn)) {}
ConfineRun::~ConfineRun() { delete impl_; }
const std::vector<std::string>& ConfineRun::Missing() const { return impl_->confinement.Missing(); }

void LookAfresh() { disk::ForgetFolderHandles(); }

void BeginDeferredCopies() { copy_queue::Begin(); }

void FinishDeferredCopies() {
  copy_queue::Finish();
  Kept().Clear();  // a window may stay open long after the run
  // What the walk freed goes back to the system before the report step.
  ::malloc_trim(0);
}

std::string TakeWorkerFailure() { return copy_queue::TakeWorkerFailure(); }

std::vector<FailedCopy> TakeFailedCopies() {
  std::vector<FailedCopy> out;
  for (auto& failed : copy_queue::TakeFailed())
    out.push_back({std::move(failed.source), std::move(failed.destination), failed.error});
  return out;
}

int AppendText(std::string_view fileName, std::string_view folder, std::string_view text) {
  const std::string path = AddSlash(folder) + std::string(fileName);
  copy_queue::WaitIfPendingAt(path);
  // Only a regular file is appended to; opening checks that without a lookup
  // of its own (a record file grows by two lines per link).
  int fd = disk::Open(path, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return 1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return 1;
  }
  std::string line(text);
  line += "\r\n";
  if (st.st_nlink > 1) {
    // Another name shares this file (a backup made with hard links): the
    // record is replaced by a file of its own, never written through.
    ::close(fd);
    auto old = LoadFile(path);
    if (!old) return 1;
    return ReplaceWhole(path, [&](int out) { return WriteAll(out, *old + line, path); }) ? 0 : 1;
  }
  bool ok = WriteAll(fd, line, path);
  ok = (::close(fd) == 0) && ok;
  return ok ? 0 : 1;
}

namespace {

// The entries of an existing folder; nullopt (and *unreadable set) when it
// is there but cannot be read.
std::optional<std::vector<disk::Entry>> FolderEntries(std::string_view folder, std::string& base, bool* unreadable) {
  if (unreadable) *unreadable = false;
  auto real = Resolve(folder);
  if (!real || real->kind != Kind::Folder) {
    // A path the system cannot take is there as far as anyone knows.
    if (unreadable && folder.size() >= PATH_MAX) *unreadable = true;
    return std::nullopt;
  }
  base = AddSlash(real->path);
  auto entries = disk::ListEntries(base);
  if (!entries && unreadable) *unreadable = true;
  return entries;
}

}  // namespace

bool RemoveFile(std::string_view path) {
  copy_queue::WaitIfPendingAt(path);
  return disk::Unlink(std::string(path)) || errno == ENOENT;
}

bool EmptyFolder(std::string_view folder) {
  copy_queue::WaitIfPendingIn(folder);
  return disk::RemoveContents(std::string(folder));
}

std::vector<FolderEntry> ListFolderEntries(std::string_view folder, bool* unreadable) {
  std::vector<FolderEntry> out;
  std::string base;
  auto entries = FolderEntries(folder, base, unreadable);
  if (!entries) return out;
  for (auto& entry : *entries) {
    if (entry.kind == Kind::Other || entry.kind == Kind::None) continue;
    FolderEntry e{std::move(entry.name), FolderEntry::Kind::Other, entry.kind == Kind::Link};
    struct stat st;
    switch (KindOf(base + e.name, st)) {
      case Kind::File: e.kind = FolderEntry::Kind::File; break;
      case Kind::Folder: e.kind = FolderEntry::Kind::Folder; break;
      default: e.kind = e.link ? FolderEntry::Kind::Unreachable : FolderEntry::Kind::Other; break;
    }
    if (e.kind == FolderEntry::Kind::Other) continue;  // a device, a pipe
    e.dev = st.st_dev;
    e.ino = st.st_ino;
    out.push_back(std::move(e));
  }
  std::sort(out.begin(), out.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return out;
}

std::vector<std::string> ListFiles(std::string_view folder, bool* unreadable) {
  std::vector<std::string> files;
  std::string base;
  auto entries = FolderEntries(folder, base, unreadable);
  if (!entries) return files;
  for (auto& entry : *entries)
    if (!IsHiddenName(entry.name) && entry.kind == Kind::File) files.push_back(std::move(entry.name));
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> ListFolders(std::string_view folder, bool* unreadable) {
  std::vector<std::string> folders;
  std::string base;
  auto entries = FolderEntries(folder, base, unreadable);
  if (!entries) return folders;
  std::vector<std::string> names;
  for (auto& entry : *entries)
    if (!IsHiddenName(entry.name) && entry.kind == Kind::Folder) names.push_back(std::move(entry.name));
  std::sort(names.begin(), names.end());
  for (auto& name : names) folders.push_back(base + name);
  return folders;
}

std::optional<std::string> NormalizePath(std::string_view path) {
  if (path.empty() || path[0] != '/') return std::nullopt;
  if (IsNormalPath(path)) return std::string(path);
  std::vector<std::string> stack;
  for (auto& part : SplitComponents(path)) {
    if (part == ".") continue;
    if (part == "..") {
      if (stack.empty()) return std::nullopt;
      stack.pop_back();
      continue;
    }
    stack.push_back(std::move(part));
  }
  std::string out = "/";
  for (std::size_t i = 0; i < stack.size(); ++i) {
    out += stack[i];
    if (i + 1 < stack.size()) out += '/';
  }
  const bool trailing = path.back() == '/' || EndsWith(path, "/.") || EndsWith(path, "/..");
  if (trailing && out.back() != '/') out += '/';
  return out;
}

bool IsInsideRoot(std::string_view root, std::string_view path) {
  // Clean paths compare as they are, without copies.
  if (IsNormalPath(root) && IsNormalPath(path)) {
    while (root.size() > 1 && root.back() == '/') root.remove_suffix(1);
    if (root.size() == 1) return true;  // "/"
    return StartsWith(path, root) && (path.size() == root.size() || path[root.size()] == '/');
  }
  auto r = NormalizePath(root);
  auto p = NormalizePath(path);
  if (!r || !p) return false;
  std::string rs = AddSlash(*r);
  std::string ps = AddSlash(*p);
  return StartsWith(ps, rs);
}

std::optional<std::string> CanonicalFolder(std::string_view path) {
  std::string p(path);
  char buf[PATH_MAX];
  if (!::realpath(p.c_str(), buf)) return std::nullopt;
  std::string real = buf;
  if (KindOf(real) != Kind::Folder) return std::nullopt;
  return AddSlash(real);
}

}  // namespace tovalin
