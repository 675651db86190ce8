// The routing-navigation pass over the new site: every file that passes the
// extension filter has its domain-prefixed and root-relative links made
// relative to its own folder, so the site works from a disk. Everything else
// in the file keeps its bytes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/run_settings.h"
#include "core/disk/file_services.h"
#include "core/run/run_context.h"

namespace tovalin {

class RunControls;

// "../" once for every folder level between the new site root (<App>/NNNN/)
// and the file at path.
std::string DepthPrefix(std::string_view root, std::string_view path);

// The text with the five link passes applied for the domain and the depth
// prefix, patterns found without regard to letter case. A value left naming
// the root alone becomes "./" (never empty or a bare anchor); script and
// style text is left alone.
std::string RouteText(std::string_view text, std::string_view domain, std::string_view prefix);

// RouteText into out, which it fills only when something changed (true);
// without rootRelative, root-relative values are left as they are (the
// passes that finish an expanded page).
bool RouteLinks(std::string_view text, std::string_view domain, std::string_view prefix, bool rootRelative,
                std::string& out);

// What a file of the new site at that depth prefix holds once routed: the
// passes of RouteText, then CR LF when it does not end so already (routing
// twice gives what routing once gives). RoutedIfChanged gives nothing for a
// file that routing leaves as it is.
std::string RoutedBytes(std::string_view bytes, std::string_view domain, std::string_view prefix);
std::optional<std::string> RoutedIfChanged(std::string_view bytes, std::string_view domain, std::string_view prefix);

// While run.routeAsWritten is set, the run writes every page and every copy
// that the pass would rewrite as the pass would leave it, so the new site is
// written once and never rewritten in place; the pass then has nothing left to
// do. The transform for a copy to destination (in the new site): empty when
// the run does not route as it writes or the pass would not rewrite that file.
CopyTransform CopyRouting(const RunContext& run, const std::string& destination);

// Rewrites one file of the new site, named as its folder lists it, in place,
// ending it with CR LF when it does not end so already; a file the passes
// leave as it is is not written. With leaveBinary, a file holding a NUL byte is left as it
// is. False when the file was not rewritten.
bool RouteTheFile(const RunSettings& run, const std::string& path, bool leaveBinary = false);

// Rewrites every passing file of folder and of all folders below it. Reads Use
// File Extension Filters and the filters afresh for every file; never stops
// early.
void RouteNav(const RunSettings& run, const std::string& folder, const RunControls& controls);

}  // namespace tovalin
