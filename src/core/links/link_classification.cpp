#include "core/links/link_classification.h"

#include <string>

#include "core/base/strings.h"
#include "core/links/link_disk.h"
#include "core/links/link_resolution.h"
#include "core/links/walk_folder.h"

namespace tovalin {

bool isLinkTrash(std::string_view link) {
  // Blanks before a value do not hide what it is.
  while (!link.empty() && (link.front() == ' ' || link.front() == '\t' || link.front() == '\r' ||
                           link.front() == '\n' || link.front() == '\f'))
    link.remove_prefix(1);
  for (const auto& trash : LinkRun().ListLinkTrash)
    if (StartsWith(link, trash)) return true;
  return false;
}

int isLinkInternal(std::string_view link) {
  if (isLinkTrash(link)) return kLinkIgnored;
  const std::string s = ReplaceAll(LowerAscii(link), "/", "\\");
  const std::string domain = LowerAscii(LinkRun().domain);

  if (StartsWith(s, "\\\\")) {
    // Protocol-relative: a host follows, so the link is only ours when that
    // host names our domain; then the domain test below decides.
    const std::size_t hostEnd = s.find_first_of("\\?#", 2);
    const std::string host = s.substr(2, hostEnd == std::string::npos ? std::string::npos : hostEnd - 2);
    if (host.find(domain) == std::string::npos) return kLinkExternal;
  } else if (StartsWith(s, "\\") || StartsWith(s, ".")) {
    return kLinkInternal;
  }

  const std::size_t d = s.find(domain);
  if (d != std::string::npos) {
    const std::size_t q = s.find('?');
    const std::size_t h = s.find('#');
    if (q == std::string::npos && h == std::string::npos) return kLinkInternal;
    // The domain must stand before the query or before the fragment.
    const bool beforeQuery = q != std::string::npos && d < q;
    const bool beforeFragment = h != std::string::npos && d < h;
    return (beforeQuery || beforeFragment) ? kLinkInternal : kLinkIgnored;
  }
  // A domain ending in the query or fragment ("b.htm?ref=google.com") names
  // no other site.
  const std::string_view path = std::string_view(s).substr(0, s.find_first_of("?#"));
  if (s.find('.') != std::string::npos) return hasDomainExtension(path) ? kLinkExternal : kLinkInternal;
  return kLinkIgnored;
}

int isLinkBroken(std::string_view link, std::string* filePart, std::string* found, std::string_view asLinked) {
  const std::string file = GetFileFromLink(link, 0, 1);
  if (filePart) *filePart = file;
  if (found) found->clear();
  if (file == kFolderMissing) return kLinkBroken;
  const std::string below = LinkFolderOf(link) + file;
  const auto path = SitePathBelowRoot(below);
  if (!path) return kLinkBroken;
  // An empty file part names the folder itself: it passes when the folder
  // holds a file, as a listing of the folder would.
  if (file.empty()) return LinkDirHasFiles(*path) ? kLinkIgnored : kLinkBroken;
  std::optional<std::string> real;
  // The link's own spelling first: of "Sub/" beside "sub/", or "A.htm" beside
  // "a.htm", the one the page names is meant.
  if (!asLinked.empty() && asLinked.size() == link.size()) {
    const std::string spelling = std::string(asLinked.substr(0, asLinked.find_first_of("?#"))) + "/";
    const std::string respelled = MatchSegmentCase(below + "\\", spelling);
    if (respelled.compare(0, below.size(), below) != 0)
      if (const auto linkedPath = SitePathBelowRoot(std::string_view(respelled).substr(0, below.size())))
        real = LinkFindFile(*linkedPath);
  }
  if (!real) real = LinkFindFile(*path);
  if (!real) return kLinkBroken;
  if (found) *found = std::move(*real);
  return kLinkIgnored;
}

int isLinkMedia(std::string_view link, std::size_t* mediaRow, std::string* filePart) {
  const std::string file = GetFileFromLink(link, 0, 1);
  if (filePart) *filePart = file;
  return isFileMedia(file, mediaRow) == MediaMatch::Media ? kLinkMedia : kLinkInternal;
}

MediaMatch isFileMedia(std::string_view file, std::size_t* mediaRow) {
  const std::size_t row = MediaExtensionRow(file);
  if (row == std::string_view::npos) return MediaMatch::NotMedia;
  if (mediaRow) *mediaRow = row;
  return MediaMatch::Media;
}

std::size_t MediaExtensionRow(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  const std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  const auto& extensions = LinkRun().lstMediaExtensions;
  for (std::size_t row = 0; row < extensions.size(); ++row)
    if (EqualsNoCase(extensions[row], ext)) return row;
  return std::string_view::npos;
}

}  // namespace tovalin
