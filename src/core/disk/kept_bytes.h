// The bytes of files the run copied lately, kept to be copied again.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/disk/lookup.h"
#include "core/disk/path_map.h"
#include "core/disk/run_trust.h"

namespace tovalin::disk {

// The bytes of files copied before. A run copies each linked page once for
// every page that links to it; kept bytes are queued without opening the
// source again, once a fresh look at the source (one stat for each copy)
// finds the stamps they were read with: device, inode, size, mtime and
// ctime. Only files that have been still for a moment are kept (see
// IsStable), so a change to one gives it other stamps and it is read afresh.
class KeptBytes {
 public:
  using Bytes = std::shared_ptr<const std::string>;
  Bytes Get(const std::string& path, const struct stat& st) {
    if (!ShortcutsOn()) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = files_.find(path);
    if (it == files_.end() || !SameStamps(it->second.st, st)) return nullptr;
    return it->second.bytes;
  }
  // What make gives for the kept bytes of path, made once while they are
  // kept (key names what make does); make's answer when they are not kept.
  Bytes Made(const std::string& path, const Bytes& bytes, const std::string& key, const std::function<Bytes()>& make) {
    if (!ShortcutsOn()) return make();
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
    if (bytes->size() > kMaxFile || !IsStable(st) || !ShortcutsOn()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (bytes->size() > maxTotal_) return;
    if (auto it = files_.find(path); it != files_.end()) {
      total_ -= it->second.Size();
      files_.erase(it);
    }
    // The oldest go first; a name in the queue whose entry went is skipped.
    while (total_ + bytes->size() > maxTotal_ && !order_.empty()) {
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
  // What may be kept in all; tests lower it to see a run whose linked pages
  // do not fit.
  static constexpr std::size_t kDefaultMaxTotal = 24 * 1024 * 1024;
  void SetMaxTotal(std::size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    maxTotal_ = bytes;
  }

 private:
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
  std::size_t maxTotal_ = kDefaultMaxTotal;
};

KeptBytes& Kept();

// What transforms made of sources too big to keep, by the sources' stamps: a
// few big pages linked from everywhere are copied thousands of times.
class MadeOfBig {
 public:
  KeptBytes::Bytes Get(const std::string& path, const struct stat& st, const std::string& key) {
    if (!ShortcutsOn()) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = made_.find(path);
    if (it == made_.end() || it->second.key != key || !SameStamps(it->second.st, st)) return nullptr;
    return it->second.bytes;
  }
  void Keep(const std::string& path, const struct stat& st, const std::string& key, KeptBytes::Bytes bytes) {
    if (!ShortcutsOn()) return;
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

// One number for a file's identity and stamps (SameStamps in one word).
std::uint64_t StampsKey(const struct stat& st);

// Where later copies of a source come from once its bytes have gone from
// memory: the first copy of it written. On a big site most linked pages
// cannot stay in memory, and a page linked from all over the site would
// otherwise be opened, read and transformed again for each copy; a copy
// made from the first one costs one open of that copy and a copy inside the
// kernel. Copies made by one transform have the same bytes wherever they
// are, so one origin serves the whole new site: what is held grows with the
// sources, not the copies. An origin serves while a fresh look at the
// source finds the stamps it was read with, and the first copy has the
// stamps it had once written and named (ctime too: an edit that puts its
// mtime back is still seen).
class CopyOrigins {
 public:
  // The copies of source made by the transform of that key ("": none): they
  // all have the same bytes while the source is unchanged.
  static std::uint64_t KeyOf(std::string_view source, std::string_view transform);

  struct Origin {
    std::string folder;     // with its trailing '/'
    std::string name;       // in folder
    std::uint64_t written;  // StampsKey of the copy once written and named
  };
  // The origin of key for a source with these stamps (StampsKey).
  std::optional<Origin> Find(std::uint64_t key, std::uint64_t source);
  bool Has(std::uint64_t key, std::uint64_t source);
  // The copy folder + name, written whole from the source with these stamps
  // (which had stood still before it was read), serves from now on;
  // written: fstat of the copy.
  void Note(std::uint64_t key, std::uint64_t source, std::string_view folder, std::string_view name,
            const struct stat& written);
  // The origin of key is not there any more as it was written.
  void Drop(std::uint64_t key);
  void Clear();

 private:
  // About 100 bytes a source and transform: nothing here should grow
  // without end.
  static constexpr std::size_t kMaxOrigins = 300'000;
  struct Entry {
    std::uint64_t source;
    std::uint64_t written;
    std::uint32_t folder;  // in folders_
    std::string name;
  };
  std::mutex mutex_;
  std::unordered_map<std::uint64_t, Entry> origins_;
  TextTable folders_;
};

CopyOrigins& Origins();

// Opens the origin's copy for reading, when it is still the file that was
// written (no symbolic link followed); -1 otherwise. dir: a handle of the
// folder named folder, where the origin may be. size: its size.
int OpenOrigin(int dir, std::string_view folder, const CopyOrigins::Origin& origin, off_t& size);

// Copies the whole of in, from its start, to out. The bytes go from file to
// file inside the kernel where it can; through a buffer where it cannot
// (another file system, an older kernel). seen: the size the caller saw; a
// copy that comes short after that much ends a regular file.
bool CopyBytes(int in, int out, off_t seen);

}  // namespace tovalin::disk
