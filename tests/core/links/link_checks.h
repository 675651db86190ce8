// Reading the links of a written page as a browser would: the href values in
// any letter case, and their percent escapes decoded.
#pragma once

#include <cctype>
#include <string>
#include <vector>

#include "core/base/strings.h"
#include "core/links/link_extraction.h"

namespace tovalin::test {

// The href values of a page ("href=" directly followed by the value), found
// in any letter case and read by the page expansion's own scanner: a value
// that does not end inside its tag is no link.
inline std::vector<std::string> Hrefs(const std::string& page) {
  std::vector<std::string> links;
  const std::string lower = LowerAscii(page);
  PageScanner scanner(page);
  for (std::size_t at = lower.find("href="); at != std::string::npos; at = lower.find("href=", at + 1)) {
    const auto tag = scanner.TagBoundsAt(at);
    const auto value = scanner.LinkSpanAt(at);
    if (!value) break;
    if (!tag || value->start + value->length > tag->end) continue;
    links.push_back(page.substr(value->start, value->length));
  }
  return links;
}

// Percent escapes decoded, as a browser does before it asks for a file.
inline std::string DecodePercent(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace tovalin::test
