#include "core/disk/made_names.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <string>

namespace tovalin::disk {

namespace {

// 2^23 bits (1 MiB), three per name: at a million names about one in thirty
// answers "ask the disk" wrongly; never "free" for a name made.
constexpr std::size_t kBits = std::size_t{1} << 23;
constexpr int kProbes = 3;

std::array<std::atomic<std::uint64_t>, kBits / 64> gBits;
std::atomic<bool> gTrusted{false};
std::shared_mutex gRootMutex;
std::string gRoot;  // ends in '/'
int gHolders = 0;   // runs between TrustEmptied and ForgetEmptied

template <typename Visit>
void ForEachBit(std::string_view name, Visit visit) {
  const std::uint64_t h = std::hash<std::string_view>{}(name);
  const std::uint64_t step = (h >> 29) | 1;
  for (int i = 0; i < kProbes; ++i) visit((h + step * static_cast<std::uint64_t>(i)) % kBits);
}

// Only a plain path below the root: "." or ".." could lead out of it.
bool PlainBelow(std::string_view rest) {
  std::size_t start = 0;
  while (start < rest.size()) {
    const std::size_t slash = rest.find('/', start);
    const std::string_view part = rest.substr(start, slash == std::string_view::npos ? rest.npos : slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

}  // namespace

void NoteMade(std::string_view name) {
  ForEachBit(name, [](std::uint64_t bit) {
    gBits[bit / 64].fetch_or(std::uint64_t{1} << (bit % 64), std::memory_order_relaxed);
  });
}

void TrustEmptied(std::string_view folder) {
  std::unique_lock<std::shared_mutex> lock(gRootMutex);
  gTrusted.store(false);
  // Two runs at once would forget each other's names: neither trusts them.
  if (gHolders++ > 0) return;
  for (auto& word : gBits) word.store(0, std::memory_order_relaxed);
  gRoot.assign(folder);
  while (!gRoot.empty() && gRoot.back() == '/') gRoot.pop_back();
  gRoot.push_back('/');
  gTrusted.store(gRoot.size() > 1);
}

void ForgetEmptied() {
  std::unique_lock<std::shared_mutex> lock(gRootMutex);
  if (gHolders > 0) --gHolders;
  gTrusted.store(false);
  gRoot.clear();
}

bool NeverMadeSinceEmptied(std::string_view folder, std::string_view name) {
  if (!gTrusted.load(std::memory_order_relaxed) || name.empty() || name == "." || name == ".." ||
      name.find('/') != std::string_view::npos)
    return false;
  {
    std::shared_lock<std::shared_mutex> lock(gRootMutex);
    if (!gTrusted.load(std::memory_order_relaxed) || !folder.starts_with(gRoot) ||
        !PlainBelow(folder.substr(gRoot.size())))
      return false;
  }
  bool absent = false;
  ForEachBit(name, [&](std::uint64_t bit) {
    if (!(gBits[bit / 64].load(std::memory_order_relaxed) & (std::uint64_t{1} << (bit % 64)))) absent = true;
  });
  return absent;
}

}  // namespace tovalin::disk
