// Maps keyed by a path (or any text) that are looked up by string_view, so a
// lookup builds no key string.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tovalin::disk {

struct PathHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

template <typename Value>
using PathMap = std::unordered_map<std::string, Value, PathHash, std::equal_to<>>;

// Texts held once each and known by a number: a site has few folders and
// many files in each.
class TextTable {
 public:
  std::uint32_t Id(std::string_view text) {
    if (auto it = ids_.find(text); it != ids_.end()) return it->second;
    const auto id = static_cast<std::uint32_t>(texts_.size());
    texts_.emplace_back(text);
    ids_.emplace(texts_.back(), id);
    return id;
  }
  const std::string& operator[](std::uint32_t id) const { return texts_[id]; }
  void Clear() {
    texts_.clear();
    ids_.clear();
  }

 private:
  std::vector<std::string> texts_;
  PathMap<std::uint32_t> ids_;
};

}  // namespace tovalin::disk
