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

#include "core/disk/file_services.h"

namespace tovalin {

inline constexpr const char* kExternalLinksFiles = "ExternalLinksFiles.sav";
inline constexpr const char* kExternalLinksLinks = "ExternalLinksLinks.sav";
inline constexpr const char* kBrokenLinksFiles = "BrokenLinksFiles.sav";
inline constexpr const char* kBrokenLinksLinks = "BrokenLinksLinks.sav";

// Appends the records of one page to a pair of record files of the store
// folder (ending in '/'; files to filesName, links to linksName; each ends with its last record's
// "[]", CR LF added). Should either append fail part-way, both files are cut
// back to the last whole pair: they never fall out of step. False when the
// records could not be appended; a failed cut-back is reported as well.
bool AppendRecordPairs(const std::string& store, const char* filesName, const char* linksName, std::string_view files,
                       std::string_view links);

std::string EncodeRecordText(std::string_view text);
std::string DecodeRecordText(std::string_view text);

// Reads a record file one record at a time: it holds one piece of the file
// and the record being read, never the whole file (a big site's record
// files are the largest texts of a run).
class RecordReader {
 public:
  explicit RecordReader(std::size_t piece = 64 * 1024) : piece_(piece ? piece : 1) {}
  // False when the file is missing or cannot be opened; Next then gives
  // nothing.
  bool Open(std::string_view path);
  // The decoded text of the next record (what lies before its "[]"; the CR LF
  // after the "[]" belongs to it). False when no further "[]" follows: text
  // after the last one (a line break, a torn last record) is not a record.
  bool Next(std::string& text);

 private:
  // Reads the next piece after what the buffer holds; false at the end.
  bool ReadMore();

  std::size_t piece_;
  FileSource source_;
  std::string buffer_;
  std::size_t at_ = 0;  // where the next record starts in buffer_
  bool ended_ = true;
};

}  // namespace tovalin
