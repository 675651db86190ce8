// The text of a file written in a character set that nobody told us: a text
// file made by the user's own editor, on any system. It comes back as UTF-8
// or, for a file that is not text, as the place that shows it is not.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tovalin {

enum class TextEncoding { Utf8, Utf8WithBom, Utf16LE, Utf16BE, Windows1252 };

// The name a message gives the encoding ("UTF-16 (little-endian)").
const char* EncodingName(TextEncoding encoding);

struct DecodedText {
  // False for a file that is not text: it holds a NUL or another control
  // character (tab, line breaks and form feed aside), a byte that
  // Windows-1252 leaves undefined, a replacement character (text already
  // damaged by an earlier conversion), or, in UTF-16, a surrogate without
  // its pair or a byte left over.
  bool isText = false;
  TextEncoding encoding = TextEncoding::Utf8;
  // The text as UTF-8, without a byte-order mark; empty when not text.
  std::string utf8;
  // When not text: the line (from 1) that shows it.
  std::size_t badLine = 0;
};

// UTF-8 with or without a byte-order mark, UTF-16 with one, and any other
// bytes that are not well-formed UTF-8 as Windows-1252 (the superset of
// Latin-1 that Western editors write). The choice is made for the whole file,
// never line by line, so no character is decoded by guesswork.
DecodedText DecodeText(std::string_view bytes);

// The character of a Windows-1252 byte; a byte the code page leaves
// undefined stands for the control character of its own number, as browsers
// read it.
char32_t Windows1252Char(unsigned char byte);

// Whether the bytes are well-formed UTF-8: shortest forms only, no
// surrogates, nothing above U+10FFFF.
bool IsWellFormedUtf8(std::string_view bytes);

}  // namespace tovalin
