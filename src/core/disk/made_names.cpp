/*
 * Keeps a fixed set of bits for the names this process made since a folder was emptied for a run.
 * NoteMade sets three bits per name, whatever its folder, and NeverMadeSinceEmptied calls a name
 * free only beneath the trusted folder and only when one of its bits is clear. TrustEmptied,
 * ForgetEmptied and TrustsEmptied pass the trust through a RunTrust.
 */
#include "core/disk/made_names.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

#include "core/disk/run_trust.h"

namespace tovalin::disk {

namespace {

// 2^23 bits (1 MiB), three per name: at a million names about one in thirty
// answers "ask the disk" wrongly; never "free" for a name made.
constexpr std::size_t kBits = std::size_t{1} << 23;
constexpr int kProbes = 3;

std::array<std::atomic<std::uint64_t>, kBits / 64> gBits;
RunTrust gEmptied;

template <typename Visit>
void ForEachBit(std::string_view name, Visit visit) {
  const std::uint64_t h = std::hash<std::string_view>{}(name);
  // The step is odd and kBits is a power of two, so h, h+step and h+2·step land on three different
  // bits.
  const std::uint64_t step = (h >> 29) | 1;
  for (int i = 0; i < kProbes; ++i) visit((h + step * static_cast<std::uint64_t>(i)) % kBits);
}

}  // namespace

void NoteMade(std::string_view name) {
  ForEachBit(name, [](std::uint64_t bit) {
    gBits[bit / 64].fetch_or(std::uint64_t{1} << (bit % 64), std::memory_order_relaxed);
  });
}

void TrustEmptied(std::string_view folder) {
  gEmptied.Begin(folder, [] {
    for (auto& word : gBits) word.store(0, std::memory_order_relaxed);
  });
}

void ForgetEmptied() { gEmptied.End(); }

bool TrustsEmptied(std::string_view path) { return gEmptied.Covers(path); }

// Only a single plain name beneath the trusted folder gets an answer; anything else falls back to
// the disk.
bool NeverMadeSinceEmptied(std::string_view folder, std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
      !gEmptied.Covers(folder))
    return false;
  bool absent = false;
  ForEachBit(name, [&](std::uint64_t bit) {
    // One clear bit proves the name was never noted; all three set may be other names' bits.
    if (!(gBits[bit / 64].load(std::memory_order_relaxed) & (std::uint64_t{1} << (bit % 64)))) absent = true;
  });
  return absent;
}

}  // namespace tovalin::disk
