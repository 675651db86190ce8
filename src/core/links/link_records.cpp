#include "core/links/link_records.h"

namespace tovalin {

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

std::vector<std::string> SplitRecords(std::string_view content) {
  std::vector<std::string> records;
  std::size_t pos = 0;
  for (;;) {
    std::size_t mark = content.find("[]", pos);
    if (mark == std::string_view::npos) break;
    records.push_back(DecodeRecordText(content.substr(pos, mark - pos)));
    pos = mark + 2;
    // The CR LF that ends a record belongs to it.
    if (content.substr(pos, 2) == "\r\n") pos += 2;
  }
  return records;
}

}  // namespace tovalin
