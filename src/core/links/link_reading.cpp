#include "core/links/link_reading.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/base/strings.h"
#include "core/links/folder_depth.h"
#include "core/links/link_classification.h"
#include "core/links/link_disk.h"
#include "core/links/link_extraction.h"
#include "core/links/link_resolution.h"
#include "core/links/walk_folder.h"

namespace tovalin {

namespace {

bool IsSep(char c) { return c == '/' || c == '\\'; }
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A decoded character reference as UTF-8; one that names no character
// becomes U+FFFD, as browsers read it.
void AppendReferenceUtf8(std::string& out, std::uint32_t cp) {
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  AppendUtf8(out, static_cast<char32_t>(cp));
}

// The scheme of a value ("http" of "http://x"), empty when it has none. One
// letter before ':' is a drive ("c:"), not a scheme.
std::string_view SchemeOf(std::string_view v) {
  if (v.empty() || !IsAlpha(v[0])) return {};
  for (std::size_t i = 1; i < v.size(); ++i) {
    const char c = v[i];
    if (c == ':') return i >= 2 ? v.substr(0, i) : std::string_view();
    if (!IsAlpha(c) && !IsDigit(c) && c != '+' && c != '-' && c != '.') return {};
  }
  return {};
}

// Segments of a path joined to folder ("/" or "/sub/", its names marked),
// escapes decoded and dot segments resolved; a ".." at the root stays there,
// as a browser keeps it there. True when one did. The path's names are
// marked (MarkNameChars).
bool JoinPath(std::string_view folder, std::string_view path, std::string& target, bool& folderForm) {
  std::vector<std::string> segments;
  bool climbed = false;
  auto split = [&segments, &climbed](std::string_view s, bool decode) {
    std::size_t start = 0;
    while (start <= s.size()) {
      std::size_t end = start;
      while (end < s.size() && !IsSep(s[end])) ++end;
      std::string segment =
          decode ? DecodePercentEscapes(s.substr(start, end - start)) : std::string(s.substr(start, end - start));
      if (segment == "..") {
        if (segments.empty())
          climbed = true;
        else
          segments.pop_back();
      } else if (!segment.empty() && segment != ".") {
        segments.push_back(decode ? MarkNameChars(segment) : std::move(segment));
      }
      start = end + 1;
    }
  };
  split(folder, false);
  split(path, true);
  std::size_t last = path.size();
  while (last > 0 && !IsSep(path[last - 1])) --last;
  const std::string lastSegment = DecodePercentEscapes(path.substr(last));
  folderForm = path.empty() || IsSep(path.back()) || lastSegment == "." || lastSegment == "..";
  target = "/";
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (i > 0) target += '/';
    target += segments[i];
  }
  if (folderForm && target.size() > 1) target += '/';
  return climbed;
}

// The path as it resolves from a folder depth levels below the root (0: from
// the root itself, for a path that starts there), in the path's own spelling:
// "." and empty segments dropped, each ".." taking back a segment or a level,
// extra ones dropped at the root. Relative to that folder; from the root it
// starts with '/'.
std::string ClampedPath(std::string_view path, std::size_t depth, bool fromRoot) {
  std::vector<std::string_view> names;
  std::size_t levels = depth;  // levels of the folder still above the path
  bool folder = path.empty();
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !IsSep(path[end])) ++end;
    const std::string_view segment = path.substr(start, end - start);
    const std::string decoded = DecodePercentEscapes(segment);
    folder = end == path.size() && (decoded.empty() || decoded == "." || decoded == "..");
    if (decoded == "..") {
      if (!names.empty())
        names.pop_back();
      else if (levels > 0)
        --levels;
    } else if (!decoded.empty() && decoded != ".") {
      names.push_back(segment);
    }
    start = end + 1;
  }
  std::string out = fromRoot ? "/" : StringMulti(static_cast<int>(depth - levels), "../");
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += '/';
    out += names[i];
  }
  if (folder && !names.empty()) out += '/';
  if (out.empty()) out = "./";
  return out;
}

// The end of the authority that starts at from.
std::size_t AuthorityEnd(std::string_view v, std::size_t from, std::size_t pathEnd) {
  std::size_t end = from;
  while (end < pathEnd && !IsSep(v[end])) ++end;
  return end;
}

// Whether the value starts with the domain or "www." and it, followed by the
// end of the path or a separator; the length of that host part.
std::size_t DomainPrefix(std::string_view path) {
  const std::string domain = LowerAscii(LinkRun().domain);
  if (domain.empty()) return 0;
  for (const std::string& host : {domain, "www." + domain}) {
    if (path.size() >= host.size() && EqualsNoCase(path.substr(0, host.size()), host) &&
        (path.size() == host.size() || IsSep(path[host.size()])))
      return host.size();
  }
  return 0;
}

// Whether a file or folder of that name (escapes decoded) lies in folder.
bool ExistsIn(std::string_view folder, std::string_view segment) {
  const std::string name = MarkNameChars(DecodePercentEscapes(segment));
  if (name.empty() || name == "." || name == "..") return false;
  const auto path = SitePathBelowRoot(std::string(folder) + name);
  return path && (LinkFindFile(*path).has_value() || LinkDirExists(*path));
}

std::string EscapeForAttribute(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::string DecodeCharacterReferences(std::string_view v) {
  if (v.find('&') == std::string_view::npos) return std::string(v);
  static const std::pair<std::string_view, std::string_view> kNamed[] = {
      {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", "\xC2\xA0"}};
  std::string out;
  out.reserve(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] != '&') {
      out += v[i];
      continue;
    }
    const std::size_t semi = v.find(';', i + 1);
    if (semi == std::string_view::npos || semi - i > 12) {
      out += '&';
      continue;
    }
    const std::string_view body = v.substr(i + 1, semi - i - 1);
    bool done = false;
    if (body.size() >= 2 && body[0] == '#') {
      const bool hex = body[1] == 'x' || body[1] == 'X';
      const std::string_view digits = body.substr(hex ? 2 : 1);
      std::uint32_t cp = 0;
      bool ok = !digits.empty();
      for (char c : digits) {
        const int d = hex ? HexValue(c) : (IsDigit(c) ? c - '0' : -1);
        if (d < 0 || cp > 0x10FFFF) {
          ok = false;
          break;
        }
        cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
      }
      if (ok) {
        AppendReferenceUtf8(out, cp);
        done = true;
      }
    } else {
      for (const auto& [name, text] : kNamed) {
        if (EqualsNoCase(body, name) && (body == name || name == "amp" || name == "lt" || name == "gt")) {
          out += text;
          done = true;
          break;
        }
      }
    }
    if (done) {
      i = semi;
    } else {
      out += '&';
    }
  }
  return out;
}

std::string StripUrlBlanks(std::string_view v) {
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!v.empty() && blank(v.front())) v.remove_prefix(1);
  while (!v.empty() && blank(v.back())) v.remove_suffix(1);
  std::string out;
  out.reserve(v.size());
  for (char c : v)
    if (c != '\t' && c != '\r' && c != '\n') out += c;
  return out;
}

std::string DecodePercentEscapes(std::string_view text) {
  if (text.find('%') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = HexValue(text[i + 1]);
      const int lo = HexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

bool IsOwnHost(std::string_view authority) { return IsOwnHost(authority, LinkRun().domain); }

bool IsOwnHost(std::string_view authority, std::string_view domainName) {
  if (authority.find('@') != std::string_view::npos) return false;
  std::string host = LowerAscii(authority);
  if (const std::size_t colon = host.rfind(':'); colon != std::string::npos) {
    const std::string port = host.substr(colon + 1);
    if (!port.empty() && port != "80" && port != "443") return false;
    host.resize(colon);
  }
  const std::string domain = LowerAscii(domainName);
  return !domain.empty() && (host == domain || host == "www." + domain);
}

LinkBase ReadBaseHref(std::string_view rawValue, std::string_view pageFolder) {
  return ReadBaseHref(rawValue, pageFolder, LinkRun().domain);
}

LinkBase ReadBaseHref(std::string_view rawValue, std::string_view pageFolder, std::string_view domain) {
  LinkBase base;
  const std::string v = StripUrlBlanks(DecodeCharacterReferences(rawValue));
  const std::size_t pathEnd = std::min(v.find_first_of("?#"), v.size());
  const std::string_view whole(v);
  std::string_view folder = pageFolder;
  std::string_view path = whole.substr(0, pathEnd);
  const std::string_view scheme = SchemeOf(whole);
  std::size_t hostAt = std::string_view::npos;
  if (!scheme.empty()) {
    if (whole.size() < scheme.size() + 3 || !IsSep(whole[scheme.size() + 1]) || !IsSep(whole[scheme.size() + 2]))
      return {LinkBase::Kind::Foreign, {}};
    hostAt = scheme.size() + 3;
  } else if (path.size() >= 2 && IsSep(path[0]) && IsSep(path[1])) {
    hostAt = 2;
  }
  if (hostAt != std::string_view::npos) {
    const std::size_t hostEnd = AuthorityEnd(whole, hostAt, pathEnd);
    const bool web = scheme.empty() || EqualsNoCase(scheme, "http") || EqualsNoCase(scheme, "https");
    if (!web || !IsOwnHost(whole.substr(hostAt, hostEnd - hostAt), domain)) return {LinkBase::Kind::Foreign, {}};
    path = whole.substr(hostEnd, pathEnd - hostEnd);
    folder = "/";
  } else if (!path.empty() && IsSep(path[0])) {
    folder = "/";
  }
  // A base names a file or a folder; links resolve from its folder.
  std::size_t last = path.size();
  while (last > 0 && !IsSep(path[last - 1])) --last;
  std::string target;
  bool folderForm = false;
  JoinPath(folder, path.substr(0, last), target, folderForm);
  base.kind = LinkBase::Kind::Site;
  base.folder = target == "/" || target.back() == '/' ? target : target + "/";
  return base;
}

LinkReading ReadLink(std::string_view rawValue, std::string_view pageFolder, const LinkBase& base,
                     std::unordered_map<std::string, bool>* known) {
  LinkReading r;
  r.value = StripUrlBlanks(DecodeCharacterReferences(rawValue));
  r.hadReferences = rawValue.find('&') != std::string_view::npos && DecodeCharacterReferences(rawValue) != rawValue;
  const std::string& v = r.value;
  r.pathEnd = std::min(v.find_first_of("?#"), v.size());
  if (r.pathEnd == 0 || isLinkTrash(LowerAscii(v))) return r;  // Ignored

  const std::string_view whole(v);
  const std::string_view scheme = SchemeOf(whole);
  std::size_t hostAt = std::string_view::npos;
  if (!scheme.empty()) {
    // The run opens only the web's own schemes; a value of any other
    // ("geo:", "magnet:", "xmpp:") leads out of the site, wherever its text
    // seems to point. The trash list has left out those it names.
    if (!EqualsNoCase(scheme, "http") && !EqualsNoCase(scheme, "https")) {
      r.kind = LinkReading::Kind::External;
      return r;
    }
    if (whole.size() < scheme.size() + 3 || !IsSep(whole[scheme.size() + 1]) || !IsSep(whole[scheme.size() + 2])) {
      r.kind = LinkReading::Kind::AsToday;
      return r;
    }
    hostAt = scheme.size() + 3;
  } else if (r.pathEnd >= 2 && IsSep(v[0]) && IsSep(v[1])) {
    hostAt = 2;
  }

  std::string_view folder = pageFolder;
  if (base.kind == LinkBase::Kind::Site) folder = base.folder;
  if (hostAt != std::string_view::npos) {
    const std::size_t hostEnd = AuthorityEnd(whole, hostAt, r.pathEnd);
    if (!IsOwnHost(whole.substr(hostAt, hostEnd - hostAt))) {
      r.kind = LinkReading::Kind::External;
      return r;
    }
    r.form = LinkReading::Form::Absolute;
    r.pathAt = hostEnd;
    folder = "/";
  } else if (base.kind == LinkBase::Kind::Foreign) {
    r.kind = LinkReading::Kind::External;
    return r;
  } else if (IsSep(v[0])) {
    r.form = LinkReading::Form::Root;
    folder = "/";
  } else if (v[0] != '.') {
    const std::string_view path = whole.substr(0, r.pathEnd);
    std::size_t first = 0;
    while (first < path.size() && !IsSep(path[first])) ++first;
    const bool dotted = path.find('.') != std::string_view::npos;
    const std::size_t host = DomainPrefix(path);
    const bool ending = dotted && host == 0 && hasDomainExtension(LowerAscii(path));
    // The disk decides only where the text alone would send the link
    // elsewhere: a name of the site is the site's whatever it holds.
    bool named = false;
    if ((dotted || IsSep(path.back())) && (!dotted || host != 0 || ending)) {
      const std::string key = std::string(folder) + '/' + std::string(path.substr(0, first));
      std::optional<bool> seen;
      if (known)
        if (const auto it = known->find(key); it != known->end()) seen = it->second;
      named = seen ? *seen : ExistsIn(folder, path.substr(0, first));
      if (known && !seen) known->emplace(key, named);
    }
    if (!named) {
      if (host != 0) {
        r.form = LinkReading::Form::DomainNoScheme;
        r.pathAt = host;
        folder = "/";
      } else if (!dotted) {
        // A name without '.' that reaches a file or folder is left alone, as
        // it always was; one that reaches nothing is a dead link.
        bool folderForm = false;
        JoinPath(folder, path, r.target, folderForm);
        const std::string key = "=" + r.target;
        std::optional<bool> seen;
        if (known)
          if (const auto it = known->find(key); it != known->end()) seen = it->second;
        bool reaches = false;
        if (seen) {
          reaches = *seen;
        } else if (const auto onDisk = SitePathBelowRoot(r.target)) {
          reaches = LinkFindFile(*onDisk).has_value() || LinkDirExists(*onDisk);
        }
        if (known && !seen) known->emplace(key, reaches);
        if (reaches) {
          r.target.clear();
          return r;  // Ignored
        }
        r.kind = LinkReading::Kind::Missing;
        return r;
      } else if (ending) {
        r.kind = LinkReading::Kind::External;
        return r;
      }
    }
  }

  const std::string_view path = whole.substr(r.pathAt, r.pathEnd - r.pathAt);
  std::size_t last = r.pathEnd;
  while (last > r.pathAt && !IsSep(v[last - 1])) --last;
  r.lastName = last;
  r.kind = LinkReading::Kind::Site;
  r.climbed = JoinPath(folder, path, r.target, r.folderForm);
  if (r.climbed) {
    // Written as it resolves: the copy lies where the browser finds the
    // target, also when the site is read from a disk, which does not stop
    // at the site's root.
    const bool fromRoot = r.form != LinkReading::Form::Relative;
    const auto depth = static_cast<std::size_t>(std::count(folder.begin(), folder.end(), '/')) - 1;
    const std::string clamped = ClampedPath(path, fromRoot ? 0 : depth, fromRoot);
    r.value = r.value.substr(0, r.pathAt) + clamped + r.value.substr(r.pathEnd);
    r.pathEnd = r.pathAt + clamped.size();
    r.lastName = r.pathEnd;
    while (r.lastName > r.pathAt && !IsSep(r.value[r.lastName - 1])) --r.lastName;
  }
  return r;
}

bool ReadAsFolder(LinkReading& r) {
  if (r.kind != LinkReading::Kind::Site || r.folderForm || r.target.size() <= 1) return false;
  const auto path = SitePathBelowRoot(r.target);
  if (!path || !LinkDirExists(*path)) return false;
  r.target += '/';
  r.folderForm = true;
  return true;
}

std::string WrittenLinkValue(const LinkReading& r, std::string_view file, std::string_view encodedName,
                             std::string_view diskFolder, std::string_view prefix, bool rootToPage) {
  const std::string_view v = r.value;
  // The name goes where the value names its target's file, or after a folder.
  const std::string lastName = MarkNameChars(DecodePercentEscapes(v.substr(r.lastName, r.pathEnd - r.lastName)));
  std::string head;
  if (!r.folderForm && EqualsNoCase(lastName, file)) {
    head = std::string(v.substr(0, r.lastName));
  } else {
    head = std::string(v.substr(0, r.pathEnd));
    if (r.pathEnd > r.pathAt && !IsSep(head.back())) head += '/';
    if (r.pathEnd == r.pathAt) head += '/';
  }
  const std::string rest(v.substr(r.pathEnd));

  // The domain goes: what is left is the root-relative path it names.
  if (r.form == LinkReading::Form::DomainNoScheme) head.erase(0, r.pathAt);
  if ((r.form == LinkReading::Form::Root || r.form == LinkReading::Form::DomainNoScheme) && rootToPage &&
      !head.empty() && IsSep(head[0]))
    head = std::string(prefix) + head.substr(1);
  head = MatchSegmentCase(head, diskFolder);
  if (r.hadReferences) return EscapeForAttribute(head) + std::string(encodedName) + EscapeForAttribute(rest);
  return head + std::string(encodedName) + rest;
}

}  // namespace tovalin
