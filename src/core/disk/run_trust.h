// A folder that one run alone works in while it goes on, so that what the
// run learnt of it can be taken again without asking the disk.
#pragma once

#include <atomic>
#include <functional>
#include <shared_mutex>
#include <string>
#include <string_view>

namespace tovalin::disk {

// Whether the run's shortcuts are on (see SetRunShortcuts): every one of
// them asks, so that with them off each step takes the plain way.
bool ShortcutsOn();

class RunTrust {
 public:
  // The run trusts folder (its path as the run names it) from now on; fresh,
  // called under the trust's lock, drops what was learnt before it. One run
  // at a time (ProcessRun).
  void Begin(std::string_view folder, const std::function<void()>& fresh = {});
  void End();

  // path lies beneath the trusted folder, with no "." or ".." that could
  // lead out of it; never while the shortcuts are off.
  bool Covers(std::string_view path) const;

 private:
  std::atomic<bool> on_{false};
  mutable std::shared_mutex mutex_;
  std::string root_;  // ends in '/'
};

}  // namespace tovalin::disk
