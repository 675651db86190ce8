// Reading the links of a written page as a browser would: the href values,
// and their percent escapes decoded.
#pragma once

#include <cctype>
#include <string>
#include <vector>

#include "core/links/link_extraction.h"

namespace tovalin::test {

// The href values of a page, read as a browser reads them (any letter case,
// attributes of start tags only).
inline std::vector<std::string> Hrefs(const std::string& page) {
  std::vector<std::string> links;
  StartTagScanner scanner(page);
  while (const MarkupAttribute* a = scanner.Next())
    if (!a->repeated && IsHrefName(a->name) && a->value) links.push_back(page.substr(a->value->start, a->value->length));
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
