#include "core/run/routing_pass.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "core/base/strings.h"
#include "core/disk/file_services.h"
#include "core/links/folder_depth.h"
#include "core/links/link_extraction.h"
#include "core/links/link_reading.h"
#include "core/run/run_control.h"
#include "core/run/site_walk.h"

namespace tovalin {

std::string DepthPrefix(std::string_view root, std::string_view path) {
  if (!StartsWith(path, root)) return {};
  // Counted on the text alone: the path came from a listing of the new site.
  const auto levels = std::count(path.begin() + static_cast<std::ptrdiff_t>(root.size()), path.end(), '/');
  return StringMulti(static_cast<int>(levels), "../");
}

// One scan in place of the five passes over the whole text. The passes
// change link values only: the src and href attributes of start tags, read as
// a browser reads the page, so text, comments, scripts, styles, other
// attributes and a repeated attribute keep their bytes. In a value the passes
// for its attribute are tried in order, and a later one sees what an earlier
// one left; a double-quoted value that starts with "/imgs" gets the prefix
// before "imgs". A root-relative value is made relative in a "src" as in an
// "href". A value that would come out empty, or as a bare query or fragment,
// names the same folder as "./" would: it becomes "./", "./?q", "./#x". The
// page expansion makes domain-prefixed links relative whatever their quoting;
// so does this pass, or a page would work from one folder depth only.
// Patterns are compared without regard to case in the text itself: a
// lower-case copy of a big page would cost as much memory as the page.
bool RouteLinks(std::string_view text, std::string_view domain, std::string_view pagePrefix, bool rootRelative,
                std::string& out) {
  const std::string_view t = text;
  const std::string dom = LowerAscii(domain);
  const std::string domBack = dom + "\\";
  const std::string domSlash = dom + "/";
  bool changed = false;
  std::size_t copied = 0;  // t before this is in out
  // Replaces the len bytes at pos by with.
  auto replace = [&](std::size_t pos, std::size_t len, std::string_view with) {
    if (!changed) {
      out.clear();
      out.reserve(t.size() + 256);
      changed = true;
    }
    out.append(text, copied, pos - copied);
    out.append(with);
    copied = pos + len;
  };

  // Under a <base> inside the site, the page's links resolve from the base's
  // folder: a root value made relative must climb from there. The base's own
  // value resolves from the page.
  std::string basePrefix(pagePrefix);
  std::size_t baseValue = std::string_view::npos;
  if (const auto span = FindBaseHref(t)) {
    baseValue = span->start;
    const LinkBase b = ReadBaseHref(t.substr(span->start, span->length),
                                    "/" + StringMulti(static_cast<int>(pagePrefix.size() / 3), "_/"), domain);
    if (b.kind == LinkBase::Kind::Site)
      basePrefix = StringMulti(static_cast<int>(std::count(b.folder.begin(), b.folder.end(), '/')) - 1, "../");
  }
  StartTagScanner markup(t);
  while (const MarkupAttribute* attribute = markup.Next()) {
    if (attribute->repeated || !attribute->value) continue;
    const bool src = EqualsNoCase(attribute->name, "src");
    if (!src && !IsHrefName(attribute->name)) continue;
    const std::size_t value = attribute->value->start;
    const std::string_view v = t.substr(value, attribute->value->length);
    auto at = [&](std::size_t pos, std::string_view s) {
      return pos - value <= v.size() && v.size() - (pos - value) >= s.size() &&
             EqualsNoCase(v.substr(pos - value, s.size()), s);
    };
    // Whether the value ends at q, or only a query or fragment follows.
    auto endsAt = [&](std::size_t q) { return q - value >= v.size() || v[q - value] == '?' || v[q - value] == '#'; };
    // A '/' that ends a replaced part must not be followed by another:
    // "//host/x" is a protocol-relative link to another host, and
    // "..//host/x" nonsense.
    auto singleSlashAt = [&](std::size_t slash) { return slash + 1 - value >= v.size() || v[slash + 1 - value] != '/'; };

    // p: where the value goes on in t. Once a pass has put a non-empty
    // prefix in front, no later pass can match this value.
    std::size_t p = value;
    bool done = false;
    const std::string_view prefix = value == baseValue ? pagePrefix : std::string_view(basePrefix);
    auto pass = [&](bool matches, std::size_t len) {
      if (done || !matches) return;
      const bool nothingLeft = prefix.empty() && endsAt(p + len);
      replace(p, len, nothingLeft ? std::string_view("./") : prefix);
      p += len;
      done = nothingLeft || !prefix.empty();
    };
    if (src) {
      pass(at(p, domBack), domBack.size());
      pass(at(p, domSlash) && singleSlashAt(p + dom.size()), domSlash.size());
    } else {
      pass(at(p, domSlash) && singleSlashAt(p + dom.size()), domSlash.size());
    }
    if (rootRelative) pass(at(p, "/") && singleSlashAt(p), 1);
    if (!done && attribute->quote == '"' && at(p, "/imgs")) replace(p, 1, prefix);
  }
  if (changed) out.append(text, copied, std::string::npos);
  return changed;
}

std::optional<std::string> RoutedIfChanged(std::string_view bytes, std::string_view domain, std::string_view prefix) {
  // A file the passes leave as it is is not copied: a big page would be held
  // twice.
  std::string routed;
  if (!RouteLinks(bytes, domain, prefix, true, routed)) {
    if (EndsWith(bytes, "\r\n")) return std::nullopt;
    routed.reserve(bytes.size() + 2);
    routed.assign(bytes);
  }
  if (!EndsWith(routed, "\r\n")) routed += "\r\n";
  return routed;
}

CopyTransform CopyRouting(const RunContext& run, const std::string& destination) {
  const RunControls* controls = run.routeAsWritten;
  if (!controls) return {};
  // As the walk decides whether a file is a page: by its name, or, without
  // filters, by its bytes.
  const bool useFilters = controls->UseFileExtensionFilters;
  const std::size_t slash = destination.find_last_of('/');
  const std::string_view name = std::string_view(destination).substr(slash == std::string::npos ? 0 : slash + 1);
  if (useFilters && !PassesFilter(name, controls->Filters())) return {};
  std::string prefix = DepthPrefix(run.settings.newSite, destination);
  std::string key = "route " + run.settings.domain + (useFilters ? " " : " text ") + prefix;
  // The copy writer's threads run it: it holds what it needs.
  return {[domain = run.settings.domain, prefix = std::move(prefix),
           leaveBinary = !useFilters](std::string_view bytes) -> std::optional<std::string> {
            if (leaveBinary && IsBinaryText(bytes)) return std::nullopt;
            return RoutedIfChanged(bytes, domain, prefix);
          },
          std::move(key)};
}

}  // namespace tovalin
