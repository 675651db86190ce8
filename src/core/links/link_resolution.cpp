#include "core/links/link_resolution.h"

#include <utility>
#include <vector>

#include "core/base/error_report.h"
#include "core/base/strings.h"
#include "core/disk/file_services.h"
#include "core/links/folder_depth.h"
#include "core/links/link_disk.h"
#include "core/links/walk_folder.h"

namespace tovalin {

namespace {

constexpr char kSep = '\\';

bool Contains(std::string_view s, char c) { return s.find(c) != std::string_view::npos; }
bool Contains(std::string_view s, std::string_view t) { return s.find(t) != std::string_view::npos; }

std::string AddBackslash(std::string_view s) {
  std::string out(s);
  if (out.empty() || out.back() != kSep) out.push_back(kSep);
  return out;
}

std::string ToBackslashes(std::string_view s) { return ReplaceAll(s, "/", "\\"); }
std::string ToSlashes(std::string_view s) { return ReplaceAll(s, "\\", "/"); }

// Query cut first; only a link without '?' loses its fragment.
std::string CutQueryOrFragment(std::string_view link) {
  std::size_t cut = link.find('?');
  if (cut == std::string_view::npos) cut = link.find('#');
  return std::string(link.substr(0, cut));
}

// The folder part of a link relative to the page, in '\' form: "a/b.htm"
// gives "a\", "b.htm" gives "".
std::string OwnFolderPart(std::string_view link) {
  const std::string s = ToBackslashes(CutQueryOrFragment(link));
  const std::size_t last = s.rfind(kSep);
  return last == std::string::npos ? std::string() : s.substr(0, last + 1);
}

// The text after the last '/' of a disk path (an index page's name).
std::string NameOfPath(std::string_view path) {
  const std::size_t last = path.rfind('/');
  return std::string(last == std::string_view::npos ? path : path.substr(last + 1));
}

// The file part that names the index page of a folder given below the site
// root in link form: its name, empty without one, kFolderMissing without the
// folder. The folder never leaves the site folder.
std::string ScanSiteFolder(std::string_view below) {
  const auto folder = SitePathBelowRoot(below);
  if (!folder) return std::string(kFolderMissing);
  const IndexFile index = ScanForAnIndexFile(AddSlash(*folder));
  if (index.found == IndexFile::Found::NoFolder) return std::string(kFolderMissing);
  return NameOfPath(index.path);
}

// A link in '\\' form that names the site's domain and nothing below it,
// behind any scheme, "//" or "www.", with or without trailing separators.
bool IsHomeLink(std::string_view link) {
  while (!link.empty() && link.back() == kSep) link.remove_suffix(1);
  const std::string_view domain = LinkRun().domain;
  return !domain.empty() && EqualsNoCase(StripLinkPrefix(link, 1), domain);
}

}  // namespace

std::string LinkFolderOf(std::string_view link) {
  std::string folder = GetFileFromLink(ToBackslashes(AllAfterSiteRootNet(link, 1)), 1, 0);
  folder = StripString(folder, "\\", 1);
  // A folder named without a trailing separator ("about") still holds the
  // target's file: the separator between them must not be lost.
  if (!folder.empty()) folder = AddBackslash(folder);
  return folder;
}

std::string MatchSegmentCase(std::string_view text, std::string_view spelling) {
  auto isSep = [](char c) { return c == '/' || c == kSep; };
  // The complete segments of s, as [start, end) pairs, last one first.
  auto segments = [&isSep](std::string_view s) {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    std::size_t end = s.size();
    while (end > 0 && !isSep(s[end - 1])) --end;  // a trailing part is no complete segment
    while (end > 0) {
      const std::size_t segEnd = end - 1;
      std::size_t start = segEnd;
      while (start > 0 && !isSep(s[start - 1])) --start;
      out.emplace_back(start, segEnd);
      end = start;
    }
    return out;
  };
  std::string out(text);
  const auto mine = segments(text);
  const auto theirs = segments(spelling);
  for (std::size_t i = 0; i < mine.size() && i < theirs.size(); ++i) {
    const std::string_view a = text.substr(mine[i].first, mine[i].second - mine[i].first);
    const std::string_view b = spelling.substr(theirs[i].first, theirs[i].second - theirs[i].first);
    if (a.empty() || a == "." || a == ".." || !EqualsNoCase(a, b)) break;
    out.replace(mine[i].first, a.size(), b);
  }
  return out;
}

void ReportMixedSlashes(std::string_view link) {
  ReportError({"Houston, we have a problem.", "The passed link contains both forward and back slashes", "",
               "The passed link:  " + std::string(link), "Called from GetFileFromLink().temp"});
}

int CountOccurrences(std::string_view text, std::string_view find) { return StrCount(text, find); }

bool hasDomainExtension(std::string_view text) {
  // A scheme and the separators before a host are not part of it.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ':' && i > 0) {
      text.remove_prefix(i + 1);
      break;
    }
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && !(i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))) break;
  }
  while (!text.empty() && (text.front() == '/' || text.front() == '\\')) text.remove_prefix(1);
  const std::string_view host = text.substr(0, text.find_first_of("/\\?#"));
  if (host.empty() || host.front() == '.') return false;
  for (const char c : host) {
    const bool hostChar =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
    if (!hostChar) return false;
  }
  for (const auto& item : LinkRun().ListDomainExtensions) {
    const std::string_view ending(item);
    if (ending.empty()) {
      if (Contains(host, '.')) return true;
      continue;
    }
    if (host.size() <= ending.size() || !EndsWith(host, ending)) continue;
    // The ending follows a dot: ".org" is listed with it, "org" without.
    if (ending.front() == '.' ? host[host.size() - ending.size() - 1] != '.'
                              : host[host.size() - ending.size() - 1] == '.')
      return true;
  }
  return false;
}

std::string StripLinkPrefix(std::string_view link, int keepExtra) {
  std::string_view s = link;
  if (keepExtra != 1) s = s.substr(0, s.find('?'));
  // In this order, each as often as it stands at the start. Sites link to
  // themselves over https as often as over http; a protocol-relative link
  // names its host as a scheme link does.
  static constexpr std::string_view kPrefixes[] = {"http://", "http:\\\\", "https://", "https:\\\\",
                                                   "//",      "\\\\",      "www."};
  for (const std::string_view prefix : kPrefixes)
    while (s.substr(0, prefix.size()) == prefix) s.remove_prefix(prefix.size());
  return std::string(s);
}

std::string GetParentDir(std::string_view path) {
  if (!path.empty() && path.back() == kSep) path.remove_suffix(1);
  const std::size_t last = path.rfind(kSep);
  if (last == std::string_view::npos) return std::string(kAboveSiteRoot);
  return std::string(path.substr(0, last));
}

std::string FolderBelowSiteRoot() {
  const std::string current = AddSlash(WalkFolder());
  const std::size_t rootLength = LinkRun().siteDir.size();
  if (current.size() <= rootLength) return {};
  return ToBackslashes(current.substr(rootLength));
}

std::string ResolveRelativeLink(std::string_view link) {
  const bool hasSlash = Contains(link, '/');
  const bool hasBackslash = Contains(link, kSep);
  const bool forwardSlashLink = hasSlash || !hasBackslash;
  if (hasSlash && hasBackslash) ReportMixedSlashes(link);
  std::string s = ToBackslashes(link);

  const std::string below = FolderBelowSiteRoot();
  const std::string domainRoot = AddBackslash(LinkRun().domain);
  std::string cur = domainRoot + below;
  // What cur holds below the site root, once cur has climbed.
  auto belowOf = [&domainRoot](const std::string& folder) {
    return folder.size() > domainRoot.size() ? folder.substr(domainRoot.size()) : std::string();
  };

  std::string result;
  if (StartsWith(s, "\\\\")) {
    result = s;  // protocol-relative: another host, not a folder of this site
  } else if (s == ".") {
    result = "\\" + below;
  } else if (s == "..") {
    if (below.empty()) return std::string(kAboveSiteRoot);
    cur = AddBackslash(GetParentDir(cur));
    result = "\\" + belowOf(cur);
  } else if (StartsWith(s, "\\")) {
    result = LinkRun().domain + s;
  } else if (StartsWith(s, ".\\")) {
    result = cur + s.substr(2);
  } else if (StartsWith(s, "..\\")) {
    const int climbs = CountOccurrences(s, "..\\");
    int levels = 0;
    for (std::string c = AddBackslash(GetParentDir(cur)); c != "0\\"; c = AddBackslash(GetParentDir(c))) ++levels;
    if (levels < climbs) return std::string(kAboveSiteRoot);
    while (StartsWith(s, "..\\")) {
      cur = AddBackslash(GetParentDir(cur));
      s.erase(0, 3);
    }
    result = cur + s;
  } else if (Contains(s, '.') && !hasDomainExtension(s)) {
    result = below;
  }
  return forwardSlashLink ? ToSlashes(result) : result;
}

std::string AllAfterSiteRootNet(std::string_view theLink, int KEEPEXTRA) {
  const std::string work = StripLinkPrefix(theLink, KEEPEXTRA);
  if (StartsWith(work, "\\")) return work;
  const std::string& domain = LinkRun().domain;
  if (work.size() >= domain.size() && EqualsNoCase(std::string_view(work).substr(0, domain.size()), domain))
    return work.substr(domain.size());
  // A name relative to the page lies in the page's folder, or in the folder
  // the link names below it.
  if (Contains(work, '.') && !hasDomainExtension(work)) return FolderBelowSiteRoot() + OwnFolderPart(work);
  return std::string(theLink);
}

namespace {

// PathBelowRoot with the separators given.
std::optional<std::string> PathBelowRootSplit(std::string_view root, std::string_view below,
                                              std::string_view separators) {
  if (root.empty() || root.front() != '/') return std::nullopt;
  if (Contains(below, '\0')) return std::nullopt;

  std::vector<std::string_view> segments;
  std::size_t start = 0;
  while (start <= below.size()) {
    std::size_t end = below.find_first_of(separators, start);
    if (end == std::string_view::npos) end = below.size();
    const std::string_view segment = below.substr(start, end - start);
    if (segment == "..") {
      if (segments.empty()) return std::nullopt;
      segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    start = end + 1;
  }

  std::string path = AddSlash(root);
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (i > 0) path.push_back('/');
    path.append(segments[i]);
  }
  if (!segments.empty() && separators.find(below.back()) != std::string_view::npos) path.push_back('/');
  if (!IsInsideRoot(root, path)) return std::nullopt;
  return path;
}

// What a marked character keeps, by the letter after kNameMark.
constexpr std::pair<char, char> kMarked[] = {{'#', 'h'}, {'?', 'q'}, {'\\', 'b'}, {'/', 's'}, {kNameMark, 'm'}};

}  // namespace

std::optional<std::string> PathBelowRoot(std::string_view root, std::string_view below) {
  return PathBelowRootSplit(root, below, "/\\");
}

std::string MarkNameChars(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (const char c : name) {
    bool marked = false;
    for (const auto& [kept, letter] : kMarked) {
      if (c == kept) {
        out += kNameMark;
        out += letter;
        marked = true;
        break;
      }
    }
    if (!marked) out += c;
  }
  return out;
}

std::string UnmarkNameChars(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == kNameMark && i + 1 < name.size()) {
      for (const auto& [kept, letter] : kMarked) {
        if (name[i + 1] == letter) {
          out += kept;
          ++i;
          break;
        }
      }
      if (name[i] != kNameMark) continue;
    }
    out += name[i];
  }
  return out;
}

std::string MarkFolderNames(std::string_view folder) {
  std::string out;
  std::size_t start = 0;
  while (start <= folder.size()) {
    std::size_t end = folder.find('/', start);
    if (end == std::string_view::npos) end = folder.size();
    out += MarkNameChars(folder.substr(start, end - start));
    if (end < folder.size()) out += '/';
    start = end + 1;
  }
  return out;
}

std::optional<std::string> SitePathBelowRoot(std::string_view below) {
  if (!Contains(below, kNameMark)) return PathBelowRoot(LinkRun().siteDir, below);
  // Separators become '/', then the marked characters come back inside
  // their names, where only '/' separates.
  std::string path;
  path.reserve(below.size());
  for (std::size_t i = 0; i < below.size(); ++i) {
    const char c = below[i];
    if (c == '\\') {
      path += '/';
    } else if (c == kNameMark && i + 1 < below.size()) {
      if (below[i + 1] == 's') return std::nullopt;
      const std::string kept = UnmarkNameChars(below.substr(i, 2));
      if (kept.size() == 1) {
        path += kept;
        ++i;
      } else {
        path += c;
      }
    } else {
      path += c;
    }
  }
  return PathBelowRootSplit(LinkRun().siteDir, path, "/");
}

IndexFile ScanForAnIndexFile(std::string_view dir) {
  const std::string folder(dir);
  if (!LinkDirExists(folder)) return {IndexFile::Found::NoFolder, {}};
  const std::string base = AddSlash(folder);
  for (const auto& name : LinkRun().ListIndexes)
    if (LinkFileExists(base + name)) return {IndexFile::Found::Page, base + name};
  return {};
}

std::string GetFileFromLink(std::string_view linkIn, int wantFolder, int wantFile) {
  if (linkIn.empty()) return {};
  std::string link = CutQueryOrFragment(linkIn);
  const bool forwardSlashLink = Contains(link, '/');
  if (forwardSlashLink && Contains(link, kSep)) ReportMixedSlashes(link);
  link = ToBackslashes(link);

  std::string filePart = link;
  const std::size_t lastSep = link.rfind(kSep);
  if (IsHomeLink(link)) {
    // The site's own home page ("http://www.example.com", "//example.com/"):
    // the site folder's index page, as for any link to a folder.
    if (wantFolder == 1 || wantFile <= 0) {
      filePart.clear();
    } else {
      filePart = ScanSiteFolder("");
    }
  } else if (!link.empty() && link.back() == kSep) {
    // A folder link.
    if (wantFolder == 1) {
      filePart.clear();
    } else if (wantFile > 0) {
      filePart = ScanSiteFolder(AllAfterSiteRootNet(link, 0));
    }
  } else if (lastSep != std::string::npos) {
    const std::string tail = link.substr(lastSep + 1);
    if (Contains(tail, '.')) {
      filePart = tail;
    } else if (wantFile <= 0) {
      filePart.clear();
    } else {
      // A folder named without a trailing separator. A disk path ("c:\...")
      // is never looked at: it is not in the site folder.
      const bool diskPath = link.size() > 1 && link[1] == ':';
      filePart = diskPath ? std::string(kFolderMissing) : ScanSiteFolder(AllAfterSiteRootNet(link, 0));
    }
  } else if (!Contains(link, '.')) {
    if (wantFile <= 0) filePart.clear();
  } else if (Contains(link, std::string_view(LinkRun().domain))) {
    if (wantFile <= 0) {
      filePart.clear();
    } else {
      filePart = ScanSiteFolder(AllAfterSiteRootNet(link, 0));
    }
  }
  // else: a dotted name without the domain ("b.htm") is its own file part.

  if (forwardSlashLink) filePart = ToSlashes(filePart);

  if (wantFolder > 0 && !filePart.empty()) {
    const std::size_t at = link.rfind(filePart);
    return at == std::string::npos ? link : link.substr(0, at);
  }
  if (wantFile > 0) return filePart;
  return link;
}

}  // namespace tovalin
