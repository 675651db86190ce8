#include "engine/routing_pass.h"

#include <algorithm>

#include "engine/folder_depth.h"
#include "engine/run_control.h"
#include "engine/run_counters.h"
#include "engine/site_walk.h"
#include "store/app_vars.h"
#include "store/error_report.h"
#include "store/file_services.h"
#include "store/strings.h"

namespace tovalin {

namespace {

// Replaces every from by to in one left-to-right scan. A hit whose last
// character is '/' and is followed by another '/' is a protocol-relative link
// ("//host/x") and is left alone: "..//host/x" would be nonsense.
void ReplaceLinks(std::string& text, std::string_view from, std::string_view to) {
  if (from.empty()) return;
  std::size_t hit = text.find(from);
  if (hit == std::string::npos) return;
  const bool slashEnd = from.back() == '/';
  std::string out;
  out.reserve(text.size() + 64);
  std::size_t pos = 0;
  for (; hit != std::string::npos; hit = text.find(from, pos)) {
    const std::size_t after = hit + from.size();
    out.append(text, pos, hit - pos);
    if (slashEnd && after < text.size() && text[after] == '/')
      out.append(from);
    else
      out.append(to);
    pos = after;
  }
  out.append(text, pos, std::string::npos);
  text.swap(out);
}

// The page expansion makes domain-prefixed links relative whatever their
// quoting; so does this pass, or a page's links would work from one folder
// depth only.
constexpr std::string_view kQuotes[] = {"\"", "'", ""};

}  // namespace

std::string DepthPrefix(std::string_view path) {
  const std::string root = NewSitePath();
  if (!StartsWith(path, root)) return {};
  // Counted on the text alone: the path came from a listing of the new site.
  const auto levels = std::count(path.begin() + static_cast<std::ptrdiff_t>(root.size()), path.end(), '/');
  return StringMulti(static_cast<int>(levels), "../");
}

std::string RouteText(std::string_view text, std::string_view domain, std::string_view prefix) {
  const std::string dom = LowerAscii(domain);
  const std::string pre(prefix);
  std::string out = LowerAscii(text);
  for (std::string_view q : kQuotes) {
    const std::string src = "src=" + std::string(q);
    const std::string href = "href=" + std::string(q);
    ReplaceLinks(out, src + dom + "\\", src + pre);
    ReplaceLinks(out, src + dom + "/", src + pre);
    ReplaceLinks(out, href + dom + "/", href + pre);
  }
  for (std::string_view q : kQuotes) {
    const std::string href = "href=" + std::string(q);
    ReplaceLinks(out, href + "/", href + pre);
  }
  ReplaceLinks(out, "\"/imgs", "\"" + pre + "imgs");
  return out;
}

bool RouteTheFile(const std::string& path, bool leaveBinary) {
  // Only the new site is ever rewritten.
  if (!IsInsideRoot(NewSitePath(), path)) return false;
  auto bytes = LoadFile(path);
  if (!bytes) {
    DebugReport({"Something is screwy.  A file that was found during a directory sweep is not found now:  ",
                 "RouteTheFile().frmProcess"});
    return false;
  }
  if (leaveBinary && IsBinaryText(*bytes)) return false;

  std::string text = RouteText(*bytes, AppVars.DomainName, DepthPrefix(path));
  bytes.reset();
  text += "\r\n";
  // In place: the new site is the program's own output, and one temporary
  // file per page would cost more than the whole rewrite.
  if (!OverwriteFile(path, text)) {
    ++Counters().WriteErrors;
    ReportError({"Unable to write file:", path, "", "RouteTheFile().frmProcess"});
    return false;
  }
  return true;
}

void RouteNav(const std::string& folder, const RunControls& controls) {
  const std::string here = AddSlash(folder);
  for (const auto& name : ListFiles(here)) {
    const bool useFilters = controls.UseFileExtensionFilters;
    AppVars.FilePasses = !useFilters || PassesFilter(name, controls.Filters());
    if (AppVars.FilePasses) RouteTheFile(here + name, !useFilters);
    AppVars.FilePasses = false;
  }
  for (const auto& sub : ListFolders(here)) RouteNav(sub, controls);
}

}  // namespace tovalin
