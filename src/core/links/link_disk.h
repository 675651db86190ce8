// The link model's only ways to the disk. Each hands its path to the file
// services; a test (or the fuzz target) can watch every path handed over, to
// see that no link makes the program look outside the site folder.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tovalin {

bool LinkFileExists(const std::string& path);  // FileExists
// The file's path on disk when LinkFileExists would be true (ResolveFile).
std::optional<std::string> LinkFindFile(const std::string& path);
bool LinkDirExists(const std::string& path);  // ifDirExists
// An existing folder that holds at least one listed file.
bool LinkDirHasFiles(const std::string& path);

// Called with every path before it reaches the file services; an empty
// function (the default) watches nothing.
using LinkDiskObserver = std::function<void(const std::string& path)>;
void SetLinkDiskObserver(LinkDiskObserver observer);

}  // namespace tovalin
