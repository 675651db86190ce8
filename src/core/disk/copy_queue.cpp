#include "core/disk/copy_queue.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/disk/disk_entries.h"
#include "core/disk/folder_handles.h"
#include "core/disk/kept_bytes.h"
#include "core/disk/made_names.h"
#include "core/disk/path_map.h"

namespace tovalin::copy_queue {

namespace {

// The writer takes copies in batches of at least this many (fewer when the
// run waits for them or ends), and the run waits when it is this far ahead,
// in copies or in bytes.
constexpr std::size_t kBatch = 64;
constexpr std::size_t kMaxQueued = 4096;
constexpr std::size_t kMaxQueuedBytes = 8 * 1024 * 1024;

// FNV-1a, which can go on from where it stopped: the key of path + '/' is
// had without building that text.
constexpr std::uint64_t kFnvStart = 14695981039346656037ull;
std::uint64_t Fnv(std::string_view text, std::uint64_t h = kFnvStart) {
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h;
}

// Two paths with one key only make a write wait that need not.
std::uint64_t PathKey(std::string_view path) { return Fnv(path) * 0x9e3779b97f4a7c15ull; }

struct Job {
  std::string source;
  std::string path;    // folder + name
  std::size_t nameAt;  // where the name starts in path
  std::shared_ptr<const std::string> bytes;
  Fetch fetch;  // bytes read on the writer
  Origin origin;
  std::size_t folderSlot = 0, pathSlot = 0;
  std::uint64_t pathKey = 0;
  std::uint64_t ticket = 0;
  // A step after the copies before it (bytes is then null).
  std::function<void(const std::vector<std::uint64_t>&)> step;
  std::vector<std::uint64_t> tickets;
  std::size_t holds = 0;  // of a step or a fetched copy
  mutable int error = 0;  // why the copy failed (errno)
  std::size_t Size() const { return bytes ? bytes->size() : holds; }
  std::string_view Folder() const { return std::string_view(path).substr(0, nameAt); }
  const char* Name() const { return path.c_str() + nameAt; }
};

// Copies pending, counted in slots by the hash of their folder and of their
// path: a look at a path costs no lock while no copy in its slot is pending.
// A slot in use sends the look to the exact lists.
class PendingSlots {
 public:
  static std::size_t FolderSlot(std::string_view folder) { return Slot(Fnv(folder) ^ 0x9e3779b97f4a7c15ull); }
  // The slot of folder + '/' (folder given without it).
  static std::size_t FolderSlotWithSlash(std::string_view folder) {
    return Slot(Fnv("/", Fnv(folder)) ^ 0x9e3779b97f4a7c15ull);
  }
  static std::size_t PathSlot(std::string_view path) { return Slot(Fnv(path)); }
  // A slot seen empty after a copy was made means the file is there.
  void Add(std::size_t slot) { slots_[slot].fetch_add(1, std::memory_order_relaxed); }
  void Remove(std::size_t slot) { slots_[slot].fetch_sub(1, std::memory_order_release); }
  bool Any(std::size_t slot) const { return slots_[slot].load(std::memory_order_acquire) != 0; }

 private:
  static constexpr std::size_t kSlots = 1 << 16;
  static std::size_t Slot(std::uint64_t hash) { return hash * 0xff51afd7ed558ccdull >> 48; }
  std::atomic<std::uint32_t> slots_[kSlots] = {};
};

// Open handles of folders (not through a symbolic link at their end): one
// set per writing thread, where a folder is opened afresh once the walk has
// entered another folder (one swapped for a link meanwhile is not written
// through an old handle for long), and one for the run's name lookups. With
// the lookups' own, they stay well below the open files the process may hold
// (see disk::LookupHandles).
using disk::FolderHandles;
constexpr std::size_t kWriterHandles = 64;

// The handle of folder, or -1.
int FolderHandle(FolderHandles& handles, std::string_view folder) {
  return handles.Get(folder, [&] { return disk::Open(std::string(folder), O_PATH | O_DIRECTORY | O_NOFOLLOW); });
}

// The copy made from the first copy of its origin; nullopt when
// there is none to use (the bytes are then had as without one).
std::optional<bool> WriteFromOrigin(int dir, const Job& job) {
  // The write fault seam counts the bytes a write puts: faults go the plain way.
  if (!job.origin.key || !job.origin.fromEarlier || disk::FaultLimit(job.path) != std::string::npos)
    return std::nullopt;
  const auto origin = disk::Origins().Find(job.origin.key, job.origin.stamps);
  if (!origin) return std::nullopt;
  off_t size = 0;
  const int in = disk::OpenOrigin(dir, job.Folder(), *origin, size);
  if (in < 0) {
    disk::Origins().Drop(job.origin.key);
    return std::nullopt;
  }
  // Its size is counted against the disk's reserve before it is written.
  const bool ok = disk::MakeNewFileAt(
      dir, job.Name(), [&](int fd) { return disk::CopyBytes(in, fd, size); }, job.path,
      static_cast<std::uint64_t>(size));
  if (!ok) job.error = errno;
  ::close(in);
  return ok;
}

// The new file, under its name only once it is whole (another file of that
// name is never replaced).
// A failure here (also running out of memory) fails the copy, never the
// thread.
bool Write(int dir, const Job& job) {
  if (dir < 0) {
    job.error = errno;
    return false;
  }
  try {
    if (const auto made = WriteFromOrigin(dir, job)) return *made;
    bool asSeen = !job.fetch;
    const std::shared_ptr<const std::string> bytes = job.fetch ? job.fetch(asSeen) : job.bytes;
    if (!bytes) {
      job.error = -1;  // the source went or changed since it was found (kVanishedSource)
      return false;
    }
    struct stat written {};
    // The first copy of an origin serves the later ones.
    const bool origin = job.origin.key && asSeen && !disk::Origins().Has(job.origin.key, job.origin.stamps);
    if (disk::MakeNewFileAt(
            dir, job.Name(),
            [&](int fd) {
              if (!disk::WriteAll(fd, *bytes, job.path)) return false;
              if (origin && ::fstat(fd, &written) != 0) written.st_ino = 0;
              return true;
            },
            job.path)) {
      // Its stamps once it has its name (naming it changes its ctime), and
      // only while it is still the file written.
      struct stat named;
      if (origin && written.st_ino && ::fstatat(dir, job.Name(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
          named.st_dev == written.st_dev && named.st_ino == written.st_ino)
        disk::Origins().Note(job.origin.key, job.origin.stamps, job.Folder(), job.Name(), named);
      return true;
    }
    job.error = errno;
  } catch (const std::bad_alloc&) {
    job.error = ENOMEM;
  }
  return false;
}

bool IsCopy(const Job& job) { return !job.step && !job.path.empty(); }

// Writes the copies of a batch whose folder falls to part (of parts), and
// tells which failed.
void WritePart(const std::deque<Job>& batch, std::size_t part, std::size_t parts, FolderHandles& handles,
               std::vector<const Job*>& failed) {
  thread_local std::uint64_t epoch = 0;
  if (const std::uint64_t now = disk::FolderHandlesEpoch(); now != epoch) {
    handles.Clear();
    epoch = now;
  }
  for (const Job& job : batch)
    if (IsCopy(job) && job.folderSlot % parts == part && !Write(FolderHandle(handles, job.Folder()), job))
      failed.push_back(&job);
}

// Threads that write a share of each big batch beside the writer: most of a
// copy's cost is the file system's, and copies to different folders do not
// wait for each other there. Shares go by folder.
class Crew {
 public:
  Crew() {
    const unsigned cores = std::thread::hardware_concurrency();
    const std::size_t helpers = cores >= 6 ? 2 : cores >= 4 ? 1 : 0;
    for (std::size_t i = 0; i < helpers; ++i) members_.emplace_back(std::make_unique<Member>());
  }
  ~Crew() { Stop(); }

  // Writes the copies of batch, spread over the crew and this thread.
  void Write(const std::deque<Job>& batch, FolderHandles& handles, std::vector<const Job*>& failed) {
    std::size_t copies = 0;
    for (const Job& job : batch) copies += IsCopy(job);
    if (members_.empty() || copies < kSpreadFrom) {
      WritePart(batch, 0, 1, handles, failed);
      return;
    }
    Start();
    const std::size_t parts = members_.size() + 1;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      batch_ = &batch;
      left_ = members_.size();
      ++round_;
    }
    wake_.notify_all();
    WritePart(batch, 0, parts, handles, failed);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return left_ == 0; });
    for (auto& member : members_) {
      failed.insert(failed.end(), member->failed.begin(), member->failed.end());
      member->failed.clear();
    }
    batch_ = nullptr;
  }

  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (auto& member : members_)
      if (member->thread.joinable()) member->thread.join();
    stop_ = false;
  }

 private:
  static constexpr std::size_t kSpreadFrom = 16;
  struct Member {
    std::thread thread;
    FolderHandles handles{kWriterHandles};
    std::vector<const Job*> failed;
  };

  // The threads start with the first big batch and end with the writer.
  void Start() {
    for (std::size_t i = 0; i < members_.size(); ++i) {
      if (members_[i]->thread.joinable()) continue;
      members_[i]->thread = std::thread([this, i] {
        ::pthread_setname_np(::pthread_self(), "tovalin-write");
        Serve(i);
      });
    }
  }

  void Serve(std::size_t index) {
    Member& me = *members_[index];
    std::unique_lock<std::mutex> lock(mutex_);
    // A round begun before this thread ran is its own too.
    std::uint64_t seen = round_ - (batch_ ? 1 : 0);
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || round_ != seen; });
      if (round_ == seen) return;  // stopping
      seen = round_;
      const std::deque<Job>& batch = *batch_;
      lock.unlock();
      WritePart(batch, index + 1, members_.size() + 1, me.handles, me.failed);
      lock.lock();
      if (--left_ == 0) done_.notify_one();
    }
  }

  std::vector<std::unique_ptr<Member>> members_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  const std::deque<Job>* batch_ = nullptr;
  std::uint64_t round_ = 0;
  std::size_t left_ = 0;
  bool stop_ = false;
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
    crew_.Stop();
    handles_.Clear();
    failedTickets_.clear();
    std::lock_guard<std::mutex> names(namesMutex_);
    lookHandles_.Clear();
    std::lock_guard<std::mutex> lock(mutex_);
    pendingFolders_.clear();
    pendingFiles_.clear();
    active_ = false;
  }

  NameState NameIn(std::string_view folder, std::string_view name) {
    // A name queued and not yet written is taken; asked first, so that a
    // copy written meanwhile is found on the disk below.
    std::string path;
    path.reserve(folder.size() + name.size());
    path.append(folder).append(name);
    if (slots_.Any(PendingSlots::PathSlot(path))) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (pendingFiles_.count(PathKey(path))) return NameState::File;
    }
    std::lock_guard<std::mutex> lock(namesMutex_);
    const int dir = FolderHandle(lookHandles_, folder);
    if (dir < 0) return NameState::NoFolder;
    // In a new site emptied for this run, a name the run never made is free.
    if (disk::NeverMadeSinceEmptied(folder, name)) return NameState::Free;
    struct stat st;
    if (::fstatat(dir, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      return errno == ENOENT ? NameState::Free : NameState::Other;
    return S_ISREG(st.st_mode) ? NameState::File : NameState::Other;
  }

  std::uint64_t Queue(Job job) {
    // A step without a path writes nothing and takes no name.
    if (!job.path.empty()) {
      // Noted here, on the thread that asks NameIn, before the name is free
      // of the queue again.
      disk::NoteMade(std::string_view(job.path).substr(job.path.rfind('/') + 1));
      job.folderSlot = PendingSlots::FolderSlot(job.Folder());
      job.pathSlot = PendingSlots::PathSlot(job.path);
      job.pathKey = PathKey(job.path);
      slots_.Add(job.folderSlot);
      slots_.Add(job.pathSlot);
    }
    std::unique_lock<std::mutex> lock(mutex_);
    auto full = [this] { return jobs_.size() >= kMaxQueued || queuedBytes_ >= kMaxQueuedBytes; };
    if (full()) {
      // Far ahead: the writer gets all there is, and the run waits for room.
      flush_ = true;
      wake_.notify_one();
      room_.wait(lock, [&] { return !full(); });
    }
    if (!job.path.empty()) {
      if (auto it = pendingFolders_.find(job.Folder()); it != pendingFolders_.end())
        ++it->second;
      else
        pendingFolders_.emplace(job.Folder(), 1);
      ++pendingFiles_[job.pathKey];
    }
    queuedBytes_ += job.Size();
    job.ticket = ++lastTicket_;
    const std::uint64_t ticket = job.ticket;
    jobs_.push_back(std::move(job));
    ++pending_;
    // Woken for a batch, not for every copy: waking a thread costs more than
    // a small copy.
    if (jobs_.size() == kBatch) wake_.notify_one();
    return ticket;
  }

  void WaitIfPendingIn(std::string_view path) {
    // A path in a folder with copies pending, or such a folder itself.
    const std::size_t slash = path.rfind('/');
    if (slash != std::string_view::npos && slots_.Any(PendingSlots::FolderSlot(path.substr(0, slash + 1))))
      WaitIfFolderPending(path.substr(0, slash + 1));
    if (!path.empty() && path.back() != '/' && slots_.Any(PendingSlots::FolderSlotWithSlash(path)))
      WaitIfFolderPending(std::string(path) + '/');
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
  // Which of job's tickets failed; copies before it are all done.
  void RunStep(const Job& job) {
    std::vector<std::uint64_t> failed;
    for (std::uint64_t t : job.tickets)
      if (failedTickets_.count(t)) failed.push_back(t);
    // A step that throws must not end the writer (nor the program): its
    // failure is kept for the run, which stops on it.
    try {
      job.step(failed);
    } catch (const std::exception& e) {
      NoteWorkerFailure(e.what());
    } catch (...) {
      NoteWorkerFailure("an unknown error");
    }
  }

  // For a folder whose slot is in use.
  void WaitIfFolderPending(std::string_view folder) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (pendingFolders_.count(folder)) Drain(lock);
  }

  // Waits until every queued copy is written. mutex_ held.
  void Drain(std::unique_lock<std::mutex>& lock) {
    flush_ = true;
    wake_.notify_one();
    drained_.wait(lock, [this] { return pending_ == 0; });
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
      // The copies first, then the steps in their order: a step needs only
      // the copies queued before it, and copies never wait for a step.
      std::vector<const Job*> lost;
      crew_.Write(batch, handles_, lost);
      std::sort(lost.begin(), lost.end(), [](const Job* a, const Job* b) { return a->ticket < b->ticket; });
      std::vector<Failed> failed;
      for (const Job* job : lost) {
        failed.push_back({job->source, job->path, job->error});
        failedTickets_.insert(job->ticket);
      }
      for (const Job& job : batch) {
        if (job.step) RunStep(job);
        if (job.path.empty()) continue;
        slots_.Remove(job.folderSlot);
        slots_.Remove(job.pathSlot);
      }
      lock.lock();
      for (auto& f : failed) failed_.push_back(std::move(f));
      for (const Job& job : batch) {
        if (job.path.empty()) continue;
        if (auto it = pendingFolders_.find(job.Folder()); it != pendingFolders_.end() && --it->second == 0)
          pendingFolders_.erase(it);
        if (auto it = pendingFiles_.find(job.pathKey); it != pendingFiles_.end() && --it->second == 0)
          pendingFiles_.erase(it);
      }
      pending_ -= batch.size();
      if (pending_ == 0) drained_.notify_all();
    }
  }

  std::atomic<bool> active_{false};
  PendingSlots slots_;
  // The queue and the writer's state.
  std::mutex mutex_;
  std::condition_variable wake_, room_, drained_;
  bool stop_ = false;
  bool flush_ = false;           // write what there is, however few
  std::size_t pending_ = 0;      // queued and not yet written
  std::size_t queuedBytes_ = 0;  // of the copies in jobs_
  std::thread thread_;
  std::deque<Job> jobs_;
  std::vector<Failed> failed_;
  std::uint64_t lastTicket_ = 0;
  std::unordered_set<std::uint64_t> failedTickets_;  // the writer's own
  // Exactly which folders and paths have copies pending (paths by PathKey),
  // for a slot that says some may.
  disk::PathMap<std::size_t> pendingFolders_;
  std::unordered_map<std::uint64_t, std::size_t> pendingFiles_;
  // Handles of the folders copies go to, for the run's lookups.
  std::mutex namesMutex_;
  FolderHandles lookHandles_{disk::LookupHandles()};  // the run's side only; namesMutex_ held
  FolderHandles handles_{kWriterHandles};             // the writer's own
  Crew crew_;
};

Writer& TheWriter() {
  static Writer writer;
  return writer;
}

}  // namespace

bool Active() { return TheWriter().Active(); }
NameState NameIn(std::string_view folder, std::string_view name) { return TheWriter().NameIn(folder, name); }
thread_local std::uint64_t lastTicket = 0;

namespace {
Job CopyJob(std::string_view source, std::string_view folder, std::string_view name) {
  Job job;
  job.source = std::string(source);
  job.path.reserve(folder.size() + name.size());
  job.path.append(folder).append(name);
  job.nameAt = folder.size();
  return job;
}
}  // namespace

void Queue(std::string_view source, std::string_view folder, std::string_view name,
           std::shared_ptr<const std::string> bytes, Origin origin) {
  Job job = CopyJob(source, folder, name);
  job.bytes = std::move(bytes);
  job.origin = origin;
  lastTicket = TheWriter().Queue(std::move(job));
}
void QueueFetched(std::string_view source, std::string_view folder, std::string_view name, std::size_t size,
                  Fetch fetch, Origin origin) {
  Job job = CopyJob(source, folder, name);
  job.fetch = std::move(fetch);
  job.holds = size;
  job.origin = origin;
  lastTicket = TheWriter().Queue(std::move(job));
}
std::uint64_t LastTicket() { return lastTicket; }
void QueueStep(std::string_view path, std::vector<std::uint64_t> tickets, std::size_t bytes,
               std::function<void(const std::vector<std::uint64_t>& failed)> step) {
  Job job;
  job.path = std::string(path);
  job.nameAt = path.empty() ? 0 : job.path.rfind('/') + 1;
  job.step = std::move(step);
  job.tickets = std::move(tickets);
  job.holds = bytes;
  TheWriter().Queue(std::move(job));
}
void WaitIfPendingIn(std::string_view path) { TheWriter().WaitIfPendingIn(path); }
void WaitIfPendingAt(std::string_view path) { TheWriter().WaitIfPendingAt(path); }
void Begin() { TheWriter().Begin(); }
void Finish() { TheWriter().Finish(); }
std::vector<Failed> TakeFailed() { return TheWriter().TakeFailed(); }

namespace {
std::mutex gWorkerMutex;
std::string gWorkerFailure;
}  // namespace

void NoteWorkerFailure(const std::string& what) {
  std::lock_guard<std::mutex> lock(gWorkerMutex);
  if (gWorkerFailure.empty()) gWorkerFailure = what.empty() ? "an unknown error" : what;
}

std::string TakeWorkerFailure() {
  std::lock_guard<std::mutex> lock(gWorkerMutex);
  return std::exchange(gWorkerFailure, std::string());
}

}  // namespace tovalin::copy_queue
