#include "core/disk/disk_entries.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>

namespace tovalin::disk {

Kind KindOf(const std::string& path, struct stat& st) {
  if (::lstat(path.c_str(), &st) != 0) return Kind::None;
  if (S_ISREG(st.st_mode)) return Kind::File;
  if (S_ISDIR(st.st_mode)) return Kind::Folder;
  return Kind::Other;
}

Kind KindOf(const std::string& path) {
  struct stat st;
  return KindOf(path, st);
}

std::optional<std::vector<Entry>> ListEntries(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return std::nullopt;
  std::vector<Entry> entries;
  const std::string base = folder.empty() || folder.back() != '/' ? folder + '/' : folder;
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    Kind kind;
    switch (entry->d_type) {
      case DT_REG: kind = Kind::File; break;
      case DT_DIR: kind = Kind::Folder; break;
      case DT_UNKNOWN: kind = KindOf(base + name); break;
      default: kind = Kind::Other; break;
    }
    entries.push_back({std::move(name), kind});
  }
  ::closedir(dir);
  return entries;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace tovalin::disk
