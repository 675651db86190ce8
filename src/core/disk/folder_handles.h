// Open handles of folders, each kept under a key that names its folder, at
// most max of them (one is closed when one more would not fit): a folder
// looked in or written to again costs no open and close of its own. Each
// thread keeps its own set.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "core/disk/path_map.h"

namespace tovalin::disk {

class FolderHandles {
 public:
  explicit FolderHandles(std::size_t max) : max_(max) {}
  ~FolderHandles() { Clear(); }
  FolderHandles(const FolderHandles&) = delete;
  FolderHandles& operator=(const FolderHandles&) = delete;

  // The handle kept under key, or else the one open() gives, kept from then
  // on; with fresh, open() is asked even when a handle is kept, and its
  // handle replaces the kept one. -1 (errno from open) when open() fails;
  // a kept handle then stays.
  template <typename Open>
  int Get(std::string_view key, Open&& open, bool fresh = false) {
    const auto it = handles_.find(key);
    if (it != handles_.end() && !fresh) return it->second;
    const int fd = open();
    if (fd < 0) return -1;
    if (it != handles_.end()) {
      ::close(it->second);
      it->second = fd;
      return fd;
    }
    // One goes, not all: a site with more folders than max would otherwise
    // reopen nearly every folder it looks in.
    if (handles_.size() >= max_) {
      const auto victim = handles_.begin();
      ::close(victim->second);
      handles_.erase(victim);
    }
    handles_.emplace(std::string(key), fd);
    return fd;
  }

  void Clear() {
    for (auto& [key, fd] : handles_) ::close(fd);
    handles_.clear();
  }

 private:
  std::size_t max_;
  PathMap<int> handles_;
};

}  // namespace tovalin::disk
