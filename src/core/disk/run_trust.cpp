/*
 * Holds the one folder a run trusts and a process-wide switch for the run's shortcuts. Begin and
 * End change the root under the exclusive lock. Covers checks the flag once without the lock as a
 * quick refusal, then again under the shared lock, so it answers only against a root that Begin
 * has finished setting.
 */
#include "core/disk/run_trust.h"

#include <mutex>

#include "core/disk/file_services.h"
#include "core/disk/path_parts.h"

namespace tovalin::disk {

namespace {
std::atomic<bool> gShortcuts{true};
}  // namespace

bool ShortcutsOn() { return gShortcuts.load(std::memory_order_relaxed); }

}  // namespace tovalin::disk

namespace tovalin {

void SetRunShortcuts(bool on) { disk::gShortcuts.store(on); }

}  // namespace tovalin

namespace tovalin::disk {

void RunTrust::Begin(std::string_view folder, const std::function<void()>& fresh) {
  std::unique_lock<std::shared_mutex> lock(mutex_);
  on_.store(false);
  if (fresh) fresh();
  root_.assign(folder);
  while (!root_.empty() && root_.back() == '/') root_.pop_back();
  // "/srv/site//" becomes "/srv/site/". An empty folder or one of only slashes becomes "/", whose
  // size of 1 leaves the trust off.
  root_.push_back('/');
  on_.store(root_.size() > 1 && IsNormalPath(root_));
}

void RunTrust::End() {
  std::unique_lock<std::shared_mutex> lock(mutex_);
  on_.store(false);
  root_.clear();
}

bool RunTrust::Covers(std::string_view path) const {
  // The check without the lock is only a quick no. The check under the lock decides.
  if (!on_.load(std::memory_order_relaxed) || !ShortcutsOn()) return false;
  std::shared_lock<std::shared_mutex> lock(mutex_);
  return on_.load(std::memory_order_relaxed) && path.starts_with(root_) && IsNormalPath(path);
}

}  // namespace tovalin::disk
