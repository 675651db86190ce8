// The room a run leaves free on the disk of its new site, and the seam
// through which tests tell it how much room there is.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tovalin::disk {

struct DiskSpace {
  std::uint64_t size = 0;  // bytes of the file system
  std::uint64_t free = 0;  // bytes this process may still write there
};
// Asked for the folder whose disk is kept; nullopt when it cannot tell.
using DiskSpaceQuery = std::function<std::optional<DiskSpace>(const std::string& folder)>;
// For tests: the answer in place of the system's (an empty function: the system's).
void SetDiskSpaceQuery(DiskSpaceQuery query);

// Whether bytes more may be written at path: true unless path lies below
// the folder a KeepDiskReserve keeps and the write would eat into its
// reserve. The first refusal stops the run (TakeReserveStop); from then on
// every write there is refused. errno is kReserveReached when it says no.
bool RoomFor(std::string_view path, std::uint64_t bytes);

// Why the reserve stopped the run, once; empty otherwise.
std::string TakeReserveStop();

}  // namespace tovalin::disk
