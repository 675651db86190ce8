#include "core/links/folder_depth.h"

#include "core/base/app_vars.h"
#include "core/disk/file_services.h"
#include "core/base/strings.h"

namespace tovalin {

int StrCount(std::string_view text, std::string_view find) {
  if (find.empty()) return 0;
  int count = 0;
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

int GetDirLevel(std::string_view path, int mode) {
  std::string p(path);
  if (ifDirExists(p)) p = AddSlash(p);
  const std::string root = mode == 1 ? AddSlash(AppVars.AppPath) + AddSlash(AppVars.ProjNum) : AppVars.SiteDir;
  if (p.size() <= root.size()) return 0;
  return StrCount(std::string_view(p).substr(root.size()), "/");
}

}  // namespace tovalin
