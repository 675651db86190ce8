// The bytes of files the run copied lately, kept to be copied again.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "core/disk/lookup.h"

namespace tovalin::disk {

// The bytes of files copied before. A run copies each linked page once for
// every page that links to it; kept bytes are queued without opening the
// source again. Only files that have been still for a moment are kept (see
// IsStable), so a change to one gives it other stamps and it is read afresh.
class KeptBytes {
 public:
  using Bytes = std::shared_ptr<const std::string>;
  Bytes Get(const std::string& path, const struct stat& st) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = files_.find(path);
    if (it == files_.end() || !SameStamps(it->second.st, st)) return nullptr;
    return it->second.bytes;
  }
  void Keep(const std::string& path, const struct stat& st, const Bytes& bytes) {
    if (bytes->size() > kMaxFile || !IsStable(st)) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto it = files_.find(path); it != files_.end()) {
      total_ -= it->second.bytes->size();
      files_.erase(it);
    }
    // The oldest go first; a name in the queue whose entry went is skipped.
    while (total_ + bytes->size() > kMaxTotal && !order_.empty()) {
      auto it = files_.find(order_.front());
      if (it != files_.end()) {
        total_ -= it->second.bytes->size();
        files_.erase(it);
      }
      order_.pop_front();
    }
    files_[path] = {st, bytes};
    order_.push_back(path);
    total_ += bytes->size();
  }

  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    files_.clear();
    order_.clear();
    total_ = 0;
  }

  static constexpr std::size_t kMaxFile = 256 * 1024;

 private:
  // A run's links reach pages all over a site; a smaller cap saves memory
  // but reads pages again, which shows at 20,000 pages.
  static constexpr std::size_t kMaxTotal = 24 * 1024 * 1024;
  struct Kept {
    struct stat st;
    Bytes bytes;
  };
  std::mutex mutex_;
  std::unordered_map<std::string, Kept> files_;
  std::deque<std::string> order_;
  std::size_t total_ = 0;
};

KeptBytes& Kept();

// The bytes of the regular file at found (not through a symbolic link) when
// it is small enough to keep, with what fstat said of it; nullptr otherwise.
KeptBytes::Bytes ReadToKeep(const std::string& found, struct stat& st);

}  // namespace tovalin::disk
