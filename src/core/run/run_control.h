// What the run reads from the run page while it goes on: Pause, Resume and
// Cancel, the two run switches and the filter list. The run calls these from
// its own thread; the window (or a test, or the headless driver) sets them from
// another. Thread-safe.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "core/project/list_files.h"

namespace tovalin {

class RunControls {
 public:
  // The run's yield point, before each file, folder and link search: waits
  // while paused (no busy loop) and tells whether the run is cancelled.
  bool CheckCancel();

  void Pause();
  void Resume();
  void Cancel();
  bool IsPaused() const;
  bool IsCancelled() const { return cancelled_; }

  // Options > Include Subdirectories and Use File Extension Filters of the run
  // page; both on when a run page opens.
  std::atomic<bool> IncludeSubdirectories{true};
  std::atomic<bool> UseFileExtensionFilters{true};

  // Set by the run when it was refused (unsafe or missing folders, another
  // run of the project going on): nothing was done or written.
  void MarkRefused() { refused_ = true; }
  bool WasRefused() const { return refused_; }

  // The filter window's list, read afresh for each file.
  std::vector<std::string> Filters() const;
  void SetFilters(std::vector<std::string> filters);

 private:
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool paused_ = false;
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> refused_{false};
  std::vector<std::string> filters_ = DefaultFilters();
};

}  // namespace tovalin
