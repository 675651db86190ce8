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

namespace {

// A '/' that ends a replaced part must not be followed by another: "//host/x"
// is a protocol-relative link to another host, and "..//host/x" nonsense.
bool SingleSlashAt(std::string_view t, std::size_t slash) { return slash + 1 >= t.size() || t[slash + 1] != '/'; }

// The code of a script or style element: from the '>' of its opening tag on
// to the end of its closing tag (or of the text when it is never closed).
struct CodeSpan {
  std::size_t start = std::string_view::npos;
  std::size_t end = std::string_view::npos;
};

bool IsTagEnd(char c) { return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// The first script or style element whose opening tag starts at or after from.
CodeSpan NextCode(std::string_view t, std::size_t from) {
  constexpr auto npos = std::string_view::npos;
  while (from < t.size()) {
    const void* hit = std::memchr(t.data() + from, '<', t.size() - from);
    if (!hit) break;
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - t.data());
    from = at + 1;
    for (const std::string_view name : {std::string_view("script"), std::string_view("style")}) {
      const std::size_t after = at + 1 + name.size();
      if (after > t.size() || !EqualsNoCase(t.substr(at + 1, name.size()), name)) continue;
      if (after < t.size() && !IsTagEnd(t[after])) continue;
      const std::size_t gt = t.find('>', after);
      if (gt == npos) return {t.size(), t.size()};
      const std::string closing = "</" + std::string(name);
      const std::size_t close = FindNoCase(t, closing, gt + 1);
      const std::size_t closeGt = close == npos ? npos : t.find('>', close);
      return {gt + 1, closeGt == npos ? t.size() : closeGt + 1};
    }
  }
  return {};
}

// Where the href value of the first <base> element outside script and style
// lies in t.
std::optional<ValueSpan> BaseHrefIn(std::string_view t, CodeSpan code) {
  for (std::size_t at = FindNoCase(t, "<base"); at != std::string_view::npos; at = FindNoCase(t, "<base", at + 1)) {
    if (at + 5 < t.size() && !IsTagEnd(t[at + 5])) continue;
    while (code.end <= at) code = NextCode(t, code.end);
    if (code.start <= at) continue;
    const std::size_t close = t.find('>', at);
    if (close == std::string_view::npos) return std::nullopt;
    if (auto span = FindHrefValue(t.substr(at, close - at + 1))) {
      span->start += at;
      return span;
    }
  }
  return std::nullopt;
}

}  // namespace

std::string DepthPrefix(std::string_view root, std::string_view path) {
  if (!StartsWith(path, root)) return {};
  // Counted on the text alone: the path came from a listing of the new site.
  const auto levels = std::count(path.begin() + static_cast<std::ptrdiff_t>(root.size()), path.end(), '/');
  return StringMulti(static_cast<int>(levels), "../");
}

// One scan in place of the five passes over the whole text; the result is the
// same as running them in order. At every "src=" and "href=" (with a double
// quote, an apostrophe or no quote) the passes for that attribute are tried in
// order on the value, and a later one sees what an earlier one left; every
// double quote followed by "/imgs" gets the prefix before "imgs". A
// root-relative value is made relative in a "src" as in an "href". A value
// that would come out empty, or as a bare query or fragment, names the same
// folder as "./" would: it becomes "./", "./?q", "./#x". The code of script
// and style elements is left alone. The page expansion makes domain-prefixed
// links relative whatever their quoting; so does this pass, or a page would
// work from one folder depth only. Patterns are compared without regard to
// case in the text itself: a lower-case copy of a big page would cost as much
// memory as the page.
bool RouteLinks(std::string_view text, std::string_view domain, std::string_view pagePrefix, bool rootRelative,
                std::string& out) {
  const std::string_view t = text;
  const std::string dom = LowerAscii(domain);
  const std::string domBack = dom + "\\";
  const std::string domSlash = dom + "/";
  bool changed = false;
  std::size_t copied = 0;  // t before this is in out
  auto at = [&t](std::size_t pos, std::string_view s) {
    return pos <= t.size() && t.size() - pos >= s.size() && EqualsNoCase(t.substr(pos, s.size()), s);
  };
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

  // Only double quotes and '=' matter; both are found with memchr.
  const char* const base = t.data();
  auto next = [&](char c, std::size_t from) -> std::size_t {
    if (from >= t.size()) return t.size();
    const void* hit = std::memchr(base + from, c, t.size() - from);
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - base) : t.size();
  };
  std::size_t nextQuote = next('"', 0);
  std::size_t nextEquals = next('=', 0);
  CodeSpan code = NextCode(t, 0);
  // Under a <base> inside the site, the page's links resolve from the base's
  // folder: a root value made relative must climb from there. The base's own
  // value resolves from the page.
  std::string basePrefix(pagePrefix);
  std::size_t baseValue = std::string_view::npos;
  if (const auto span = BaseHrefIn(t, code)) {
    baseValue = span->start;
    const LinkBase b = ReadBaseHref(t.substr(span->start, span->length),
                                    "/" + StringMulti(static_cast<int>(pagePrefix.size() / 3), "_/"), domain);
    if (b.kind == LinkBase::Kind::Site)
      basePrefix = StringMulti(static_cast<int>(std::count(b.folder.begin(), b.folder.end(), '/')) - 1, "../");
  }
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (nextQuote < i) nextQuote = next('"', i);
    if (nextEquals < i) nextEquals = next('=', i);
    i = std::min(nextQuote, nextEquals);
    if (i >= t.size()) break;
    while (code.end <= i) code = NextCode(t, code.end);
    if (code.start <= i) {
      i = code.end - 1;  // script or style text: code, not links
      continue;
    }
    if (t[i] == '"') {
      if (at(i + 1, "/imgs")) {
        replace(i + 1, 1, basePrefix);
        ++i;
      }
      continue;
    }
    if (t[i] != '=') continue;
    const bool src = i >= 3 && at(i - 3, "src");
    const bool href = i >= 4 && at(i - 4, "href");
    if (!src && !href) continue;
    std::size_t value = i + 1;
    const char quote = value < t.size() && (t[value] == '"' || t[value] == '\'') ? t[value] : '\0';
    if (quote) ++value;
    // Whether the value ends at q, or only a query or fragment follows.
    auto endsAt = [&](std::size_t q) {
      if (q >= t.size()) return true;
      const char c = t[q];
      if (c == '?' || c == '#') return true;
      return quote ? c == quote : c == '>' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
    };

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
      pass(at(p, domSlash) && SingleSlashAt(t, p + dom.size()), domSlash.size());
    } else {
      pass(at(p, domSlash) && SingleSlashAt(t, p + dom.size()), domSlash.size());
    }
    if (rootRelative) pass(at(p, "/") && SingleSlashAt(t, p), 1);
    if (p == value) continue;  // untouched: its quote is looked at next
    if (!done && quote == '"' && at(p, "/imgs")) {
      replace(p, 1, prefix);
      p += 1;
    }
    i = p - 1;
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
