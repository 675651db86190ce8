/*
 * Pause and Cancel set flags under the mutex; Resume and Cancel notify after unlocking, so a run
 * blocked in CheckCancel wakes and checks again. Filters are copied out under the same lock.
 */
#include "core/run/run_control.h"

namespace tovalin {

bool RunControls::CheckCancel() {
  std::unique_lock<std::mutex> lock(mutex_);
  // Cancel also ends the wait, so a paused run can be cancelled without a Resume.
  wake_.wait(lock, [this] { return !paused_ || cancelled_; });
  return cancelled_;
}

void RunControls::Pause() {
  std::lock_guard<std::mutex> lock(mutex_);
  paused_ = true;
}

void RunControls::Resume() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    paused_ = false;
  }
  wake_.notify_all();
}

void RunControls::Cancel() {
  {
    // Set under the lock, though atomic, so a waiter between its check and its sleep cannot miss
    // the notify.
    std::lock_guard<std::mutex> lock(mutex_);
    cancelled_ = true;
  }
  wake_.notify_all();
}

bool RunControls::IsPaused() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return paused_;
}

std::vector<std::string> RunControls::Filters() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return filters_;
}

void RunControls::SetFilters(std::vector<std::string> filters) {
  std::lock_guard<std::mutex> lock(mutex_);
  filters_ = std::move(filters);
}

}  // namespace tovalin
