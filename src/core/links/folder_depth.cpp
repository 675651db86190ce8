/*
 * Counts case-blind matches of one text in another, and repeats a text a given number of times.
 */
#include "core/links/folder_depth.h"

#include "core/base/strings.h"

namespace tovalin {

int StrCount(std::string_view text, std::string_view find) {
  if (find.empty()) return 0;
  int count = 0;
  // Resuming one byte past each hit, not past its end, is what counts "aa" twice in "aaa".
  for (std::size_t hit = FindNoCase(text, find, 0); hit != std::string_view::npos;
       hit = FindNoCase(text, find, hit + 1))
    ++count;
  return count;
}

std::string StringMulti(int n, std::string_view text) {
  std::string out;
  for (int i = 0; i < n; ++i) out.append(text);
  return out;
}

}  // namespace tovalin
