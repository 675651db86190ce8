/*
 * Decodes a file's bytes into UTF-8 text, or reports that they are not text. DecodeText picks the
 * encoding from a UTF-16 byte-order mark, then a UTF-8 one, then from whether the rest is
 * well-formed UTF-8, and otherwise falls back to Windows-1252 byte by byte. Each character goes
 * through a TextBuilder, which appends it and counts lines until the first control, replacement or
 * out-of-range character. On that failure the text is dropped and the failing line number is kept.
 */
#include "core/base/text_encoding.h"

#include <cstdint>

#include "core/base/strings.h"

namespace tovalin {
namespace {

// Lies above U+10FFFF, so IsTextCharacter refuses it; it stands for a byte that forms no
// character.
constexpr char32_t kNotACharacter = 0xFFFFFFFF;

// Windows-1252's bytes 0x80 to 0x9F; 0 where the code page defines none.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Line breaks, tabs and form feeds belong in a text file; other control
// characters, C1 ones included, do not.
bool IsTextCharacter(char32_t c) {
  if (c == '\t' || c == '\n' || c == '\r' || c == '\f') return true;
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
  // U+FFFD counts as not text, so a file that already holds replacement characters is refused.
  return c != 0xFFFD && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

// Collects the characters of one decoding; stops at the first that is not
// text.
class TextBuilder {
 public:
  explicit TextBuilder(TextEncoding encoding) { result_.encoding = encoding; }
  bool Add(char32_t c) {
    if (!IsTextCharacter(c)) {
      failed_ = true;
      return false;
    }
    AppendUtf8(result_.utf8, c);
    if (c == '\n' || (c == '\r' && next_breaks_ == false)) ++line_;
    return true;
  }
  // A CR LF pair is one line break.
  void NoteCr(bool followedByLf) { next_breaks_ = followedByLf; }
  DecodedText Done() {
    if (failed_) {
      result_.utf8.clear();
      result_.badLine = line_;
      return result_;
    }
    result_.isText = true;
    return result_;
  }

 private:
  DecodedText result_;
  std::size_t line_ = 1;
  bool next_breaks_ = false;
  bool failed_ = false;
};

DecodedText DecodeUtf16(std::string_view bytes, bool bigEndian) {
  TextBuilder text(bigEndian ? TextEncoding::Utf16BE : TextEncoding::Utf16LE);
  const auto unit = [&](std::size_t i) -> char32_t {
    const auto hi = static_cast<std::uint8_t>(bytes[bigEndian ? i : i + 1]);
    const auto lo = static_cast<std::uint8_t>(bytes[bigEndian ? i + 1 : i]);
    return static_cast<char32_t>(hi << 8 | lo);
  };
  const std::size_t end = bytes.size() - bytes.size() % 2;
  for (std::size_t i = 0; i < end; i += 2) {
    char32_t c = unit(i);
    // A high surrogate joins the next unit only when that unit is a low one: D83D DE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. An unpaired surrogate stays as it is, and Add
    // refuses it.
    if (c >= 0xD800 && c <= 0xDBFF && i + 2 < end && unit(i + 2) >= 0xDC00 && unit(i + 2) <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      i += 2;
    }
    text.NoteCr(c == '\r' && i + 2 < end && unit(i + 2) == '\n');
    if (!text.Add(c)) return text.Done();
  }
  // A byte left over is half a character.
  if (end != bytes.size()) text.Add(kNotACharacter);
  return text.Done();
}

}  // namespace

const char* EncodingName(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Utf8: return "UTF-8";
    case TextEncoding::Utf8WithBom: return "UTF-8 (with a byte-order mark)";
    case TextEncoding::Utf16LE: return "UTF-16 (little-endian)";
    case TextEncoding::Utf16BE: return "UTF-16 (big-endian)";
    case TextEncoding::Windows1252: return "Windows-1252";
  }
  // Reached only for a value outside the enumeration.
  return "";
}

char32_t Windows1252Char(unsigned char byte) {
  if (byte < 0x80 || byte > 0x9F) return byte;
  const char32_t c = kWindows1252High[byte - 0x80];
  // A byte the code page leaves undefined comes back unchanged here, whereas in DecodeText it
  // fails.
  return c ? c : byte;
}

bool IsWellFormedUtf8(std::string_view bytes) {
  for (std::size_t i = 0, length = 0; i < bytes.size(); i += length)
    if (!Utf8At(bytes, i, length)) return false;
  return true;
}

DecodedText DecodeText(std::string_view bytes) {
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') return DecodeUtf16(bytes.substr(2), false);
  if (bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF') return DecodeUtf16(bytes.substr(2), true);
  TextEncoding encoding = TextEncoding::Utf8;
  // UTF-16 marks are tested first; a UTF-8 mark is stripped and only changes the encoding
  // reported.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    bytes.remove_prefix(3);
    encoding = TextEncoding::Utf8WithBom;
  }
  const bool utf8 = IsWellFormedUtf8(bytes);
  TextBuilder text(utf8 ? encoding : TextEncoding::Windows1252);
  for (std::size_t i = 0, length = 1; i < bytes.size(); i += length) {
    char32_t c;
    if (utf8) {
      c = Utf8At(bytes, i, length).value_or(kNotACharacter);
    } else {
      const auto byte = static_cast<std::uint8_t>(bytes[i]);
      // A NUL byte stays 0 and fails as a control character.
      c = byte >= 0x80 && byte <= 0x9F ? kWindows1252High[byte - 0x80] : byte;
      // An undefined byte is no character.
      if (c == 0 && byte != 0) c = kNotACharacter;
    }
    text.NoteCr(c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n');
    if (!text.Add(c)) break;
  }
  return text.Done();
}

}  // namespace tovalin
