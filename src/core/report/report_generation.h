// The report step at the end of a run: the external-links, broken-links, media
// and summary reports from the templates in <App>, written into the project
// store.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "core/base/run_settings.h"
#include "core/links/link_resolution.h"
#include "core/report/html_text.h"
#include "core/report/report_progress.h"

namespace tovalin {

// What the report step needs from the engine, handed in by whoever runs it.
struct ReportStepHooks {
  // The first index page in folder (ending in '/'). Unset: no index page.
  std::function<IndexFile(const std::string& folder)> ScanForAnIndexFile;
  // The walk stopped before the whole site was walked (Cancel, a signal).
  bool Incomplete = false;
};

// Runs the whole step for the run's project, reading the run counters: the
// reports from the templates in run.appPath, written into run.store. Marks
// each of the five stages done in order; the last, the new site's links made
// relative, was done as the walk wrote the new site. True when it finished:
// every report asked for was written; progress.Finished() was called.
// Otherwise progress.Failed() was called and the step can be run again.
bool GenerateReport(const RunSettings& run, ReportProgress& progress, const ReportStepHooks& hooks);

// The hooks of a real run, for the run page and the headless driver alike:
// the index page from the link resolution, for the run's lists.
ReportStepHooks RunReportStepHooks(const RunSettings& run, bool incomplete);

// Writes what fill puts as <name>.html in the run's store, a piece at a time,
// replacing an older file only once the new one is complete. False when the
// store folder is missing or the file could not be written.
bool WriteTheReport(const RunSettings& run, std::string_view name, const std::function<void(const PutBytes&)>& fill);

// The rows of the media table from the run's lstMediaExtensions and the
// media counts per row (Counters()); an extension "---" gives a separator row.
std::string BuildMediaRows(const RunSettings& run);

// count / 2 in its shortest decimal form with '.' ("3.5", "4").
std::string HalfCount(std::size_t count);

}  // namespace tovalin
