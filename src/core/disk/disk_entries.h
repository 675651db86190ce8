// The plainest disk steps the file services and their copy writer share:
// what stands at a path, a folder's entries, and a whole write.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovalin::disk {

enum class Kind { None, File, Folder, Other };

// What stands at path itself (a symbolic link is Other), with lstat's answer.
Kind KindOf(const std::string& path, struct stat& st);
Kind KindOf(const std::string& path);

struct Entry {
  std::string name;
  Kind kind;
};
// Entries of folder, "." and ".." left out; all kinds, from the listing's own
// type where the file system gives it. nullopt when the folder cannot be read.
std::optional<std::vector<Entry>> ListEntries(const std::string& folder);

// Writes all of bytes to fd, going on after short writes and interruptions.
bool WriteAll(int fd, std::string_view bytes);

}  // namespace tovalin::disk
