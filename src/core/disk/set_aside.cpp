// Emptying the new site by moving it aside: on a disk mounted with discard
// each unlink waits for the disk, so a run no longer waits for the last new
// site to go before it writes the next one.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/disk/copy_queue.h"
#include "core/disk/disk_entries.h"
#include "core/disk/file_services.h"

namespace tovalin {

namespace {

constexpr std::string_view kAsidePrefix = ".tovalin-old-";
// Unlinks wait for the disk, not the processor: a few at once cut the wait
// about threefold on a discard-mounted disk.
constexpr int kRemovers = 4;
// Folders waiting for a remover are held open; past this many, a remover
// empties the next one itself rather than queue it.
constexpr std::size_t kMaxQueued = 64;

std::mutex gRunningMutex;
std::condition_variable gRunningEnded;
int gRunning = 0;

// Removes everything below one folder set aside, on several threads.
class ParallelRemoval {
 public:
  ParallelRemoval(const std::function<bool()>& stop, std::optional<std::uint64_t> mount) : stop_(stop), mount_(mount) {}

  // Removes every file and link below the folder open as root (which it
  // closes), named path; the emptied folders stay for a pass of their own.
  void Run(int root, const std::string& path) {
    queued_.push_back({root, path + '/'});
    std::vector<std::thread> threads;
    for (int i = 1; i < kRemovers; ++i) threads.emplace_back([this] { Work(); });
    Work();
    for (auto& t : threads) t.join();
    for (const auto& folder : queued_) ::close(folder.fd);  // left by a stop
  }

 private:
  void Work() {
    // Below the run's own threads.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 10);
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      more_.wait(lock, [this] { return !queued_.empty() || busy_ == 0 || stopped_; });
      if (stopped_ || queued_.empty()) break;
      const Folder folder = std::move(queued_.back());
      queued_.pop_back();
      ++busy_;
      lock.unlock();
      Empty(folder);
      lock.lock();
      --busy_;
      more_.notify_all();
    }
    more_.notify_all();
  }

  struct Folder {
    int fd;
    std::string path;  // ends in '/'
  };

  void Empty(const Folder& folder) {
    DIR* listing = ::fdopendir(folder.fd);
    if (!listing) {
      ::close(folder.fd);
      return;
    }
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(listing)) {
      const std::string_view name = entry->d_name;
      if (name != "." && name != "..") names.emplace_back(name);
    }
    const int at = ::dirfd(listing);
    for (const std::string& name : names) {
      if (stop_ && stop_()) {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
        more_.notify_all();
        break;
      }
      if (disk::RemoveFails(folder.path + name)) continue;
      if (::unlinkat(at, name.c_str(), 0) == 0 || (errno != EISDIR && errno != EPERM)) continue;
      const int sub = ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub < 0) continue;
      // Another file system, or a bind mount: never entered.
      if (disk::MountOf(sub) != mount_) {
        ::close(sub);
        continue;
      }
      Folder next{sub, folder.path + name + '/'};
      std::unique_lock<std::mutex> lock(mutex_);
      if (queued_.size() < kMaxQueued) {
        queued_.push_back(std::move(next));
        more_.notify_one();
      } else {
        lock.unlock();
        Empty(next);
      }
    }
    ::closedir(listing);
  }

  const std::function<bool()>& stop_;
  const std::optional<std::uint64_t> mount_;
  std::mutex mutex_;
  std::condition_variable more_;
  std::vector<Folder> queued_;
  int busy_ = 0;
  bool stopped_ = false;
};

// Removes the folder name set aside in the folder open as parent (named
// parentPath): the files on several threads, then the emptied folders, then
// itself.
void RemoveSetAside(int parent, const std::string& parentPath, const std::string& name,
                    const std::function<bool()>& stop, FolderEmptying& left) {
  const int root = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (root < 0) {
    // A link or a file under that name is removed as it is, never followed.
    if ((errno == ENOTDIR || errno == ELOOP) && ::unlinkat(parent, name.c_str(), 0) == 0) return;
    ++left.stayedCount;
    if (left.stayed.size() < 5) left.stayed.emplace_back(parentPath + name, errno);
    return;
  }
  // Only ever what was moved here: never a mount put in its place.
  const std::optional<std::uint64_t> mount = disk::MountOf(root);
  if (mount != disk::MountOf(parent)) {
    ::close(root);
    return;
  }
  // A handle of its own for each pass (a copy would share the listing's
  // place), opened through the one whose mount was checked: the name may
  // lead elsewhere by now.
  const int again = ::openat(root, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (again >= 0) ParallelRemoval(stop, mount).Run(again, parentPath + name);
  if (stop && stop()) {
    ::close(root);
    return;
  }
  FolderEmptying rest;
  disk::RemoveContentsAt(root, parentPath + name, stop, rest);
  if (rest.Empty()) {
    ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
    return;
  }
  if (rest.stopped) return;
  left.stayedCount += rest.stayedCount;
  for (const auto& [below, error] : rest.stayed)
    if (left.stayed.size() < 5) left.stayed.emplace_back(parentPath + name + '/' + below, error);
}

// Swaps the folder site in parent (named parentPath) for an empty one, made
// first under the hidden name aside, and moves the run's roots named path to
// it; true when done: the old folder is then aside, to be removed (added to
// names). Everything that can fail comes before the exchange, which changes
// nothing when it fails itself: another process never sees the name site
// missing, and the run never writes into the folder set aside.
bool SwapForFresh(int parent, const std::string& parentPath, const std::string& site, const std::string& aside,
                  const std::string& path, mode_t mode, std::vector<std::string>& names) {
  const std::string asidePath = parentPath + aside;
  if (disk::AsideFails(disk::AsideStep::Make, asidePath) || ::mkdirat(parent, aside.c_str(), mode) != 0) return false;
  bool swapped = false;
  const int fresh = disk::AsideFails(disk::AsideStep::Open, asidePath)
                        ? -1
                        : ::openat(parent, aside.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fresh >= 0) {
    disk::RootSwitch roots(path, fresh);
    if (roots.Ready() && !disk::AsideFails(disk::AsideStep::Exchange, parentPath + site) &&
        ::renameat2(parent, aside.c_str(), parent, site.c_str(), RENAME_EXCHANGE) == 0) {
      roots.Do();
      swapped = true;
    }
    ::close(fresh);
  }
  // Not swapped: the fresh folder goes (a killed run leaves it for the next).
  if (swapped || ::unlinkat(parent, aside.c_str(), AT_REMOVEDIR) != 0) names.push_back(aside);
  return swapped;
}

}  // namespace

long SetAsideOwner(std::string_view name, std::string_view site) {
  if (name.substr(0, kAsidePrefix.size()) != kAsidePrefix) return 0;
  name.remove_prefix(kAsidePrefix.size());
  const std::size_t dash = name.find('-');
  if (dash == std::string_view::npos) return 0;
  const std::size_t dash2 = name.find('-', dash + 1);
  if (dash2 == std::string_view::npos || !disk::IsNumberText(name.substr(dash + 1, dash2 - dash - 1)) ||
      name.substr(dash2 + 1) != site)
    return 0;
  return disk::ProcessIdText(name.substr(0, dash));
}

struct EmptyingAside::Removal {
  int parent = -1;
  std::string parentPath;          // ends in '/'
  std::vector<std::string> names;  // set aside, the oldest first
  std::function<bool()> stop;
  std::thread thread;
  FolderEmptying left;  // what the removal could not remove

  ~Removal() {
    if (thread.joinable()) thread.join();
    if (parent >= 0) ::close(parent);
  }
};

EmptyingAside::EmptyingAside(std::string_view folder, std::function<bool()> stop) {
  copy_queue::WaitIfPendingIn(folder);
  std::string bare(folder);
  while (bare.size() > 1 && bare.back() == '/') bare.pop_back();
  const std::size_t slash = bare.rfind('/');
  const std::string site = slash == std::string::npos ? std::string() : bare.substr(slash + 1);
  auto removal = std::make_unique<Removal>();
  removal->stop = std::move(stop);
  if (!site.empty() && site != "." && site != "..") {
    removal->parentPath = bare.substr(0, slash + 1);
    removal->parent = ::open(removal->parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  const int parent = removal->parent;
  if (parent < 0) {
    disk::RemoveContents(bare, removal->stop, inPlace_);
    return;
  }
  // What an earlier process set aside and could not finish: one that is
  // gone, or this one (its run was cancelled); another run's is its own.
  if (DIR* listing = ::fdopendir(::fcntl(parent, F_DUPFD_CLOEXEC, 0))) {
    while (dirent* entry = ::readdir(listing)) {
      const long owner = SetAsideOwner(entry->d_name, site);
      if (owner != 0 && (owner == ::getpid() || disk::ProcessGone(owner))) removal->names.emplace_back(entry->d_name);
    }
    ::closedir(listing);
  }
  // The folder itself: moved aside when it holds anything, and only when it
  // is a folder of the same mount as its parent.
  bool moved = false;
  // Through the disk layer: a new site that cannot be read is emptied in
  // place, and that emptying says what stayed.
  const int dir = disk::Open(bare, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
  struct stat st;
  if (dir >= 0 && ::fstat(dir, &st) == 0 && disk::MountOf(dir) == disk::MountOf(parent)) {
    bool holdsAnything = false;
    bool listed = false;
    if (DIR* listing = ::fdopendir(::fcntl(dir, F_DUPFD_CLOEXEC, 0))) {
      listed = true;
      while (dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
          holdsAnything = true;
          break;
        }
      }
      ::closedir(listing);
    }
    static std::atomic<unsigned> serial{0};
    const std::string aside =
        std::string(kAsidePrefix) + std::to_string(::getpid()) + "-" + std::to_string(serial++) + "-" + site;
    if (!listed) {
      // Emptied in place below, which names what it could not remove.
    } else if (!holdsAnything) {
      moved = true;
    } else {
      moved = SwapForFresh(parent, removal->parentPath, site, aside, bare, st.st_mode & 07777, removal->names);
    }
  }
  if (dir >= 0) ::close(dir);
  if (!moved) disk::RemoveContents(bare, removal->stop, inPlace_);
  if (removal->names.empty()) return;
  {
    std::lock_guard<std::mutex> lock(gRunningMutex);
    ++gRunning;
  }
  Removal* r = removal.get();
  struct Uncount {
    bool armed = true;
    ~Uncount() {
      if (!armed) return;
      std::lock_guard<std::mutex> lock(gRunningMutex);
      --gRunning;
    }
  } uncount;  // should the thread not start
  r->thread = std::thread([r] {
    for (const std::string& name : r->names) {
      if (r->stop && r->stop()) break;
      RemoveSetAside(r->parent, r->parentPath, name, r->stop, r->left);
    }
    {
      std::lock_guard<std::mutex> lock(gRunningMutex);
      --gRunning;
    }
    gRunningEnded.notify_all();
  });
  uncount.armed = false;
  removal_ = std::move(removal);
}

EmptyingAside::~EmptyingAside() = default;

FolderEmptying EmptyingAside::Finish() {
  if (!removal_) return {};
  if (removal_->thread.joinable()) removal_->thread.join();
  return removal_->left;
}

bool WaitForRemovalsAside() {
  std::unique_lock<std::mutex> lock(gRunningMutex);
  if (gRunning == 0) return false;
  gRunningEnded.wait(lock, [] { return gRunning == 0; });
  return true;
}

}  // namespace tovalin
