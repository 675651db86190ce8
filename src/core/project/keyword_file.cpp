#include "core/project/keyword_file.h"

#include "core/disk/file_services.h"

namespace tovalin {

std::string TrimKeyword(std::string_view keyword) {
  const std::size_t first = keyword.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return std::string(keyword.substr(first, keyword.find_last_not_of(" \t") - first + 1));
}

std::vector<std::string> SplitKeywordText(std::string_view text, bool* cut) {
  std::vector<std::string> lines;
  if (cut) *cut = false;
  // The empty list is saved as a line break alone; read back, it is still
  // empty, not one empty keyword.
  if (text == "\r\n" || text == "\n" || text == "\r") return lines;
  std::size_t pos = 0;
  bool more = false;
  while (true) {
    const std::size_t end = text.find_first_of("\r\n", pos);
    if (lines.size() == kMaxKeywordLines) {
      // Anything but a last line too short to be taken is a line left out.
      more = end != std::string_view::npos || text.size() - pos >= 2;
      break;
    }
    if (end == std::string_view::npos) {
      // A last line of one character is dropped, as the keyword files have
      // always been read.
      if (text.size() - pos >= 2) lines.push_back(TrimKeyword(text.substr(pos)));
      break;
    }
    lines.push_back(TrimKeyword(text.substr(pos, end - pos)));
    pos = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    if (pos >= text.size()) break;
  }
  if (cut) *cut = more;
  return lines;
}

std::optional<KeywordFile> ReadKeywordFile(const std::string& path) {
  const auto bytes = LoadFile(path);
  if (!bytes) return std::nullopt;
  const DecodedText text = DecodeText(*bytes);
  KeywordFile file;
  file.isText = text.isText;
  file.badLine = text.badLine;
  file.encoding = text.encoding;
  if (text.isText) file.keywords = SplitKeywordText(text.utf8, &file.cut);
  return file;
}

}  // namespace tovalin
