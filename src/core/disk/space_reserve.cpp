#include "core/disk/space_reserve.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>

#include "core/base/error_report.h"
#include "core/disk/file_services.h"

namespace tovalin {

namespace {

using Clock = std::chrono::steady_clock;

// What each file costs beside its bytes: a block and its entry, at least.
constexpr std::uint64_t kPerWrite = 4096;
// Other programs write too: what the disk says is asked again this often.
constexpr auto kAskAgain = std::chrono::milliseconds(200);

std::mutex gMutex;
std::atomic<bool> gActive{false};
std::string gRoot;  // ends in '/'
// The same, read without the lock: a write elsewhere never takes it.
std::atomic<std::shared_ptr<const std::string>> gKept;
std::uint64_t gReserve = 0;
// Bytes that may still be written before the disk is asked again; a lower
// bound, as every write takes at least its bytes.
std::int64_t gBudget = 0;
Clock::time_point gAsked;
bool gStopped = false;
std::string gStopReason;
disk::DiskSpaceQuery gQuery;

std::optional<disk::DiskSpace> AskDisk(const std::string& folder) {
  if (gQuery) return gQuery(folder);
  struct statvfs fs;
  if (::statvfs(folder.c_str(), &fs) != 0) return std::nullopt;
  return disk::DiskSpace{static_cast<std::uint64_t>(fs.f_blocks) * fs.f_frsize,
                         static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize};
}

std::string Amount(std::uint64_t bytes) {
  char text[32];
  if (bytes >= (std::uint64_t{1} << 30))
    std::snprintf(text, sizeof text, "%.1f GiB", static_cast<double>(bytes) / (1 << 30));
  else
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1 << 20));
  return text;
}

}  // namespace

std::uint64_t DiskReserveFor(std::uint64_t size) { return std::min<std::uint64_t>(kMaxDiskReserve, size / 20); }

KeepDiskReserve::KeepDiskReserve(const std::string& folder) {
  std::lock_guard<std::mutex> lock(gMutex);
  gRoot = AddSlash(folder);
  const auto space = AskDisk(gRoot);
  gReserve = space ? DiskReserveFor(space->size) : 0;
  gBudget = space ? static_cast<std::int64_t>(space->free) - static_cast<std::int64_t>(gReserve) : INT64_MAX;
  gAsked = Clock::now();
  gStopped = false;
  gStopReason.clear();
  gKept.store(std::make_shared<const std::string>(gRoot));
  gActive = true;
}

KeepDiskReserve::~KeepDiskReserve() {
  std::lock_guard<std::mutex> lock(gMutex);
  gActive = false;
  gKept.store(nullptr);
  gStopReason.clear();
}

namespace disk {

void SetDiskSpaceQuery(DiskSpaceQuery query) {
  std::lock_guard<std::mutex> lock(gMutex);
  gQuery = std::move(query);
}

bool RoomFor(std::string_view path, std::uint64_t bytes) {
  if (!gActive.load(std::memory_order_acquire)) return true;
  if (const auto kept = gKept.load(); !kept || !path.starts_with(*kept)) return true;
  std::unique_lock<std::mutex> lock(gMutex);
  const auto need = static_cast<std::int64_t>(bytes + kPerWrite);
  for (bool waited = false; !gStopped;) {
    // Kept no longer, or kept for another run, while this one waited.
    if (!gActive || !path.starts_with(gRoot)) return true;
    const Clock::time_point now = Clock::now();
    if (gBudget < need || now - gAsked >= kAskAgain || waited) {
      gAsked = now;
      if (const auto space = AskDisk(gRoot))
        gBudget = static_cast<std::int64_t>(space->free) - static_cast<std::int64_t>(gReserve);
    }
    if (gBudget >= need) {
      gBudget -= need;
      return true;
    }
    // The last new site, set aside, may still be going: the room it frees
    // counts before the run stops. Waited for without the lock, so that
    // other writes go on meanwhile.
    if (!waited) {
      lock.unlock();
      WaitForRemovalsAside();
      lock.lock();
      waited = true;
      continue;
    }
    gStopped = true;
    gStopReason = "the disk of the new site " + gRoot + " is down to the room the run leaves free for the other " +
                  "programs of this computer: " + Amount(gReserve) + " (5 % of the disk, at most 1 GiB)";
  }
  errno = kReserveReached;
  return false;
}

std::string TakeReserveStop() {
  std::lock_guard<std::mutex> lock(gMutex);
  return std::exchange(gStopReason, std::string());
}

}  // namespace disk

}  // namespace tovalin
