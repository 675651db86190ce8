// The character encoding of a page, as a browser finds it before it reads the
// page's links: a byte-order mark, else the first <meta charset> or <meta
// http-equiv="Content-Type" content="...; charset=..."> in the first 1024
// bytes (found as the HTML prescan finds it: comments, other tags and their
// attributes skipped), else UTF-8. A browser reads a link's bytes in that
// encoding and asks for the name in UTF-8; the page itself keeps its bytes.
#pragma once

#include <string>
#include <string_view>

namespace tovalin {

struct PageEncoding {
  enum class Kind { Utf8, Windows1252, Other };
  Kind kind = Kind::Utf8;
  std::string name;  // Other: the name iconv knows it by ("ISO-8859-2", "CP932")
  bool operator==(const PageEncoding&) const = default;
};

// The encoding the page declares, UTF-8 when it declares none or one no
// browser knows. Looks at the first 1024 bytes only.
PageEncoding FindPageEncoding(std::string_view page);

// The encoding a label names ("latin1" is Windows-1252, "utf-16" is read as
// UTF-8 in a page); false when no browser knows it.
bool EncodingOfLabel(std::string_view label, PageEncoding& encoding);

// A value of the page (its own bytes) as UTF-8; a byte that starts no
// character of the encoding becomes U+FFFD, as a browser reads it.
std::string PageTextToUtf8(std::string_view bytes, const PageEncoding& encoding);

// UTF-8 text as the page's bytes, for a value written into it: a character
// the encoding lacks is written as a numeric character reference ("&#20013;"),
// which the browser reads back as the same character.
std::string Utf8ToPageText(std::string_view utf8, const PageEncoding& encoding);

}  // namespace tovalin
