// Pieces of paths, for the file services' own files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tovalin::disk {

// The names between the '/'s of path, empty ones left out.
std::vector<std::string> SplitComponents(std::string_view path);
// An absolute path without "//", "." or ".." components: already in the form
// NormalizePath gives, so nothing needs splitting.
bool IsNormalPath(std::string_view path);

}  // namespace tovalin::disk
