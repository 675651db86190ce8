/*
 * Makes, empties and removes folders and files for the file services. MakeDir walks the folder
 * part of a path level by level, makes each missing level and leaves errno naming the cause when
 * it fails. Removals first wait for copies pending at or under the path. MountsBelow reads the
 * process's mount table and lists the mounts under the folder's canonical path.
 */
#include <cerrno>
#include <fstream>
#include <iterator>

#include "core/base/user_interface.h"
#include "core/disk/copy_queue.h"
#include "core/disk/disk_entries.h"
#include "core/disk/file_services.h"
#include "core/disk/path_parts.h"

namespace tovalin {

using disk::Kind;
using disk::KindOf;
using disk::SplitComponents;

bool MakeDirLevel(std::string_view folder) { return disk::MakeFolder(std::string(folder)); }

bool MakeDir(std::string_view path) {
  if (path.empty() || path[0] != '/') {
    UI().ShowMessage("Tovalin",
                     "You must include the drive for which you'd like to create your directory(s)\r\n"
                     "example:  /" +
                         std::string(path));
    return false;
  }
  // A last name with a dot counts as a file and is dropped: "/site/img/x.png" makes "/site/img/",
  // but "/site/img" makes "/site/img/".
  const std::string folder = FolderPart(path);
  if (ifDirExists(folder)) return true;
  std::string current = "/";
  for (const auto& part : SplitComponents(folder)) {
    if (part == "." || part == "..") {
      errno = EINVAL;
      return false;
    }
    current += part;
    Kind kind = KindOf(current);
    if (kind == Kind::None) {
      // errno is the cause a failed report names, so the look after the
      // attempt must not overwrite it.
      const bool made = MakeDirLevel(current);
      const int error = errno;
      kind = KindOf(current);
      if (kind == Kind::None) {
        // Made but missing at once: made's errno holds no failure, so ENOENT stands in its place.
        errno = made ? ENOENT : error;
        return false;
      }
    }
    // A file, link or device where a level should be stops the walk, since KindOf does not report
    // a link as a folder.
    if (kind != Kind::Folder) {
      errno = ENOTDIR;
      return false;
    }
    current += '/';
  }
  return true;
}

bool RemoveFile(std::string_view path) {
  copy_queue::WaitIfPendingAt(path);
  // errno is read only when Unlink fails, and a file already gone counts as removed.
  return disk::Unlink(std::string(path)) || errno == ENOENT;
}

FolderEmptying EmptyFolder(std::string_view folder, const std::function<bool()>& stop) {
  copy_queue::WaitIfPendingIn(folder);
  FolderEmptying out;
  disk::RemoveContents(std::string(folder), stop, out);
  return out;
}

std::vector<std::string> MountsBelow(std::string_view folder) {
  const auto real = CanonicalFolder(folder);
  if (!real) return {};
  std::ifstream in("/proc/self/mountinfo", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return disk::MountsIn(text, *real);
}

bool RemoveEmptyFolder(std::string_view folder) {
  copy_queue::WaitIfPendingIn(folder);
  return disk::Unlink(std::string(folder), true) || errno == ENOENT;
}

}  // namespace tovalin
