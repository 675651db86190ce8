// Putting values into report pages.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovalin {

// text with '&', '<', '>', '"' and '\'' written as character references, so
// that a value from a user's site shows as typed and never becomes markup.
std::string HtmlEscape(std::string_view text);
void AppendHtmlEscaped(std::string& out, std::string_view text);

// A "file://" URL for an absolute path: every byte but letters, digits,
// '-', '.', '_', '~' and '/' is percent-encoded.
std::string FileUrl(std::string_view path);

// Where a text made in pieces goes, piece by piece.
using PutBytes = std::function<void(std::string_view)>;

struct Placeholder {
  Placeholder(std::string_view mark, std::string value) : mark(mark), value(std::move(value)) {}
  // A value put in pieces by write, for a value too big to hold whole; write
  // is called again for each occurrence of the mark.
  Placeholder(std::string_view mark, std::function<void(const PutBytes& put)> write)
      : mark(mark), write(std::move(write)) {}
  std::string_view mark;  // compared exactly, letter case included
  std::string value;
  std::function<void(const PutBytes& put)> write;
};

// text with every occurrence of each mark replaced by its value, put in
// pieces, in one pass over text. Inserted values are never searched again, so
// a value that reads like a mark stays as it is. Where two marks start at the
// same place, the earlier entry of the table wins.
void FillPlaceholders(std::string_view text, const std::vector<Placeholder>& table, const PutBytes& put);

}  // namespace tovalin
