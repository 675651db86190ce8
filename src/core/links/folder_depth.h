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

}  // namespace tovalin
