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
// passes through a symbolic link.
std::optional<Resolved> Resolve(std::string_view path);

// Whether this thread's last lookup found the file at path; st is then what
// it saw, so a copy of a file just found needs no look of its own.
bool FoundJustNow(const std::string& path, struct stat& st);

// Unchanged for longer than one step of the file system's timestamps, so a
// later change gives it new ones.
bool IsStable(const struct stat& st);
// The same file with the same bytes: same inode, size and stamps.
bool SameStamps(const struct stat& a, const struct stat& b);

}  // namespace tovalin::disk
