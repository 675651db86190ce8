#include "store/copy_queue.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace tovalin::copy_queue {

namespace {

// The writer takes copies in batches of at least this many (fewer when the
// run waits for them or ends), and the run waits when it is this far ahead,
// in copies or in bytes.
constexpr std::size_t kBatch = 64;
constexpr std::size_t kMaxQueued = 4096;
constexpr std::size_t kMaxQueuedBytes = 8 * 1024 * 1024;

std::uint64_t NameKey(std::string_view name) { return std::hash<std::string_view>{}(name); }
// Two paths with one key only make a write wait that need not.
std::uint64_t PathKey(std::string_view path) { return std::hash<std::string_view>{}(path) * 0x9e3779b97f4a7c15ull; }

// The names of one folder. Files are kept as hashes to spare memory (a run
// can give a folder many thousands of copies): two names with one hash only
// make a free name look taken, and the copy draws another.
struct FolderNames {
  std::unordered_set<std::uint64_t> files;
  std::unordered_set<std::string> others;  // folders, links and the like, by name
};

// nullopt when the folder cannot be listed (it is missing, say).
std::optional<FolderNames> ListNames(const std::string& folder) {
  FolderNames names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return std::nullopt;
  while (dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN) {
      struct stat st;
      type = ::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) ? DT_REG
                                                                                                          : DT_DIR;
    }
    if (type == DT_REG)
      names.files.insert(NameKey(name));
    else
      names.others.emplace(name);
  }
  ::closedir(dir);
  return names;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

struct Job {
  std::string source, folder, name;
  std::shared_ptr<const std::string> bytes;
  std::size_t folderSlot = 0, pathSlot = 0;
  std::uint64_t pathKey = 0;
};

// Copies pending, counted in slots by the hash of their folder and of their
// path: a look at a path costs no lock while no copy in its slot is pending.
// A slot in use sends the look to the exact lists.
class PendingSlots {
 public:
  static std::size_t FolderSlot(std::string_view folder) { return Slot(folder, 0x9e3779b97f4a7c15ull); }
  static std::size_t PathSlot(std::string_view path) { return Slot(path, 0); }
  // A slot seen empty after a copy was made means the file is there.
  void Add(std::size_t slot) { slots_[slot].fetch_add(1, std::memory_order_relaxed); }
  void Remove(std::size_t slot) { slots_[slot].fetch_sub(1, std::memory_order_release); }
  bool Any(std::size_t slot) const { return slots_[slot].load(std::memory_order_acquire) != 0; }

 private:
  static constexpr std::size_t kSlots = 1 << 16;
  static std::size_t Slot(std::string_view key, std::uint64_t salt) {
    return (std::hash<std::string_view>{}(key) ^ salt) * 0xff51afd7ed558ccdull >> 48;
  }
  std::atomic<std::uint32_t> slots_[kSlots] = {};
};

class Writer {
 public:
  ~Writer() { Finish(); }
  bool Active() const { return active_.load(std::memory_order_acquire); }

  void Begin() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (active_) return;
    stop_ = false;
    active_ = true;
    thread_ = std::thread([this] {
      ::pthread_setname_np(::pthread_self(), "tovalin-write");  // for profilers and debuggers
      Run();
    });
  }

  void Finish() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!active_) return;
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
    for (auto& [folder, fd] : handles_) ::close(fd);
    handles_.clear();
    std::lock_guard<std::mutex> names(namesMutex_);
    folders_.clear();
    std::lock_guard<std::mutex> lock(mutex_);
    pendingFolders_.clear();
    pendingFiles_.clear();
    active_ = false;
  }

  NameState NameIn(const std::string& folder, const std::string& name) {
    std::lock_guard<std::mutex> lock(namesMutex_);
    const FolderNames* names = Listed(folder);
    if (!names) return NameState::NoFolder;
    if (names->others.count(name)) return NameState::Other;
    return names->files.count(NameKey(name)) ? NameState::File : NameState::Free;
  }

  void NoteWritten(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return;
    std::lock_guard<std::mutex> lock(namesMutex_);
    auto it = folders_.find(std::string(path.substr(0, slash + 1)));
    if (it == folders_.end()) return;  // listed when first asked about
    const std::string_view name = path.substr(slash + 1);
    it->second.others.erase(std::string(name));
    it->second.files.insert(NameKey(name));
  }

  void Queue(Job job) {
    {
      std::lock_guard<std::mutex> lock(namesMutex_);
      if (FolderNames* names = Listed(job.folder)) names->files.insert(NameKey(job.name));
    }
    job.folderSlot = PendingSlots::FolderSlot(job.folder);
    const std::string path = job.folder + job.name;
    job.pathSlot = PendingSlots::PathSlot(path);
    job.pathKey = PathKey(path);
    slots_.Add(job.folderSlot);
    slots_.Add(job.pathSlot);
    std::unique_lock<std::mutex> lock(mutex_);
    auto full = [this] { return jobs_.size() >= kMaxQueued || queuedBytes_ >= kMaxQueuedBytes; };
    if (full()) {
      // Far ahead: the writer gets all there is, and the run waits for room.
      flush_ = true;
      wake_.notify_one();
      room_.wait(lock, [&] { return !full(); });
    }
    ++pendingFolders_[job.folder];
    ++pendingFiles_[job.pathKey];
    queuedBytes_ += job.bytes->size();
    jobs_.push_back(std::move(job));
    ++pending_;
    // Woken for a batch, not for every copy: waking a thread costs more than
    // a small copy.
    if (jobs_.size() == kBatch) wake_.notify_one();
  }

  void WaitIfPendingIn(std::string_view path) {
    // A path in a folder with copies pending, or such a folder itself.
    const std::size_t slash = path.rfind('/');
    if (slash != std::string_view::npos) WaitIfFolderPending(path.substr(0, slash + 1));
    if (!path.empty() && path.back() != '/') WaitIfFolderPending(std::string(path) + '/');
  }

  void WaitIfPendingAt(std::string_view path) {
    if (!slots_.Any(PendingSlots::PathSlot(path))) return;
    std::unique_lock<std::mutex> lock(mutex_);
    if (pendingFiles_.count(PathKey(path))) Drain(lock);
  }

  std::vector<Failed> TakeFailed() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Failed> out;
    out.swap(failed_);
    return out;
  }

 private:
  void WaitIfFolderPending(std::string_view folder) {
    if (!slots_.Any(PendingSlots::FolderSlot(folder))) return;
    std::unique_lock<std::mutex> lock(mutex_);
    if (pendingFolders_.count(folder)) Drain(lock);
  }

  // Waits until every queued copy is written. mutex_ held.
  void Drain(std::unique_lock<std::mutex>& lock) {
    flush_ = true;
    wake_.notify_one();
    drained_.wait(lock, [this] { return pending_ == 0; });
  }

  // The names of folder, listed from the disk the first time; nullptr when
  // it cannot be listed (asked again next time). namesMutex_ held.
  FolderNames* Listed(const std::string& folder) {
    auto it = folders_.find(folder);
    if (it == folders_.end()) {
      auto names = ListNames(folder);
      if (!names) return nullptr;
      it = folders_.emplace(folder, std::move(*names)).first;
    }
    return &it->second;
  }

  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || flush_ || jobs_.size() >= kBatch; });
      if (jobs_.empty()) {
        flush_ = false;
        if (stop_) return;  // every copy is written
        continue;
      }
      std::deque<Job> batch;
      batch.swap(jobs_);
      queuedBytes_ = 0;
      room_.notify_all();
      lock.unlock();
      std::vector<Failed> failed;
      for (const Job& job : batch) {
        if (!Write(Handle(job.folder), job)) failed.push_back({job.source, job.folder + job.name});
        slots_.Remove(job.folderSlot);
        slots_.Remove(job.pathSlot);
      }
      lock.lock();
      for (auto& f : failed) failed_.push_back(std::move(f));
      for (const Job& job : batch) {
        if (auto it = pendingFolders_.find(job.folder); it != pendingFolders_.end() && --it->second == 0)
          pendingFolders_.erase(it);
        if (auto it = pendingFiles_.find(job.pathKey); it != pendingFiles_.end() && --it->second == 0)
          pendingFiles_.erase(it);
      }
      pending_ -= batch.size();
      if (pending_ == 0) drained_.notify_all();
    }
  }

  // An open handle of folder (not through a symbolic link at its end), or
  // -1. Handles belong to the writer thread (and to Finish once it ended).
  int Handle(const std::string& folder) {
    if (auto it = handles_.find(folder); it != handles_.end()) return it->second;
    if (handles_.size() >= 256) {
      for (auto& [f, fd] : handles_) ::close(fd);
      handles_.clear();
    }
    const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) handles_.emplace(folder, fd);
    return fd;
  }

  // The new file, made under its name only (another file of that name is
  // never replaced) and removed again when it cannot be written whole.
  static bool Write(int dir, const Job& job) {
    if (dir < 0) return false;
    const int fd = ::openat(dir, job.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, *job.bytes);
    ok = (::close(fd) == 0) && ok;
    if (!ok) ::unlinkat(dir, job.name.c_str(), 0);
    return ok;
  }

  std::atomic<bool> active_{false};
  PendingSlots slots_;
  // The queue and the writer's state.
  std::mutex mutex_;
  std::condition_variable wake_, room_, drained_;
  bool stop_ = false;
  bool flush_ = false;       // write what there is, however few
  std::size_t pending_ = 0;  // queued and not yet written
  std::size_t queuedBytes_ = 0;  // of the copies in jobs_
  std::thread thread_;
  std::deque<Job> jobs_;
  std::vector<Failed> failed_;
  // Exactly which folders and paths have copies pending (paths by PathKey),
  // for a slot that says some may.
  struct ViewHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::size_t, ViewHash, std::equal_to<>> pendingFolders_;
  std::unordered_map<std::uint64_t, std::size_t> pendingFiles_;
  // The names of the folders copies go to; the run's side only.
  std::mutex namesMutex_;
  std::unordered_map<std::string, FolderNames> folders_;
  std::unordered_map<std::string, int> handles_;  // the writer's own
};

Writer& TheWriter() {
  static Writer writer;
  return writer;
}

}  // namespace

bool Active() { return TheWriter().Active(); }
NameState NameIn(const std::string& folder, const std::string& name) { return TheWriter().NameIn(folder, name); }
void NoteWritten(std::string_view path) {
  if (Active()) TheWriter().NoteWritten(path);
}
void Queue(const std::string& source, const std::string& folder, const std::string& name,
           std::shared_ptr<const std::string> bytes) {
  TheWriter().Queue({source, folder, name, std::move(bytes)});
}
void WaitIfPendingIn(std::string_view path) { TheWriter().WaitIfPendingIn(path); }
void WaitIfPendingAt(std::string_view path) { TheWriter().WaitIfPendingAt(path); }
void Begin() { TheWriter().Begin(); }
void Finish() { TheWriter().Finish(); }
std::vector<Failed> TakeFailed() { return TheWriter().TakeFailed(); }

}  // namespace tovalin::copy_queue
