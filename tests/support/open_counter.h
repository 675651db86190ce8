// How often each path was opened to be read, counted through the disk
// layer's read seam (which lets every open go on).
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "core/disk/disk_entries.h"

namespace tovalin::test {

class OpenCounter {
 public:
  OpenCounter() {
    disk::SetReadFault([this](std::string_view path) {
      std::lock_guard<std::mutex> lock(mutex_);
      ++opens_[std::string(path)];
      return false;
    });
  }
  ~OpenCounter() { disk::SetReadFault({}); }
  OpenCounter(const OpenCounter&) = delete;
  OpenCounter& operator=(const OpenCounter&) = delete;

  int Of(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = opens_.find(path);
    return it == opens_.end() ? 0 : it->second;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, int> opens_;
};

}  // namespace tovalin::test
