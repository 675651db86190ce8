// The external-links and broken-links tables, read from the link record files
// of the project store (see core/links/link_records.h for their format).
#pragma once

#include <string_view>

#include "core/base/run_settings.h"
#include "core/report/html_text.h"

namespace tovalin {

// Puts the table rows of kind "External" or "Broken" from the run's store: per run of records of
// one page, a page row and one row per link, with a spacer row between runs.
// Every line ends with CR LF; nothing is put when there is nothing to list.
// Links pair with pages by record order alone: a short link file gives empty
// links. The record files are read a piece at a time and each row is put as
// it is made, so a big site's tables are never held whole.
void TabulateLinks(const RunSettings& run, std::string_view kind, const PutBytes& put);

}  // namespace tovalin
