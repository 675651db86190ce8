// The external-links and broken-links tables, read from the link record files
// of the project store (see engine/link_records.h for their format).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tovalin {

// The decoded text of the record that starts at pos (a 0-based offset into a
// record file's text): what lies before the next "[]". With advance 1, pos
// moves past the "[]" and the CR LF after it; any other advance leaves pos.
// No further "[]": empty text, pos unchanged.
std::string GetLineFromText(std::size_t& pos, std::string_view text, int advance);

// How many consecutive records from pos on decode to exactly line; pos moves
// past them, to the first record that differs.
std::size_t GetRepeatingLines(std::size_t& pos, std::string_view text, std::string_view line);

// The table rows of kind "External" or "Broken": per run of records of one
// page, a page row and one row per link, with a spacer row between runs.
// Every line ends with CR LF; empty text when there is nothing to list. Loads
// the page file into frmLists.rtbReportTemp and the link file into
// frmLists.rtbReportTemp2, and empties both once the rows are made (a big
// site's records are not kept through the rest of the report step).
std::string TabulateLinks(std::string_view kind);

}  // namespace tovalin
