#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>

#include "core/base/error_report.h"
#include "core/disk/copy_queue.h"
#include "core/disk/disk_entries.h"
#include "core/disk/file_services.h"
#include "core/disk/kept_bytes.h"
#include "core/disk/lookup.h"

namespace tovalin {

using disk::CopyBytes;
using disk::Kept;
using disk::KeptBytes;
using disk::Kind;
using disk::KindOf;
using disk::ReadToKeep;
using disk::Resolve;
using disk::WriteAll;

namespace {

// A copy of in written as a new file that gets its name once it is whole.
// errno is EEXIST when the name is taken.
bool CopyToNewFile(int in, off_t seen, const std::string& path) {
  return disk::MakeNewFile(
      path, [&](int fd) { return CopyBytes(in, fd, seen); }, static_cast<std::uint64_t>(seen));
}

// A copy of in in place of the file at target, through a temporary file that
// is renamed into place (see WriteWholeFile).
bool ReplaceWithCopy(int in, off_t seen, const std::string& target) {
  static std::atomic<unsigned> serial{0};
  const std::size_t slash = target.find_last_of('/');
  if (slash == std::string::npos || slash + 1 == target.size()) return false;
  const std::string temp =
      target.substr(0, slash + 1) + ".tovalin-copy-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
  if (!CopyToNewFile(in, seen, temp)) return false;
  bool ok = !ExactFolderExists(target) && disk::Rename(temp, target);
  if (!ok) disk::Unlink(temp);
  return ok;
}

// CopyFile; with freeNameOnly a regular file already at destination is left
// alone and 2 returned, nothing reported.
// found: source is a file ResolveFile has just given, opened as it is named
// without another lookup.
int CopyInto(std::string_view source, std::string_view destination, bool freeNameOnly, bool found = false) {
  copy_queue::WaitIfPendingAt(destination);
  off_t seen = 0;  // the size the lookup saw
  int in = -1;
  // Never waits on a pipe that took the file's place since the lookup.
  constexpr int kOpenFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK;
  if (found) {
    // The whole file as it is now: a short copy below this size goes on.
    in = disk::Open(std::string(source), kOpenFlags);
    struct stat st;
    if (in >= 0 && ::fstat(in, &st) == 0) seen = st.st_size;
  } else if (const auto real = Resolve(source); real && real->kind == Kind::File) {
    seen = real->st.st_size;
    in = disk::Open(real->path, kOpenFlags);
  }
  if (in < 0 && !FileExists(source)) return 1;
  const std::string dest(destination);
  bool taken = false;
  auto write = [&] {
    if (CopyToNewFile(in, seen, dest)) return true;
    if (errno != EEXIST) return false;
    taken = freeNameOnly && KindOf(dest) == Kind::File;
    return !taken && ReplaceWithCopy(in, seen, dest);
  };
  int result = 1;
  if (in >= 0) {
    if (write()) {
      result = 0;
    } else if (taken) {
      result = 2;
    } else {
      // The destination's own folder, whatever its name looks like, made when
      // it is missing: most copies go to folders made before.
      const std::size_t slash = destination.find_last_of('/');
      if (errno == ENOENT && slash != std::string_view::npos && MakeDir(destination.substr(0, slash + 1))) {
        if (write())
          result = 0;
        else if (taken)
          result = 2;
      }
    }
    ::close(in);
  }
  if (result == 1)
    ReportError(
        {"Unable to copy file:", std::string(source), "to file:", std::string(destination), "", "CopyFile.FileHandle"});
  return result;
}

// The bytes transform makes of the bytes of found, shared, and kept with them.
KeptBytes::Bytes Transformed(const std::string& found, const KeptBytes::Bytes& bytes, const CopyTransform& transform) {
  if (!bytes || !transform) return bytes;
  return Kept().Made(found, bytes, transform.key, [&]() -> KeptBytes::Bytes {
    auto made = transform(*bytes);
    if (!made) return bytes;
    return std::make_shared<const std::string>(std::move(*made));
  });
}

// The transform of the source at found, read whole, or kept from an earlier
// copy of the same, unchanged source; nullptr when it cannot be read.
KeptBytes::Bytes TransformedNow(const std::string& found, const CopyTransform& transform) {
  struct stat before, after;
  const bool looked = KindOf(found, before) == Kind::File;
  if (looked)
    if (auto made = disk::BigMade().Get(found, before, transform.key)) return made;
  auto bytes = LoadFile(found);
  if (!bytes) return nullptr;
  if (auto made = transform(*bytes)) *bytes = std::move(*made);
  auto made = std::make_shared<const std::string>(std::move(*bytes));
  // Kept only when the file stood still while it was read.
  if (looked && disk::IsStable(before) && KindOf(found, after) == Kind::File && disk::SameStamps(before, after))
    disk::BigMade().Keep(found, before, transform.key, made);
  return made;
}

// CopyFoundFileToFreeName while copies are queued: 0 queued, 2 name taken;
// nullopt when the plain copy must do it (a large or odd source, something
// other than a file in the way, a folder still to be made).
std::optional<int> QueueFoundCopy(const std::string& found, std::string_view destination,
                                  const CopyTransform& transform) {
  const std::size_t slash = destination.find_last_of('/');
  if (slash == std::string_view::npos || slash + 1 == destination.size()) return std::nullopt;
  const std::string_view folder = destination.substr(0, slash + 1);
  const std::string_view name = destination.substr(slash + 1);

  const auto state = copy_queue::NameIn(folder, name);
  if (state == copy_queue::NameState::File) return 2;
  if (state != copy_queue::NameState::Free) return std::nullopt;  // made or refused by the plain copy

  // One fresh look at the source for each copy, whatever the lookup
  // remembered: kept bytes and first copies serve only a source with these
  // very stamps, so a copy made after an edit has the edit, whichever way
  // it is made.
  struct stat st;
  if (KindOf(found, st) != Kind::File) return std::nullopt;
  // Copies of one source by one transform have the same bytes while it stays
  // as it is: after the first, they are made from that one.
  copy_queue::Origin origin{disk::CopyOrigins::KeyOf(found, transform ? transform.key : std::string()),
                            disk::StampsKey(st)};
  if (KeptBytes::Bytes bytes = Kept().Get(found, st)) {
    origin.fromEarlier = false;  // kept bytes cost no open
    if (!transform) {
      copy_queue::Queue(found, folder, name, std::move(bytes), origin);
    } else {
      // Made on the writer, off the walk's path.
      copy_queue::QueueFetched(
          found, folder, name, bytes->size(),
          [found, bytes, transform](bool& asSeen) {
            asSeen = true;
            return Transformed(found, bytes, transform);
          },
          origin);
    }
    return 0;
  }
  if (static_cast<std::size_t>(st.st_size) > KeptBytes::kMaxFile) return std::nullopt;
  // Read on the writer, off the walk's path: on a big site most sources are
  // not kept. The copy is of the file the lookup found, or it fails.
  copy_queue::QueueFetched(
      found, folder, name, static_cast<std::size_t>(st.st_size),
      [found, seen = st, transform](bool& asSeen) -> KeptBytes::Bytes {
        struct stat now;
        KeptBytes::Bytes bytes = ReadToKeep(found, now);
        if (!bytes || now.st_dev != seen.st_dev || now.st_ino != seen.st_ino) return nullptr;
        // Only a source that stood still before it was read: one changed
        // within the same tick of its stamps would keep them.
        asSeen = disk::SameStamps(now, seen) && disk::IsStable(now);
        Kept().Keep(found, now, bytes);
        return Transformed(found, bytes, transform);
      },
      origin);
  return 0;
}

thread_local std::uint64_t lastQueued = 0;

// whole, its transform written as a new file. 0, 1 (reported) or 2.
int CopyTransformedNow(std::string_view found, std::string_view destination, const CopyTransform& transform) {
  copy_queue::WaitIfPendingAt(destination);
  const auto bytes = TransformedNow(std::string(found), transform);
  if (!bytes) {
    if (!FileExists(found)) return 1;
  } else {
    const std::string dest(destination);
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (disk::WriteNewFile(dest, *bytes)) return 0;
      if (errno == EEXIST) {
        if (KindOf(dest) == Kind::File) return 2;
        break;
      }
      const std::size_t slash = destination.find_last_of('/');
      if (errno != ENOENT || slash == std::string_view::npos || !MakeDir(destination.substr(0, slash + 1))) break;
    }
  }
  ReportError(
      {"Unable to copy file:", std::string(found), "to file:", std::string(destination), "", "CopyFile.FileHandle"});
  return 1;
}

}  // namespace

int CopyFile(std::string_view source, std::string_view destination) { return CopyInto(source, destination, false); }

int CopyFoundFileToFreeName(std::string_view found, std::string_view destination, const CopyTransform& transform) {
  lastQueued = 0;
  if (copy_queue::Active()) {
    if (const auto result = QueueFoundCopy(std::string(found), destination, transform)) {
      if (*result == 0) lastQueued = copy_queue::LastTicket();
      return *result;
    }
  }
  if (transform) return CopyTransformedNow(found, destination, transform);
  return CopyInto(found, destination, true, true);
}

std::uint64_t LastQueuedCopy() { return lastQueued; }

}  // namespace tovalin
