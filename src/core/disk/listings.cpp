/*
 * Lists a folder after resolving its path. It can give every entry with its kind and identity, the
 * names of plain files, or the paths of subfolders, each sorted by name, and the two plain lists
 * skip hidden names. The unreadable flag sets a folder that is there but cannot be read apart from
 * one that is absent. ListFolderEntries also counts a folder that vanished or was removed during
 * the walk as a failure rather than as empty.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "core/disk/disk_entries.h"
#include "core/disk/file_services.h"
#include "core/disk/lookup.h"

namespace tovalin {

using disk::Kind;
using disk::KindOf;
using disk::Resolve;

namespace {

// The entries of an existing folder; nullopt (and *unreadable set) when it
// is there but cannot be read.
std::optional<std::vector<disk::Entry>> FolderEntries(std::string_view folder, std::string& base, bool* unreadable) {
  // Cleared first, so every return below leaves it set one way or the other.
  if (unreadable) *unreadable = false;
  auto real = Resolve(folder);
  if (!real || real->kind != Kind::Folder) {
    // A path the system cannot take is there as far as anyone knows.
    if (unreadable && folder.size() >= PATH_MAX) *unreadable = true;
    return std::nullopt;
  }
  // base ends in a slash, so entry names append to it directly.
  base = AddSlash(real->path);
  auto entries = disk::ListEntries(base);
  if (!entries && unreadable) *unreadable = true;
  return entries;
}

}  // namespace

std::vector<FolderEntry> ListFolderEntries(std::string_view folder, bool* unreadable) {
  std::vector<FolderEntry> out;
  std::string base;
  bool failed = false;
  auto entries = FolderEntries(folder, base, &failed);
  if (!entries) {
    // A folder the walk found a moment ago and cannot find now went away.
    if (!failed && folder.size() < PATH_MAX) {
      struct stat st;
      const Kind kind = KindOf(std::string(folder), st);
      // errno is saved right after KindOf, before any later call can change it.
      const int error = errno;
      if (kind != Kind::Folder) {
        failed = true;
        errno = kind != Kind::None ? ENOTDIR : error ? error : ENOENT;
      }
    }
    if (unreadable) *unreadable = failed;
    return out;
  }
  // A folder removed meanwhile (the whole site, say) lists as empty: that is
  // not what the site holds.
  struct stat self;
  // A folder with a link count of zero has been removed, even though it may still be listed.
  if (KindOf(base, self) != Kind::Folder || self.st_nlink == 0) {
    if (unreadable) *unreadable = true;
    errno = ENOENT;
    return out;
  }
  if (unreadable) *unreadable = false;
  for (auto& entry : *entries) {
    // link comes from the listing's own kind, while the kind comes from KindOf on the full path.
    FolderEntry e{std::move(entry.name), FolderEntry::Kind::Other, entry.kind == Kind::Link};
    struct stat st {};
    switch (KindOf(base + e.name, st)) {
      case Kind::File: e.kind = FolderEntry::Kind::File; break;
      case Kind::Folder: e.kind = FolderEntry::Kind::Folder; break;
      case Kind::None:
        e.kind = FolderEntry::Kind::Unreadable;
        // Falls back to ENOENT, so an Unreadable entry never carries error 0.
        e.error = errno ? errno : ENOENT;
        break;
      // Any other kind counts as Unreachable behind a link and as Other otherwise.
      default: e.kind = e.link ? FolderEntry::Kind::Unreachable : FolderEntry::Kind::Other; break;
    }
    e.dev = st.st_dev;
    e.ino = st.st_ino;
    out.push_back(std::move(e));
  }
  // Names sort by std::string order, that is byte by byte.
  std::sort(out.begin(), out.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return out;
}

std::vector<std::string> ListFiles(std::string_view folder, bool* unreadable) {
  std::vector<std::string> files;
  std::string base;
  auto entries = FolderEntries(folder, base, unreadable);
  if (!entries) return files;
  for (auto& entry : *entries)
    if (!IsHiddenName(entry.name) && entry.kind == Kind::File) files.push_back(std::move(entry.name));
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> ListFolders(std::string_view folder, bool* unreadable) {
  std::vector<std::string> folders;
  std::string base;
  auto entries = FolderEntries(folder, base, unreadable);
  if (!entries) return folders;
  std::vector<std::string> names;
  for (auto& entry : *entries)
    if (!IsHiddenName(entry.name) && entry.kind == Kind::Folder) names.push_back(std::move(entry.name));
  std::sort(names.begin(), names.end());
  // Full paths are built on base, the resolved form of folder, not on folder as it was given.
  for (auto& name : names) folders.push_back(base + name);
  return folders;
}

bool CanListFolder(std::string_view folder) {
  const std::string path(folder);
  // Both must hold: listing must work, and access must grant read and search on the path as given.
  return disk::ListEntries(path).has_value() && ::access(path.c_str(), R_OK | X_OK) == 0;
}

}  // namespace tovalin
