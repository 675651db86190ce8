/*
 * Record texts are encoded so that a '%' or "[]" inside a text cannot end a record early, and
 * decoding gives the text back. RecordReader streams one record at a time from a FileSource; Open
 * must come before Next. The reader's buffer keeps only the unread tail of the file plus one new
 * piece. AppendRecordPairs adds one page's records to both files of a pair, and on a failed write
 * it cuts both back to their earlier sizes so the pairs stay in step.
 */
#include "core/links/link_records.h"

#include <algorithm>

#include "core/base/error_report.h"
#include "core/disk/file_services.h"

namespace tovalin {

// '%' is escaped too, so that decoding cannot mistake a literal "%5B%5D" in the text for an
// encoded "[]". A lone '[' or ']' is left as it is.
std::string EncodeRecordText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%') {
      out += "%25";
    } else if (text[i] == '[' && i + 1 < text.size() && text[i + 1] == ']') {
      out += "%5B%5D";
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string DecodeRecordText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // "%25" is checked first. For example, "%255B%5D" decodes to "%5B%5D", which is what encoding
    // "%5B%5D" gives.
    if (text.substr(i, 3) == "%25") {
      out += '%';
      i += 2;
    } else if (text.substr(i, 6) == "%5B%5D") {
      out += "[]";
      i += 5;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool RecordReader::Open(std::string_view path) {
  buffer_.clear();
  at_ = 0;
  ended_ = !source_.Open(path);
  return !ended_;
}

bool RecordReader::ReadMore() {
  if (ended_) return false;
  if (at_ > 0) {
    buffer_.erase(0, at_);
    at_ = 0;
  }
  const std::size_t had = buffer_.size();
  buffer_.resize(had + piece_);
  const std::size_t got = source_.Read(buffer_.data() + had, piece_);
  buffer_.resize(had + got);
  ended_ = got == 0;
  return !ended_;
}

bool RecordReader::Next(std::string& text) {
  // Where to look for the end mark: a "[" at the end of what was read may
  // be the first half of one.
  std::size_t from = at_;
  std::size_t mark;
  while ((mark = buffer_.find("[]", from)) == std::string::npos) {
    // The search resumes at the last byte already searched, so a "[" that ended the old buffer
    // still pairs with a "]" read next.
    from = std::max(buffer_.size(), at_ + 1) - 1;
    const std::size_t start = at_;
    if (!ReadMore()) return false;
    from -= start;  // the buffer was moved down by start
  }
  text = DecodeRecordText(std::string_view(buffer_).substr(at_, mark - at_));
  at_ = mark + 2;
  // The CR LF that ends a record belongs to it.
  while (buffer_.size() - at_ < 2 && ReadMore()) {
  }
  if (std::string_view(buffer_).substr(at_, 2) == "\r\n") at_ += 2;
  return true;
}

bool AppendRecordPairs(const std::string& store, const char* filesName, const char* linksName, std::string_view files,
                       std::string_view links) {
  const std::string filesPath = store + filesName;
  const std::string linksPath = store + linksName;
  const auto filesBefore = FileSizeAt(filesPath);
  const auto linksBefore = FileSizeAt(linksPath);
  const char* failed = nullptr;
  if (!filesBefore || !linksBefore)
    failed = !filesBefore ? filesName : linksName;
  else if (AppendText(filesName, store, files) != 0)
    failed = filesName;
  else if (AppendText(linksName, store, links) != 0)
    failed = linksName;
  if (!failed) return true;
  DebugReport({"Link records could not be written:", store + failed, "", "do_the_file.frmProcess"});
  // If either cut-back fails, the pair may be out of step, and that is reported.
  if (filesBefore && linksBefore && !(CutFileBack(filesPath, *filesBefore) && CutFileBack(linksPath, *linksBefore)))
    ReportError({"The link record files could not be put back in step after a failed write:", filesPath, linksPath,
                 "Their reports may pair pages and links wrongly; run the expansion again.", "",
                 "do_the_file.frmProcess"});
  return false;
}

}  // namespace tovalin
