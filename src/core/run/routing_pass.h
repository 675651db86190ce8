// Routing: a file of the new site that passes the extension filter has its
// domain-prefixed and root-relative links made relative to its own folder, so
// the site works from a disk. Everything else in the file keeps its bytes.
// The run writes every page and copy routed; nothing rewrites the new site
// afterwards.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/disk/file_services.h"
#include "core/run/run_context.h"

namespace tovalin {

class RunControls;

// "../" once for every folder level between the new site root (<App>/NNNN/)
// and the file at path.
std::string DepthPrefix(std::string_view root, std::string_view path);

// The text with the five link passes applied for the domain and the depth
// prefix, patterns found without regard to letter case, into out, which it
// fills only when something changed (true). A value left naming the root
// alone becomes "./" (never empty or a bare anchor); script and style text is
// left alone. Without rootRelative, root-relative values are left as they are
// (the passes that finish an expanded page).
bool RouteLinks(std::string_view text, std::string_view domain, std::string_view prefix, bool rootRelative,
                std::string& out);

// What a file of the new site at that depth prefix holds once routed: the
// passes of RouteLinks, then CR LF when it does not end so already (routing
// twice gives what routing once gives); nothing for a file that routing
// leaves as it is.
std::optional<std::string> RoutedIfChanged(std::string_view bytes, std::string_view domain, std::string_view prefix);

// The transform that routes a copy to destination (in the new site) as it is
// written, by the file-extension switch and filters of run.routeAsWritten:
// empty when the run does not route as it writes, or the file does not pass.
CopyTransform CopyRouting(const RunContext& run, const std::string& destination);

}  // namespace tovalin
