// Folder depth of a disk path and the "../" prefix built from it, for making
// domain-prefixed links relative to a page's folder.
#pragma once

#include <string>
#include <string_view>

namespace tovalin {

// Occurrences of find in text, ignoring ASCII case, overlapping ones
// included ("aaa" holds "aa" twice). An empty find counts 0.
int StrCount(std::string_view text, std::string_view find);

// n copies of text; empty for n of 0 or less.
std::string StringMulti(int n, std::string_view text);

// Folder levels of a disk path below AppVars.SiteDir (mode 0) or below the
// new site <App>/NNNN/ (mode 1): the '/' left after dropping as many leading
// bytes as the root has (an existing folder gets its trailing '/' first).
// The folder a/b and the file a/b/p.htm below the root both give 2; the root
// itself, with or without its trailing '/', gives 0.
int GetDirLevel(std::string_view path, int mode);

}  // namespace tovalin
