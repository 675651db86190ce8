#include "core/disk/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

#include "core/disk/disk_entries.h"

namespace tovalin {

namespace {

std::mutex gHeldMutex;
std::set<std::string> gHeld;

}  // namespace

namespace {

// Why the lock file at path cannot be opened (error is open's errno): what
// stands there in its place, or the system's cause.
std::string WhyNoLockFile(const std::string& path, int error) {
  struct stat st;
  if (::fstatat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(st.st_mode)) return std::string("its lock file ") + kRunLockName + " is a symbolic link";
    if (S_ISDIR(st.st_mode)) return std::string("its lock file ") + kRunLockName + " is a folder";
    if (!S_ISREG(st.st_mode))
      return std::string("its lock file ") + kRunLockName + " is not a plain file (a pipe, a socket or a device)";
  }
  return std::string("its lock file ") + kRunLockName + " cannot be made or opened (" + std::strerror(error) + ")";
}

}  // namespace

std::unique_ptr<ProjectRunLock> ProjectRunLock::Take(const std::string& store, Result& result, bool& interrupted,
                                                     std::string* why) {
  interrupted = false;
  result = Result::Failed;
  const std::string path = store + kRunLockName;
  const auto fail = [&](std::string reason) -> std::unique_ptr<ProjectRunLock> {
    if (why) *why = std::move(reason);
    return nullptr;
  };
  for (int attempt = 0; attempt < 8; ++attempt) {
    const int fd = disk::Open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return fail(WhyNoLockFile(path, errno));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      ::close(fd);
      if (error == EWOULDBLOCK) result = Result::Busy;
      return fail(std::string("its lock file ") + kRunLockName + " cannot be locked (" + std::strerror(error) + ")");
    }
    // The file may have been removed by the run that held it just before:
    // the lock counts only on the file that is there now.
    struct stat held, now;
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
      ::close(fd);
      return fail(WhyNoLockFile(path, EINVAL));
    }
    if (disk::KindOf(path, now) != disk::Kind::File || now.st_ino != held.st_ino || now.st_dev != held.st_dev) {
      ::close(fd);
      continue;
    }
    // Another name for the same file (a hard link made meanwhile) would be
    // written through: a file of its own is made instead.
    if (held.st_nlink > 1) {
      ::close(fd);
      if (!disk::Unlink(path))
        return fail(std::string("its lock file ") + kRunLockName + " has another name and cannot be removed (" +
                    std::strerror(errno) + ")");
      continue;
    }
    // A file with something in it was left by a run that is gone.
    interrupted = held.st_size > 0;
    const std::string mark = "running " + std::to_string(::getpid()) + "\r\n";
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, mark.data(), mark.size(), 0) != static_cast<ssize_t>(mark.size())) {
      const int error = errno;
      ::close(fd);
      return fail(std::string("its lock file ") + kRunLockName + " cannot be written (" + std::strerror(error) + ")");
    }
    // The folder is kept open so that the mark goes from this folder, even
    // once the run's confinement has ended.
    const int folder = disk::Open(store, O_PATH | O_DIRECTORY | O_NOFOLLOW);
    if (folder < 0) {
      const int error = errno;
      ::close(fd);
      return fail(std::string("the folder cannot be opened (") + std::strerror(error) + ")");
    }
    {
      std::lock_guard<std::mutex> lock(gHeldMutex);
      gHeld.insert(store);
    }
    result = Result::Taken;
    if (why) why->clear();
    return std::unique_ptr<ProjectRunLock>(new ProjectRunLock(path, fd, folder, held.st_ino));
  }
  return fail(std::string("its lock file ") + kRunLockName + " kept changing while the run took it");
}

ProjectRunLock::~ProjectRunLock() {
  // Under the lock, so no other run holds this file; only the file that is
  // the lock goes.
  struct stat st;
  if (::fstatat(folder_, kRunLockName, &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_ino == ino_)
    ::unlinkat(folder_, kRunLockName, 0);
  ::close(folder_);
  ::close(fd_);
  std::lock_guard<std::mutex> lock(gHeldMutex);
  gHeld.erase(path_.substr(0, path_.size() - std::string(kRunLockName).size()));
}

bool ProjectRunLock::HeldFor(const std::string& store) {
  std::lock_guard<std::mutex> lock(gHeldMutex);
  return gHeld.count(store) != 0;
}

std::size_t RemoveLeftOverTemporaries(const std::string& folder) {
  std::size_t removed = 0;
  const std::string base = folder.empty() || folder.back() != '/' ? folder + '/' : folder;
  const auto entries = disk::ListEntries(base);
  if (!entries) return 0;
  for (const auto& entry : *entries)
    if (entry.kind == disk::Kind::File && disk::IsLeftOverTemporary(entry.name) && disk::Unlink(base + entry.name))
      ++removed;
  return removed;
}

}  // namespace tovalin
