// One run per project at a time, and a mark of a run that did not end.
//
// A run holds an flock on <store>/.tovalin.lock for as long as it goes on;
// the kernel lets it go when the process ends, however it ends. The file
// itself is the mark: it is removed when a run ends, so a run that finds it
// there (and gets the lock) knows that the last run was cut short.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

namespace tovalin {

class ProjectRunLock {
 public:
  enum class Result { Taken, Busy, Failed };
  // Takes the lock of the project whose store folder is store (ending in
  // '/'). interrupted: the last run left its mark. why: when it was not
  // taken, what was in the way ("its lock file ... is a folder").
  static std::unique_ptr<ProjectRunLock> Take(const std::string& store, Result& result, bool& interrupted,
                                              std::string* why = nullptr);
  // The run ended: the mark goes, then the lock.
  ~ProjectRunLock();
  ProjectRunLock(const ProjectRunLock&) = delete;
  ProjectRunLock& operator=(const ProjectRunLock&) = delete;

  // Whether this process holds the lock of the project with this store.
  static bool HeldFor(const std::string& store);

 private:
  ProjectRunLock(std::string path, int fd, int folder, ino_t ino)
      : path_(std::move(path)), fd_(fd), folder_(folder), ino_(ino) {}
  std::string path_;
  int fd_;
  int folder_;
  ino_t ino_;
};

inline constexpr const char* kRunLockName = ".tovalin.lock";

// Removes the program's own hidden temporaries in folder (not below it)
// whose maker is gone (a run or a save cut short leaves them); the number
// removed. Another process's, and files that only look alike, stay.
std::size_t RemoveLeftOverTemporaries(const std::string& folder);

}  // namespace tovalin
