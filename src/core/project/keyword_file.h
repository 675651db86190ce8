// Keyword files: a project's keyword list (NNNN.key) and a user's own text
// file, one keyword a line, in whatever character set the user's editor
// wrote. The keyword page, the desktop's run and the headless driver all read
// them here, so that each uses the keywords the page shows.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/text_encoding.h"

namespace tovalin {

// The most lines a keyword file gives.
inline constexpr std::size_t kMaxKeywordLines = 100001;

// A keyword without the blanks (spaces, tabs) at its ends.
std::string TrimKeyword(std::string_view keyword);

// The keywords of a keyword file's text: one a line, a line ending in CR LF,
// LF or CR alone, blanks at both ends trimmed; a last line without a line
// break is taken when it holds at least two characters; a text that is one
// line break alone (the empty list as saved) holds none. At most
// kMaxKeywordLines lines are taken; cut (when given) tells whether more were
// left.
std::vector<std::string> SplitKeywordText(std::string_view text, bool* cut = nullptr);

struct KeywordFile {
  // False for a file that is not text; badLine names the line that shows it.
  bool isText = false;
  std::size_t badLine = 0;
  TextEncoding encoding = TextEncoding::Utf8;
  // UTF-8, as SplitKeywordText gives them.
  std::vector<std::string> keywords;
  bool cut = false;
};

// The file decoded (DecodeText) and split; nothing when it cannot be read.
std::optional<KeywordFile> ReadKeywordFile(const std::string& path);

}  // namespace tovalin
