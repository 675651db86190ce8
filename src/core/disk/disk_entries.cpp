#include "core/disk/disk_entries.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "core/disk/folder_handles.h"
#include "core/disk/made_names.h"
#include "core/disk/space_reserve.h"

namespace tovalin::disk {

namespace {

struct Root {
  std::string path;  // ends in '/'
  int fd;
  int id;
  bool followLinks;  // reads may follow links that stay beneath it
};

std::shared_mutex gRootsMutex;
std::vector<Root> gRoots;
std::atomic<bool> gAnyRoots{false};
int gNextId = 1;
std::atomic<bool> gHaveOpenat2{true};
// Bumped whenever the roots change or folders looked in may have changed:
// each thread's folder handles (below) are dropped then.
std::atomic<std::uint64_t> gHandlesEpoch{0};
std::atomic<bool> gForceWalk{false};

std::mutex gFaultMutex;
WriteFault gFault;
std::atomic<bool> gAnyFault{false};
ReadFault gReadFault;
std::atomic<bool> gAnyReadFault{false};
ReadFault gStatFault;
std::atomic<bool> gAnyStatFault{false};

bool ReadFails(const std::string& path) {
  if (!gAnyReadFault.load(std::memory_order_relaxed)) return false;
  std::lock_guard<std::mutex> lock(gFaultMutex);
  if (!gReadFault || !gReadFault(path)) return false;
  errno = EACCES;
  return true;
}

std::string_view WithoutTrailingSlashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

// Calls f(rootFd, relative, follow) for a path at or below a root (relative
// is "." for the root itself), or f(AT_FDCWD, path, false) for any other path.
// The roots stay open meanwhile.
template <typename F>
auto WithRoot(const std::string& path, F f) {
  if (gAnyRoots.load(std::memory_order_acquire)) {
    std::shared_lock<std::shared_mutex> lock(gRootsMutex);
    const Root* best = nullptr;
    for (const Root& root : gRoots) {
      const std::string_view bare = std::string_view(root.path).substr(0, root.path.size() - 1);
      const bool inside = path.compare(0, root.path.size(), root.path) == 0 || path == bare;
      if (inside && (!best || root.path.size() > best->path.size())) best = &root;
    }
    if (best) {
      std::string rel = path.size() > best->path.size() ? path.substr(best->path.size()) : std::string();
      rel = std::string(WithoutTrailingSlashes(rel));
      if (rel.empty() || rel == "/") rel = ".";
      return f(best->fd, rel, best->followLinks);
    }
  }
  return f(AT_FDCWD, path, false);
}

// Opens that only look: a root whose links may be followed is followed for
// these, never for a write.
bool ReadOnlyFlags(int flags) {
  return (flags & O_PATH) || ((flags & O_ACCMODE) == O_RDONLY && !(flags & (O_CREAT | O_TRUNC)));
}

constexpr int kResolveAttempts = 256;

// rel beneath dir, no symbolic link in any component, ".." never above dir.
// With follow (a read below a root that allows it), links are followed as
// long as every step stays beneath dir: the kernel refuses any other, also
// an absolute link.
// Beneath a root whose links are never followed (the new site, the store),
// no mount is crossed either: a folder mounted there while the run goes on
// receives nothing (EXDEV). A site folder is read as a web server reads it.
int OpenBeneath(int dir, const std::string& rel, int flags, mode_t mode, bool follow = false) {
  flags |= O_CLOEXEC;
  const bool creates = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE;
  const bool crossesMounts = follow;
  follow = follow && ReadOnlyFlags(flags);
  if (follow) flags &= ~O_NOFOLLOW;
  if (gHaveOpenat2.load(std::memory_order_relaxed) && !gForceWalk.load(std::memory_order_relaxed)) {
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags);
    how.mode = creates ? mode : 0;
    how.resolve = follow ? RESOLVE_BENEATH : RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
    if (!crossesMounts) how.resolve |= RESOLVE_NO_XDEV;
    // A rename or a mount anywhere on the machine while ".." is resolved
    // makes the kernel give up with EAGAIN, and a desktop renames files all
    // the time: tried again, a bounded number of times.
    long fd = -1;
    for (int attempt = 0; attempt < kResolveAttempts; ++attempt) {
      fd = ::syscall(SYS_openat2, dir, rel.c_str(), &how, sizeof how);
      if (fd >= 0 || errno != EAGAIN) break;
      if (attempt >= 8) ::sched_yield();
    }
    if (fd >= 0 || errno != ENOSYS) return static_cast<int>(fd);
    gHaveOpenat2 = false;
  }
  // Component by component, each folder opened without following a link.
  std::vector<std::string> parts;
  for (std::size_t pos = 0; pos <= rel.size();) {
    std::size_t next = rel.find('/', pos);
    if (next == std::string::npos) next = rel.size();
    std::string part = rel.substr(pos, next - pos);
    if (part == "..") {
      errno = EXDEV;
      return -1;
    }
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
    pos = next + 1;
  }
  if (parts.empty()) parts.push_back(".");
  int at = dir;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const int next = ::openat(at, parts[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int saved = errno;
    if (at != dir) ::close(at);
    if (next < 0) {
      errno = saved == ENOTDIR ? ELOOP : saved;  // a link in the way reads ENOTDIR here
      return -1;
    }
    at = next;
  }
  // Without openat2 no link is followed, not even below a root that allows it.
  const int fd = ::openat(at, parts.back().c_str(), flags | (parts.back() == "." ? 0 : O_NOFOLLOW), mode);
  const int saved = errno;
  if (at != dir) ::close(at);
  errno = saved;
  return fd;
}

// The last name of path, as OpenParent takes it.
std::string_view LastName(std::string_view path) {
  const std::string_view bare = WithoutTrailingSlashes(path);
  return bare.substr(bare.rfind('/') + 1);
}

// The folder that holds path, opened (O_PATH), and the last name in name;
// -1 for a path without a last name.
int OpenParent(const std::string& path, std::string& name) {
  const std::string_view bare = WithoutTrailingSlashes(path);
  const std::size_t slash = bare.rfind('/');
  if (slash == std::string_view::npos || slash + 1 == bare.size()) {
    errno = EINVAL;
    return -1;
  }
  name = std::string(bare.substr(slash + 1));
  if (name == "." || name == "..") {
    errno = EINVAL;
    return -1;
  }
  return Open(std::string(bare.substr(0, slash + 1)), O_PATH | O_DIRECTORY);
}

// lstat of rel (no ".." in its last name) beneath dir through a handle of
// its folder; false with errno as lstat gives it.
// Folders this thread looked in lately, opened beneath their root: what
// stands in one costs a single fstatat instead of an open, an fstat and a
// close, which a run does several times per link. A handle that finds
// nothing is opened afresh before the answer counts (the folder may have
// been made again); all are dropped when the epoch moves, and there are few.
bool StatBeneath(int dir, const std::string& rel, struct stat& st, bool follow) {
  thread_local FolderHandles handles(LookupHandles());
  thread_local std::uint64_t epoch = 0;
  thread_local std::string key;
  if (const std::uint64_t now = gHandlesEpoch.load(std::memory_order_acquire); now != epoch) {
    handles.Clear();
    epoch = now;
  }
  const std::size_t slash = rel.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : rel.substr(0, slash);
  const char* name = rel.c_str() + (slash == std::string::npos ? 0 : slash + 1);
  // The root's handle, then the folder beneath it.
  key.assign(std::to_string(dir)).append(1, '/').append(folder);
  for (const bool fresh : {false, true}) {
    const int at = handles.Get(
        key, [&] { return OpenBeneath(dir, folder, O_PATH | O_DIRECTORY | O_NOFOLLOW, 0, follow); }, fresh);
    if (at < 0) return false;
    if (::fstatat(at, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      if (!follow || !S_ISLNK(st.st_mode)) return true;
      // A link: what it reaches beneath the root, or the link itself (Other)
      // when it dangles, loops or leads out.
      const int fd = OpenBeneath(dir, rel, O_PATH, 0, true);
      if (fd < 0) {
        // Anything else (no permission, a resolution the kernel kept giving
        // up on) is a failure to read, not a link to leave out.
        if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP || errno == EXDEV) return true;
        return false;
      }
      struct stat target;
      if (::fstat(fd, &target) == 0) st = target;
      ::close(fd);
      return true;
    }
    if (errno != ENOENT) return false;
  }
  return false;
}

Kind KindFromMode(mode_t mode) {
  if (S_ISREG(mode)) return Kind::File;
  if (S_ISDIR(mode)) return Kind::Folder;
  return Kind::Other;
}

// Gives the file open as fd (made with O_TMPFILE) the name at dir.
bool LinkTemporary(int fd, int dir, const char* name) {
  char proc[64];
  std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
  return ::linkat(AT_FDCWD, proc, dir, name, AT_SYMLINK_FOLLOW) == 0;
}

}  // namespace

Confinement::Confinement(const std::vector<std::string>& roots, const std::vector<std::string>& followLinksIn) {
  std::unique_lock<std::shared_mutex> lock(gRootsMutex);
  for (const std::string& root : roots) {
    const bool follow = std::find(followLinksIn.begin(), followLinksIn.end(), root) != followLinksIn.end();
    std::string path(WithoutTrailingSlashes(root));
    // The root itself is taken as it is named now; below it, nothing follows a link.
    const int fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      missing_.push_back(root);
      continue;
    }
    if (path.back() != '/') path += '/';
    const int id = gNextId++;
    gRoots.push_back({std::move(path), fd, id, follow});
    ids_.push_back(id);
  }
  gAnyRoots = !gRoots.empty();
  ForgetFolderHandles();
}

Confinement::~Confinement() {
  std::unique_lock<std::shared_mutex> lock(gRootsMutex);
  for (int id : ids_) {
    for (auto it = gRoots.begin(); it != gRoots.end(); ++it) {
      if (it->id != id) continue;
      ::close(it->fd);
      gRoots.erase(it);
      break;
    }
  }
  gAnyRoots = !gRoots.empty();
  ForgetFolderHandles();
}

RootSwitch::RootSwitch(const std::string& path, int fd) {
  std::string bare(WithoutTrailingSlashes(path));
  if (bare.back() != '/') bare += '/';
  {
    std::shared_lock<std::shared_mutex> lock(gRootsMutex);
    for (const Root& root : gRoots)
      if (root.path == bare) copies_.emplace_back(root.id, -1);
  }
  for (auto& [id, copy] : copies_) {
    copy = AsideFails(AsideStep::Copy, path) ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return;
  }
  ready_ = true;
}

RootSwitch::~RootSwitch() {
  const int saved = errno;
  for (const auto& [id, copy] : copies_)
    if (copy >= 0) ::close(copy);
  errno = saved;
}

void RootSwitch::Do() noexcept {
  if (!ready_) return;
  {
    std::unique_lock<std::shared_mutex> lock(gRootsMutex);
    for (auto& [id, copy] : copies_) {
      for (Root& root : gRoots) {
        if (root.id != id) continue;
        std::swap(root.fd, copy);  // the old handle is closed with the switch
        break;
      }
    }
  }
  ForgetFolderHandles();
}

void ForgetFolderHandles() { gHandlesEpoch.fetch_add(1, std::memory_order_acq_rel); }

std::uint64_t FolderHandlesEpoch() { return gHandlesEpoch.load(std::memory_order_acquire); }

std::size_t LookupHandles() {
  static const std::size_t handles = [] {
    constexpr rlim_t kWanted = 4096;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return std::size_t{128};
    if (limit.rlim_cur < kWanted && (limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= kWanted)) {
      rlimit raised = limit;
      raised.rlim_cur = kWanted;
      if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    return limit.rlim_cur >= kWanted ? std::size_t{512} : std::size_t{128};
  }();
  return handles;
}

void ForceComponentWalk(bool on) {
  gForceWalk = on;
  ForgetFolderHandles();
}

int Open(const std::string& path, int flags, mode_t mode) {
  if ((flags & (O_PATH | O_ACCMODE | O_CREAT)) == O_RDONLY && ReadFails(path)) return -1;
  if (flags & O_CREAT) NoteMade(LastName(path));
  return WithRoot(path, [&](int dir, const std::string& rel, bool follow) {
    if (dir == AT_FDCWD) return ::open(rel.c_str(), flags | O_CLOEXEC, mode);
    return OpenBeneath(dir, rel, flags, mode, follow);
  });
}

Kind KindOf(const std::string& path, struct stat& st) {
  const std::string bare(WithoutTrailingSlashes(path));
  if (gAnyStatFault.load(std::memory_order_relaxed)) {
    std::lock_guard<std::mutex> lock(gFaultMutex);
    if (gStatFault && gStatFault(bare)) {
      errno = EACCES;
      return Kind::None;
    }
  }
  const bool ok = WithRoot(bare, [&](int dir, const std::string& rel, bool follow) {
    if (dir == AT_FDCWD) return ::lstat(rel.c_str(), &st) == 0;
    const std::size_t last = rel.rfind('/') + 1;  // 0 when there is no '/'
    const std::string_view name = std::string_view(rel).substr(last);
    if (!name.empty() && name != "." && name != "..") return StatBeneath(dir, rel, st, follow);
    const int fd = OpenBeneath(dir, rel, O_PATH | O_NOFOLLOW, 0, follow);
    if (fd < 0) return false;
    const bool got = ::fstat(fd, &st) == 0;
    ::close(fd);
    return got;
  });
  return ok ? KindFromMode(st.st_mode) : Kind::None;
}

Kind KindOf(const std::string& path) {
  struct stat st;
  return KindOf(path, st);
}

bool MakeFolder(const std::string& path) {
  if (FaultLimit(path) == 0) {
    errno = ENOSPC;
    return false;
  }
  if (!RoomFor(path, 0)) return false;
  std::string name;
  const int dir = OpenParent(path, name);
  if (dir < 0) return false;
  NoteMade(name);
  const bool made = ::mkdirat(dir, name.c_str(), 0777) == 0;
  const int saved = errno;
  ::close(dir);
  errno = saved;
  return made;
}

bool Unlink(const std::string& path, bool folder) {
  std::string name;
  const int dir = OpenParent(path, name);
  if (dir < 0) return false;
  const bool gone = ::unlinkat(dir, name.c_str(), folder ? AT_REMOVEDIR : 0) == 0;
  const int saved = errno;
  ::close(dir);
  errno = saved;
  return gone;
}

bool Rename(const std::string& from, const std::string& to) {
  std::string fromName, toName;
  const int fromDir = OpenParent(from, fromName);
  if (fromDir < 0) return false;
  const int toDir = OpenParent(to, toName);
  NoteMade(toName);
  bool done = toDir >= 0 && ::renameat(fromDir, fromName.c_str(), toDir, toName.c_str()) == 0;
  const int saved = errno;
  ::close(fromDir);
  if (toDir >= 0) ::close(toDir);
  errno = saved;
  return done;
}

std::optional<std::uint64_t> MountOf(int fd) {
  struct statx sx;
  if (::statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &sx) != 0) return std::nullopt;
  if (sx.stx_mask & STATX_MNT_ID) return sx.stx_mnt_id;
  return (std::uint64_t{1} << 63) | (std::uint64_t{sx.stx_dev_major} << 32) | sx.stx_dev_minor;
}

namespace {

std::atomic<bool> gAnyRemoveFault{false};
RemoveFault gRemoveFault;

}  // namespace

int RemoveFails(const std::string& path) {
  if (!gAnyRemoveFault.load(std::memory_order_relaxed)) return 0;
  std::lock_guard<std::mutex> lock(gFaultMutex);
  return gRemoveFault ? gRemoveFault(path) : 0;
}

namespace {

struct Emptying {
  const std::string& root;  // ends in '/'
  const std::function<bool()>& stop;
  std::optional<std::uint64_t> mount;
  FolderEmptying& out;

  void Stayed(std::string below, int error) {
    constexpr std::size_t kNamed = 10;
    ++out.stayedCount;
    if (out.stayed.size() < kNamed) out.stayed.emplace_back(std::move(below), error);
  }
};

// Empties the folder open as dir (which it closes), below the root as
// below ("" or ending in '/'); true when it is empty now.
bool RemoveContentsOf(int dir, const std::string& below, Emptying& e) {
  DIR* listing = ::fdopendir(dir);
  if (!listing) {
    e.Stayed(below, errno);
    ::close(dir);
    return false;
  }
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  const int at = ::dirfd(listing);
  bool empty = true;
  for (const std::string& name : names) {
    if (e.stop && e.stop()) {
      e.out.stopped = true;
      empty = false;
      break;
    }
    const std::string path = below + name;
    if (const int fault = RemoveFails(e.root + path)) {
      e.Stayed(path, fault);
      empty = false;
      continue;
    }
    if (::unlinkat(at, name.c_str(), 0) == 0) {
      ++e.out.files;
      continue;
    }
    if (errno == ENOENT) continue;
    const int unlinkError = errno;
    if (unlinkError != EISDIR && unlinkError != EPERM) {
      e.Stayed(path, unlinkError);
      empty = false;
      continue;
    }
    const int sub = ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub < 0) {
      if (errno == ENOENT) continue;
      e.Stayed(path, errno == ENOTDIR ? unlinkError : errno);
      empty = false;
      continue;
    }
    // Another file system, or a bind mount: not the new site's to empty.
    if (MountOf(sub) != e.mount) {
      ::close(sub);
      e.Stayed(path + '/', kOtherMount);
      empty = false;
      continue;
    }
    const bool subEmpty = RemoveContentsOf(sub, path + '/', e);
    if (!subEmpty) empty = false;
    if (e.out.stopped) break;
    if (!subEmpty) continue;
    if (::unlinkat(at, name.c_str(), AT_REMOVEDIR) == 0) {
      ++e.out.folders;
    } else if (errno != ENOENT) {
      e.Stayed(path + '/', errno);
      empty = false;
    }
  }
  ::closedir(listing);
  return empty;
}

// A mount point as /proc/self/mountinfo writes it: blanks, tabs, line
// breaks and backslashes as three octal digits after a backslash.
std::string UnescapeMountPath(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size()) {
      const std::string_view digits = text.substr(i + 1, 3);
      if (digits.find_first_not_of("01234567") == std::string_view::npos) {
        out += static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
        i += 3;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace

void RemoveContents(const std::string& folder, const std::function<bool()>& stop, FolderEmptying& out) {
  // Without its trailing '/', a folder that is a link is not followed.
  const int dir = Open(std::string(WithoutTrailingSlashes(folder)), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
  if (dir < 0) {
    ++out.stayedCount;
    out.stayed.emplace_back(std::string(), errno);
    return;
  }
  RemoveContentsAt(dir, folder, stop, out);
}

void RemoveContentsAt(int dir, const std::string& folder, const std::function<bool()>& stop, FolderEmptying& out) {
  std::string root(WithoutTrailingSlashes(folder));
  if (root.back() != '/') root += '/';
  Emptying e{root, stop, MountOf(dir), out};
  RemoveContentsOf(dir, {}, e);
}

std::vector<std::string> MountsIn(std::string_view mountinfo, std::string_view folder) {
  std::vector<std::string> mounts;
  std::string base(WithoutTrailingSlashes(folder));
  if (base.back() != '/') base += '/';
  std::size_t pos = 0;
  while (pos < mountinfo.size()) {
    std::size_t end = mountinfo.find('\n', pos);
    if (end == std::string_view::npos) end = mountinfo.size();
    const std::string_view line = mountinfo.substr(pos, end - pos);
    pos = end + 1;
    // ID, parent ID, major:minor, root, then the mount point.
    std::size_t field = 0;
    for (int skip = 0; skip < 4 && field != std::string_view::npos; ++skip) {
      field = line.find(' ', field);
      if (field != std::string_view::npos) ++field;
    }
    if (field == std::string_view::npos) continue;
    const std::string point = UnescapeMountPath(line.substr(field, line.find(' ', field) - field));
    if (point.size() > base.size() && point.compare(0, base.size(), base) == 0) mounts.push_back(point);
  }
  std::sort(mounts.begin(), mounts.end());
  mounts.erase(std::unique(mounts.begin(), mounts.end()), mounts.end());
  return mounts;
}

bool IsNumberText(std::string_view text) {
  return !text.empty() && text.size() <= 18 && text.find_first_not_of("0123456789") == std::string_view::npos;
}

long ProcessIdText(std::string_view text) {
  if (!IsNumberText(text)) return 0;
  const long pid = std::stol(std::string(text));
  return pid > 0 && pid <= INT_MAX ? pid : 0;
}

bool ProcessGone(long pid) { return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

long TemporaryOwner(std::string_view name) {
  constexpr std::string_view kPrefix = ".tovalin-";
  if (name.substr(0, kPrefix.size()) != kPrefix) return 0;
  name.remove_prefix(kPrefix.size());
  if (name.substr(0, 5) == "copy-") name.remove_prefix(5);
  const std::size_t dash = name.find('-');
  if (dash == std::string_view::npos || !IsNumberText(name.substr(dash + 1))) return 0;
  return ProcessIdText(name.substr(0, dash));
}

bool IsLeftOverTemporary(std::string_view name) {
  const long pid = TemporaryOwner(name);
  return pid != 0 && ProcessGone(pid);
}

bool MakeNewFileAt(int dir, const char* name, const std::function<bool(int fd)>& fill, std::string_view path,
                   std::optional<std::uint64_t> copied) {
  if (FaultLimit(path) == 0) {
    errno = ENOSPC;
    return false;
  }
  if (!RoomFor(path, copied.value_or(0))) return false;
  NoteMade(name);
  // A source that grew while it was copied: what came past its size counts
  // too, before the file gets a name.
  auto filled = [&](int fd) {
    if (!fill(fd)) return false;
    struct stat st;
    if (!copied || ::fstat(fd, &st) != 0 || static_cast<std::uint64_t>(st.st_size) <= *copied) return true;
    return RoomFor(path, static_cast<std::uint64_t>(st.st_size) - *copied);
  };
  bool ok = false;
  // A file without a name until it is whole: a run cut short leaves no part
  // of a file under a name the new site links to.
  int fd = ::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd >= 0) {
    ok = filled(fd) && LinkTemporary(fd, dir, name);
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
  }
  // No O_TMPFILE here: a hidden name, then a link to the real one (which
  // never replaces a file that took the name meanwhile).
  static std::atomic<unsigned> serial{0};
  const std::string temp = ".tovalin-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
  NoteMade(temp);
  fd = ::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  ok = filled(fd);
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::linkat(dir, temp.c_str(), dir, name, 0) == 0;
  const int saved = errno;
  ::unlinkat(dir, temp.c_str(), 0);
  errno = saved;
  return ok;
}

bool MakeNewFile(const std::string& path, const std::function<bool(int fd)>& fill,
                 std::optional<std::uint64_t> copied) {
  std::string name;
  const int dir = OpenParent(path, name);
  if (dir < 0) return false;
  const bool ok = MakeNewFileAt(dir, name.c_str(), fill, path, copied);
  const int saved = errno;
  ::close(dir);
  errno = saved;
  return ok;
}

bool WriteNewFile(const std::string& path, std::string_view bytes) {
  return MakeNewFile(path, [&](int fd) { return WriteAll(fd, bytes, path); });
}

std::optional<std::vector<Entry>> ListEntries(const std::string& folder) {
  const int fd = Open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return std::nullopt;
  }
  std::vector<Entry> entries;
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    Kind kind;
    switch (entry->d_type) {
      case DT_REG: kind = Kind::File; break;
      case DT_DIR: kind = Kind::Folder; break;
      case DT_UNKNOWN: {
        struct stat st;
        kind = ::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ? Kind::None
               : S_ISLNK(st.st_mode)                                                 ? Kind::Link
                                                                                     : KindFromMode(st.st_mode);
        break;
      }
      case DT_LNK: kind = Kind::Link; break;
      default: kind = Kind::Other; break;
    }
    entries.push_back({std::move(name), kind});
  }
  ::closedir(dir);
  return entries;
}

bool WriteAll(int fd, std::string_view bytes, std::string_view path) {
  if (!path.empty() && !RoomFor(path, bytes.size())) return false;
  bool full = false;
  if (gAnyFault.load(std::memory_order_relaxed)) {
    const std::size_t limit = FaultLimit(path);
    if (limit < bytes.size()) {
      bytes = bytes.substr(0, limit);
      full = true;
    }
  }
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  if (full) errno = ENOSPC;
  return !full;
}

void SetReadFault(ReadFault fault) {
  std::lock_guard<std::mutex> lock(gFaultMutex);
  gReadFault = std::move(fault);
  gAnyReadFault = static_cast<bool>(gReadFault);
}

void SetStatFault(ReadFault fault) {
  std::lock_guard<std::mutex> lock(gFaultMutex);
  gStatFault = std::move(fault);
  gAnyStatFault = static_cast<bool>(gStatFault);
}

void SetRemoveFault(RemoveFault fault) {
  std::lock_guard<std::mutex> lock(gFaultMutex);
  gRemoveFault = std::move(fault);
  gAnyRemoveFault = static_cast<bool>(gRemoveFault);
}

namespace {

std::atomic<bool> gAnyAsideFault{false};
AsideFault gAsideFault;

}  // namespace

void SetAsideFault(AsideFault fault) {
  std::lock_guard<std::mutex> lock(gFaultMutex);
  gAsideFault = std::move(fault);
  gAnyAsideFault = static_cast<bool>(gAsideFault);
}

int AsideFails(AsideStep step, std::string_view path) {
  if (!gAnyAsideFault.load(std::memory_order_relaxed)) return 0;
  int error = 0;
  {
    std::lock_guard<std::mutex> lock(gFaultMutex);
    if (gAsideFault) error = gAsideFault(step, path);
  }
  if (error) errno = error;
  return error;
}

void SetWriteFault(WriteFault fault) {
  std::lock_guard<std::mutex> lock(gFaultMutex);
  gFault = std::move(fault);
  gAnyFault = static_cast<bool>(gFault);
}

std::size_t FaultLimit(std::string_view path) {
  if (!gAnyFault.load(std::memory_order_relaxed)) return std::string::npos;
  std::lock_guard<std::mutex> lock(gFaultMutex);
  return gFault ? gFault(path) : std::string::npos;
}

}  // namespace tovalin::disk
