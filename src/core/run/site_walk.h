// The walk over the user's site folder: every page to the page expansion,
// every other file copied unchanged into the new site, media files counted.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/run/run_context.h"

namespace tovalin {

class RunControls;

// What the walk does with a page: (the run, folder ending in '/', file name,
// controls). The run sets it to do_the_file; tests give their own.
using PageHandler = std::function<void(RunContext&, const std::string&, const std::string&, RunControls&)>;

// The name's last three characters (the whole name when shorter), lower-cased,
// equal one of the filters, lower-cased. An empty list lets nothing pass.
bool PassesFilter(std::string_view name, const std::vector<std::string>& filters);

// The row of the run's lstMediaExtensions (LinkRun()) that a file of that
// name counts in: MediaExtensionRow, the rule of media links.
std::size_t MediaRowOf(std::string_view name);

// A file holding a NUL byte is not text and is never rewritten.
bool IsBinaryText(std::string_view bytes);

// Where a file of the site folder goes in the new site: the run's new site and
// its path below the site folder, named as on disk. Empty when the path is not
// below the site folder.
std::string NewSiteTarget(const RunSettings& run, std::string_view sitePath);

// Walks folder (below the run's site folder, ending in '/' or not): its files
// in name order, then, while Include Subdirectories is on, each subfolder in
// turn. Returns when done or cancelled. The links this thread reads meanwhile
// are the run's (ReadLinksOf).
void ProcessTheDirectory(RunContext& run, const std::string& folder, RunControls& controls,
                         const PageHandler& expandPage);

}  // namespace tovalin
