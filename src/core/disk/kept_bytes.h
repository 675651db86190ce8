// The bytes of files the run copied lately, kept to be copied again.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <deque>
#include <functional>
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
  // What make gives for the kept bytes of path, made once while they are
  // kept (key names what make does); make's answer when they are not kept.
  Bytes Made(const std::string& path, const Bytes& bytes, const std::string& key, const std::function<Bytes()>& make) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = files_.find(path);
      if (it != files_.end() && it->second.bytes == bytes && it->second.madeKey == key && it->second.made)
        return it->second.made;
    }
    Bytes made = make();
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = files_.find(path);
    if (made && it != files_.end() && it->second.bytes == bytes) {
      total_ -= it->second.Size();
      it->second.made = made;
      it->second.madeKey = key;
      total_ += it->second.Size();
    }
    return made;
  }
  void Keep(const std::string& path, const struct stat& st, const Bytes& bytes) {
    if (bytes->size() > kMaxFile || !IsStable(st)) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto it = files_.find(path); it != files_.end()) {
      total_ -= it->second.Size();
      files_.erase(it);
    }
    // The oldest go first; a name in the queue whose entry went is skipped.
    while (total_ + bytes->size() > kMaxTotal && !order_.empty()) {
      auto it = files_.find(order_.front());
      if (it != files_.end()) {
        total_ -= it->second.Size();
        files_.erase(it);
      }
      order_.pop_front();
    }
    files_[path] = {st, bytes, {}, {}};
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
    Bytes made;  // see Made
    std::string madeKey;
    // Bytes the transform left as they were are held once.
    std::size_t Size() const { return bytes->size() + (made && made != bytes ? made->size() : 0); }
  };
  std::mutex mutex_;
  std::unordered_map<std::string, Kept> files_;
  std::deque<std::string> order_;
  std::size_t total_ = 0;
};

KeptBytes& Kept();

// What transforms made of sources too big to keep, by the sources' stamps: a
// few big pages linked from everywhere are copied thousands of times.
class MadeOfBig {
 public:
  KeptBytes::Bytes Get(const std::string& path, const struct stat& st, const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = made_.find(path);
    if (it == made_.end() || it->second.key != key || !SameStamps(it->second.st, st)) return nullptr;
    return it->second.bytes;
  }
  void Keep(const std::string& path, const struct stat& st, const std::string& key, KeptBytes::Bytes bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto it = made_.find(path); it != made_.end()) {
      total_ -= it->second.bytes->size();
      made_.erase(it);
    }
    if (total_ + bytes->size() > kMaxTotal) return;
    total_ += bytes->size();
    made_[path] = {st, key, std::move(bytes)};
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    made_.clear();
    total_ = 0;
  }

 private:
  static constexpr std::size_t kMaxTotal = 64 * 1024 * 1024;
  struct Made {
    struct stat st;
    std::string key;
    KeptBytes::Bytes bytes;
  };
  std::mutex mutex_;
  std::unordered_map<std::string, Made> made_;
  std::size_t total_ = 0;
};

MadeOfBig& BigMade();

// The bytes of the regular file at found (not through a symbolic link) when
// it is small enough to keep, with what fstat said of it; nullptr otherwise.
KeptBytes::Bytes ReadToKeep(const std::string& found, struct stat& st);

}  // namespace tovalin::disk
