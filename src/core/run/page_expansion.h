// Expanding one page of the user's site: every "href" classified, a
// keyworded copy made for each internal page link, external and broken links
// recorded, and the page written into the new site under its own name. The
// page keeps its bytes: only the link values the expansion points elsewhere
// and the domain-prefixed and /imgs values of the finishing passes change.
#pragma once

#include <string>

#include "core/run/run_context.h"

namespace tovalin {

class RunControls;

// Expands the page named name (as the walk lists it) in folder, the walk's
// current folder below the run's site folder, into the run's new site.
// controls is read before each link search; a page cancelled midway is not
// written.
void do_the_file(RunContext& run, const std::string& folder, const std::string& name, RunControls& controls);

}  // namespace tovalin
