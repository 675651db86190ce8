// The file services' name lookup, for their own files: what a path names on
// disk, found without regard to letter case through the lookup caches.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

#include "core/disk/disk_entries.h"

namespace tovalin::disk {

struct Resolved {
  std::string path;
  Kind kind;
  struct stat st {};  // as the lookup saw it (files only)
};

// The entry path names, with the letter case it has on disk, once copies
// pending below path are written; nullopt when there is none or the path
// passes through a symbolic link. Its st is what a look saw, or, for a file
// in the site folder a run trusts, what the lookup remembered of it: a step
// that must know the file as it is now looks again.
std::optional<Resolved> Resolve(std::string_view path);

// Unchanged for longer than one step of the file system's timestamps, so a
// later change gives it new ones.
bool IsStable(const struct stat& st);
// The same file with the same bytes: same inode, size and stamps.
bool SameStamps(const struct stat& a, const struct stat& b);

}  // namespace tovalin::disk
