// Putting values into report pages.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tovalin {

// text with '&', '<', '>', '"' and '\'' written as character references, so
// that a value from a user's site shows as typed and never becomes markup.
std::string HtmlEscape(std::string_view text);
void AppendHtmlEscaped(std::string& out, std::string_view text);

// A "file://" URL for an absolute path: every byte but letters, digits,
// '-', '.', '_', '~' and '/' is percent-encoded.
std::string FileUrl(std::string_view path);

struct Placeholder {
  std::string_view mark;  // compared exactly, letter case included
  std::string value;
};

// Every occurrence of each mark replaced by its value, in one pass over text.
// Inserted values are never searched again, so a value that reads like a mark
// stays as it is. Where two marks start at the same place, the earlier entry
// of the table wins.
std::string FillPlaceholders(std::string_view text, const std::vector<Placeholder>& table);

}  // namespace tovalin
