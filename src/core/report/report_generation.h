// The report step at the end of a run: the external-links, broken-links, media
// and summary reports from the templates in <App>, written into the project
// store, then the routing pass over the new site.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "core/base/run_settings.h"
#include "core/report/html_text.h"
#include "core/report/report_progress.h"
#include "core/run/run_control.h"

namespace tovalin {

// What the report step needs from the engine, handed in by whoever runs it.
struct ReportStepHooks {
  // Full path of the first index page in folder (ending in '/'); empty text
  // when there is none, "*err*3" when the folder does not exist. Unset: no
  // index page.
  std::function<std::string(const std::string& folder)> ScanForAnIndexFile;
  // Rewrites every page below folder (the new site, ending in '/'); false
  // when the pass failed. Unset: nothing to route.
  std::function<bool(const std::string& folder)> RouteNav;
  // The site folder as the run read it, for the summary; the project's
  // stored one when empty.
  std::string SiteFolder;
};

// Runs the whole step for the current project, reading the run counters and
// the media lists of frmLists. Marks each of the five stages done in order.
// True when it finished: every report asked for was written and the routing
// pass ran; progress.Finished() was called. Otherwise progress.Failed() was
// called and the step can be run again.
bool GenerateReport(ReportProgress& progress, const ReportStepHooks& hooks);

// The hooks of a real run, for the run page and the headless driver alike:
// the index page from the link resolution, the run's site folder, and the
// routing pass under controls unless the walk wrote the new site routed.
ReportStepHooks RunReportStepHooks(const RunSettings& run, bool routed, RunControls& controls);

// Writes what fill puts as <App>/NNNN_store/<name>.html, a piece at a time,
// replacing an older file only once the new one is complete. False when the
// store folder is missing or the file could not be written.
bool WriteTheReport(std::string_view name, const std::function<void(const PutBytes&)>& fill);

// The rows of the media table from frmLists.lstMediaExtensions and its two
// counter lists; an extension "---" gives a separator row.
std::string BuildMediaRows();

// count / 2 in its shortest decimal form with '.' ("3.5", "4").
std::string HalfCount(std::size_t count);

}  // namespace tovalin
