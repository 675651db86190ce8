// Maps keyed by a path (or any text) that are looked up by string_view, so a
// lookup builds no key string.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tovalin::disk {

struct PathHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

template <typename Value>
using PathMap = std::unordered_map<std::string, Value, PathHash, std::equal_to<>>;

}  // namespace tovalin::disk
