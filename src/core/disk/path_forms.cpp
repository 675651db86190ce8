/*
 * Splits, checks and normalizes absolute '/'-separated paths as text; only CanonicalFolder looks
 * at the disk. IsNormalPath lets NormalizePath and IsInsideRoot skip splitting when a path has no
 * empty, "." or ".." names. Otherwise NormalizePath resolves "." and ".." on a stack of names.
 * FolderPart takes the folder a path names and treats a last name with a dot as a file.
 */
#include <climits>
#include <cstdlib>

#include "core/base/strings.h"
#include "core/disk/file_services.h"
#include "core/disk/path_parts.h"

namespace tovalin {

namespace disk {

std::vector<std::string> SplitComponents(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t pos = 0;
  while (pos < path.size()) {
    std::size_t next = path.find('/', pos);
    if (next == std::string_view::npos) next = path.size();
    // Empty names between doubled or trailing slashes are dropped: "//a//b/" gives {"a", "b"}.
    if (next > pos) parts.emplace_back(path.substr(pos, next - pos));
    pos = next + 1;
  }
  return parts;
}

bool IsNormalPath(std::string_view path) {
  if (path.empty() || path[0] != '/') return false;
  // Starts at the leading '/' and jumps from slash to slash; a '/' at the very end is never
  // checked, so a trailing slash is allowed.
  for (std::size_t i = 0; i + 1 < path.size(); i = path.find('/', i + 1)) {
    if (i == std::string_view::npos) break;
    // path[i] is a '/': what follows must be a name other than "." and "..".
    const char next = path[i + 1];
    if (next == '/') return false;
    if (next != '.') continue;
    const std::size_t end = path.find('/', i + 1);
    const std::size_t len = (end == std::string_view::npos ? path.size() : end) - (i + 1);
    // len counts the name after the slash: "/a/./b" gives 1 and "/a/../b" gives 2, while ".x"
    // passes.
    if (len == 1 || (len == 2 && path[i + 2] == '.')) return false;
  }
  return true;
}

}  // namespace disk

using disk::IsNormalPath;
using disk::SplitComponents;

std::string AddSlash(std::string_view path) {
  std::string out(path);
  if (out.empty() || out.back() != '/') out += '/';
  return out;
}

bool IsHiddenName(std::string_view name) { return !name.empty() && name[0] == '.'; }

std::string FolderPart(std::string_view path) {
  // '#' is looked for only when there is no '?'.
  std::size_t cut = path.find('?');
  if (cut == std::string_view::npos) cut = path.find('#');
  std::string_view p = path.substr(0, cut);
  if (!p.empty() && p.back() == '/') return std::string(p);
  std::size_t slash = p.find_last_of('/');
  std::string_view last = slash == std::string_view::npos ? p : p.substr(slash + 1);
  // "/a/b.html" gives "/a/", "/a/b" gives "/a/b/", and "b.html" gives "".
  if (last.find('.') != std::string_view::npos)
    return std::string(slash == std::string_view::npos ? std::string_view() : p.substr(0, slash + 1));
  return AddSlash(p);
}

std::optional<std::string> NormalizePath(std::string_view path) {
  if (path.empty() || path[0] != '/') return std::nullopt;
  if (IsNormalPath(path)) return std::string(path);
  std::vector<std::string> stack;
  for (auto& part : SplitComponents(path)) {
    if (part == ".") continue;
    if (part == "..") {
      // A ".." above the root has nowhere to go: "/.." gives nullopt.
      if (stack.empty()) return std::nullopt;
      stack.pop_back();
      continue;
    }
    stack.push_back(std::move(part));
  }
  std::string out = "/";
  for (std::size_t i = 0; i < stack.size(); ++i) {
    out += stack[i];
    if (i + 1 < stack.size()) out += '/';
  }
  // "/a/b/.." leaves the stack {"a"}, so out is "/a" and then "/a/".
  const bool trailing = path.back() == '/' || EndsWith(path, "/.") || EndsWith(path, "/..");
  if (trailing && out.back() != '/') out += '/';
  return out;
}

bool IsInsideRoot(std::string_view root, std::string_view path) {
  // Clean paths compare as they are, without copies.
  if (IsNormalPath(root) && IsNormalPath(path)) {
    while (root.size() > 1 && root.back() == '/') root.remove_suffix(1);
    if (root.size() == 1) return true;  // "/"
    // "/site" covers "/site" and "/site/a" but not "/sitex".
    return StartsWith(path, root) && (path.size() == root.size() || path[root.size()] == '/');
  }
  auto r = NormalizePath(root);
  auto p = NormalizePath(path);
  if (!r || !p) return false;
  // With a slash on both ends, "/site/" is not a prefix of "/sitex/".
  std::string rs = AddSlash(*r);
  std::string ps = AddSlash(*p);
  return StartsWith(ps, rs);
}

std::optional<std::string> CanonicalFolder(std::string_view path) {
  std::string p(path);
  char buf[PATH_MAX];
  // realpath follows links, so the folder returned may lie outside path's own text.
  if (!::realpath(p.c_str(), buf)) return std::nullopt;
  std::string real = buf;
  if (!ExactFolderExists(real)) return std::nullopt;
  return AddSlash(real);
}

}  // namespace tovalin
