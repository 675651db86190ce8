// The link record files of a project store: ExternalLinksFiles.sav /
// ExternalLinksLinks.sav and BrokenLinksFiles.sav / BrokenLinksLinks.sav.
// A record is its text, "[]" and CR LF; record i of a ...Files file names the
// page that holds the tag in record i of the matching ...Links file.
//
// A text that holds "[]" itself (a link such as "?a[]=1") would split into two
// records and put the pair out of step, so record texts are encoded: '%'
// becomes "%25" and "[]" becomes "%5B%5D". Decoding gives the text back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tovalin {

inline constexpr const char* kExternalLinksFiles = "ExternalLinksFiles.sav";
inline constexpr const char* kExternalLinksLinks = "ExternalLinksLinks.sav";
inline constexpr const char* kBrokenLinksFiles = "BrokenLinksFiles.sav";
inline constexpr const char* kBrokenLinksLinks = "BrokenLinksLinks.sav";

// Appends the records of one page to a pair of record files of the store
// (files to filesName, links to linksName; each ends with its last record's
// "[]", CR LF added). Should either append fail part-way, both files are cut
// back to the last whole pair: they never fall out of step. False when the
// records could not be appended; a failed cut-back is reported as well.
bool AppendRecordPairs(const char* filesName, const char* linksName, std::string_view files, std::string_view links);

std::string EncodeRecordText(std::string_view text);
std::string DecodeRecordText(std::string_view text);

// The decoded texts of the records in a record file's content. Text after the
// last "[]" (a line break, or a torn last record) is not a record.
std::vector<std::string> SplitRecords(std::string_view content);

}  // namespace tovalin
