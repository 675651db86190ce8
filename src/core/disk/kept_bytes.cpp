/*
 * Holds one shared instance each of the kept-bytes cache, the store of what transforms made of big
 * sources, and the table of copy origins, and gives the file work they rest on. ReadToKeep reads a
 * small regular file whole, with its fstat, so it can be kept. StampsKey folds a file's identity
 * and stamps into one number that origins are checked against. OpenOrigin reopens an earlier copy
 * only while it still has the stamps it was written with. CopyBytes then moves a whole file,
 * inside the kernel where it can and through a buffer where it cannot.
 */
#include "core/disk/kept_bytes.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "core/disk/disk_entries.h"

namespace tovalin::disk {

namespace {

// A 64-bit mix of numbers in turn (splitmix64's finish on each step).
struct Mix {
  // Each Add folds its value into h and then mixes h, so the order of the Adds counts as well as
  // the values.
  std::uint64_t h = 0x243f6a8885a308d3ull;
  Mix& Add(std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ull;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebull;
    h ^= h >> 31;
    return *this;
  }
  // Text counts as its FNV-1a word followed by its length; both must agree for two texts to mix
  // alike.
  Mix& Add(std::string_view text) {
    std::uint64_t f = 14695981039346656037ull;  // FNV-1a
    for (unsigned char c : text) f = (f ^ c) * 1099511628211ull;
    return Add(f).Add(text.size());
  }
  Mix& Add(const timespec& t) {
    return Add(static_cast<std::uint64_t>(t.tv_sec)).Add(static_cast<std::uint64_t>(t.tv_nsec));
  }
};

}  // namespace

// A function-local static is built on the first call, once for the whole process, and every caller
// shares it.
KeptBytes& Kept() {
  static KeptBytes kept;
  return kept;
}

MadeOfBig& BigMade() {
  static MadeOfBig made;
  return made;
}

// st holds what fstat said whenever the open succeeded, even when nullptr comes back. O_NONBLOCK
// keeps an open of a FIFO from hanging, and O_NOFOLLOW turns down a final symbolic link.
KeptBytes::Bytes ReadToKeep(const std::string& found, struct stat& st) {
  const int in = disk::Open(found, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  if (in < 0) return nullptr;
  KeptBytes::Bytes bytes;
  if (::fstat(in, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) <= KeptBytes::kMaxFile) {
    // One byte more than fstat gave: a file that grew meanwhile is left to
    // the plain copy.
    std::string data(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t have = 0;
    bool ended = false;
    // Reads go on until the buffer is full, the file ends or a read fails; EINTR is tried again.
    while (have < data.size()) {
      const ssize_t n = ::read(in, data.data() + have, data.size() - have);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ended = n == 0;
        break;
      }
      have += static_cast<std::size_t>(n);
    }
    // Example: st_size 100 gives a buffer of 101. Reading 100 bytes and then 0 keeps the bytes. A
    // file that grew fills 101 bytes without ending, and one that shrank to 90 ends short, so
    // neither is kept.
    if (ended && have == static_cast<std::size_t>(st.st_size)) {
      data.resize(have);
      bytes = std::make_shared<const std::string>(std::move(data));
    }
  }
  ::close(in);
  return bytes;
}

}  // namespace tovalin::disk

namespace tovalin::disk {

std::uint64_t StampsKey(const struct stat& st) {
  return Mix()
      .Add(st.st_dev)
      .Add(st.st_ino)
      .Add(static_cast<std::uint64_t>(st.st_size))
      .Add(st.st_mtim)
      .Add(st.st_ctim)
      .h;
}

// The source and the transform are mixed in order, so swapping the two gives another key.
std::uint64_t CopyOrigins::KeyOf(std::string_view source, std::string_view transform) {
  return Mix().Add(source).Add(transform).h;
}

// A stored origin serves only while the caller's source stamps equal the ones given to Note. A
// changed source misses here even though its entry stays.
std::optional<CopyOrigins::Origin> CopyOrigins::Find(std::uint64_t key, std::uint64_t source) {
  if (!ShortcutsOn()) return std::nullopt;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = origins_.find(key);
  if (it == origins_.end() || it->second.source != source) return std::nullopt;
  return Origin{folders_[it->second.folder], it->second.name, it->second.written};
}

// Unlike Find, this asks nothing of ShortcutsOn.
bool CopyOrigins::Has(std::uint64_t key, std::uint64_t source) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = origins_.find(key);
  return it != origins_.end() && it->second.source == source;
}

void CopyOrigins::Note(std::uint64_t key, std::uint64_t source, std::string_view folder, std::string_view name,
                       const struct stat& written) {
  if (!ShortcutsOn()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = origins_.find(key);
  // Once the table is full, new keys are left out, but an existing key is still replaced.
  if (it == origins_.end() && origins_.size() >= kMaxOrigins) return;
  Entry entry{source, StampsKey(written), folders_.Id(folder), std::string(name)};
  if (it == origins_.end())
    origins_.emplace(key, std::move(entry));
  else
    it->second = std::move(entry);
}

void CopyOrigins::Drop(std::uint64_t key) {
  std::lock_guard<std::mutex> lock(mutex_);
  origins_.erase(key);
}

void CopyOrigins::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  origins_ = {};
  // The entries hold ids into folders_, so both are emptied together under the lock.
  folders_.Clear();
}

CopyOrigins& Origins() {
  static CopyOrigins origins;
  return origins;
}

int OpenOrigin(int dir, std::string_view folder, const CopyOrigins::Origin& origin, off_t& size) {
  constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  // Beside the copy: one name in a folder handle the writer holds, nothing
  // to resolve. Elsewhere: resolved beneath the new site's root, as every
  // path the run writes.
  const int in = origin.folder == folder ? ::openat(dir, origin.name.c_str(), kFlags)
                                         : disk::Open(origin.folder + origin.name, kFlags);
  if (in < 0) return -1;
  struct stat st;
  // The copy must still be a regular file with the stamps it had when written; anything else
  // closes it.
  if (::fstat(in, &st) == 0 && S_ISREG(st.st_mode) && StampsKey(st) == origin.written) {
    size = st.st_size;
    return in;
  }
  ::close(in);
  // ESTALE marks a file that is there but is no longer the copy that was written, apart from
  // failures of the open itself.
  errno = ESTALE;
  return -1;
}

bool CopyBytes(int in, int out, off_t seen) {
  off_t offset = 0;
  bool inKernel = true;
  for (;;) {
    if (inKernel) {
      // Below seen, this asks for what remains plus one, capped at 1 GiB, so a short answer shows
      // the end; past seen it asks for 1 MiB at a time.
      const std::size_t want = offset < seen
                                   ? std::min<std::size_t>(static_cast<std::size_t>(seen - offset) + 1, 1 << 30)
                                   : std::size_t{1} << 20;
      // Only a copy of the offset goes to the call, so offset moves just by n; out is written at
      // its own position.
      off_t from = offset;
      const ssize_t n = ::copy_file_range(in, &from, out, nullptr, want, 0);
      if (n > 0) {
        offset += n;
        // Example: seen 1000 and offset 0 ask for 1001. A return of 1000 is short and reaches
        // seen, so the copy ends without another call.
        if (static_cast<std::size_t>(n) < want && offset >= seen) return true;
        continue;
      }
      if (n == 0) return true;
      if (errno == EINTR) continue;
      // Not between these two files: whatever was copied is kept, the rest
      // goes through the buffer.
      if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EPERM) return false;
      // Only a regular file is read through the buffer: a device or a pipe
      // that took the file's place could go on without end.
      struct stat st;
      if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) return false;
      // The buffer path goes on from offset, after the bytes the kernel already copied.
      inKernel = false;
    }
    char buf[65536];
    const ssize_t n = ::pread(in, buf, sizeof buf, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!WriteAll(out, std::string_view(buf, static_cast<std::size_t>(n)))) return false;
    offset += n;
  }
}

}  // namespace tovalin::disk
