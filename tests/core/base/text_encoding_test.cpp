// Text files in the character sets users' editors write: what each decodes to,
// and which files are not text at all.
#include "core/base/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace tovalin::test {
namespace {

// UTF-16 of ASCII text, with its byte-order mark.
std::string Utf16(const std::string& ascii, bool bigEndian) {
  // The mark comes first, then each ASCII byte paired with a zero byte, the zero first for
  // big-endian and second for little-endian.
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char c : ascii) {
    out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
  }
  return out;
}

// Each case gives raw bytes, the encoding DecodeText must report and the UTF-8 it must produce.
TEST(TextEncodingTest, DecodesEachEncodingToUtf8) {
  const std::string cafe = "caf\xC3\xA9";  // café in UTF-8
  struct Case {
    const char* name;
    std::string bytes;
    TextEncoding encoding;
    std::string utf8;
  };
  // A UTF-8 byte-order mark is dropped from the output, and input that is not well-formed UTF-8
  // throughout is decoded as a whole as Windows-1252, even after a UTF-8 mark.
  const Case cases[] = {
      {"ASCII", "rates\r\nhome loan\r\n", TextEncoding::Utf8, "rates\r\nhome loan\r\n"},
      {"UTF-8", cafe + "\n\xE6\x9D\xB1\xE4\xBA\xAC\n\xF0\x9F\x8F\xA0", TextEncoding::Utf8,
       cafe + "\n\xE6\x9D\xB1\xE4\xBA\xAC\n\xF0\x9F\x8F\xA0"},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + cafe + "\r\n", TextEncoding::Utf8WithBom, cafe + "\r\n"},
      {"only a byte-order mark", "\xEF\xBB\xBF", TextEncoding::Utf8WithBom, ""},
      {"empty", "", TextEncoding::Utf8, ""},
      {"UTF-16 LE", Utf16("ab\r\ncd", false), TextEncoding::Utf16LE, "ab\r\ncd"},
      {"UTF-16 BE", Utf16("ab\r\ncd", true), TextEncoding::Utf16BE, "ab\r\ncd"},
      {"UTF-16 LE beyond ASCII: é, a surrogate pair", std::string("\xFF\xFE\xE9\x00\x3C\xD8\xE0\xDF", 8),
       TextEncoding::Utf16LE, "\xC3\xA9\xF0\x9F\x8F\xA0"},
      {"Latin-1", "caf\xE9 au lait\r\n", TextEncoding::Windows1252, cafe + " au lait\r\n"},
      {"Windows-1252's own characters", "\x80 \x93quoted\x94 \x9C\x9F", TextEncoding::Windows1252,
       "\xE2\x82\xAC \xE2\x80\x9Cquoted\xE2\x80\x9D \xC5\x93\xC5\xB8"},
      // One stray byte makes the whole file Windows-1252: no line is decoded
      // on its own, by guesswork.
      {"UTF-8 and one Latin-1 byte", cafe + "\n\xE9", TextEncoding::Windows1252, "caf\xC3\x83\xC2\xA9\n\xC3\xA9"},
      {"a byte-order mark over Latin-1", "\xEF\xBB\xBF\xE9t\xE9", TextEncoding::Windows1252, "\xC3\xA9t\xC3\xA9"},
      // Not well-formed UTF-8, so read as Windows-1252.
      {"an overlong slash", "a\xC0\xAF", TextEncoding::Windows1252, "a\xC3\x80\xC2\xAF"},
      {"an encoded surrogate", "\xED\xA0\x80", TextEncoding::Windows1252, "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
      {"a sequence cut off at the end", "ab\xC3", TextEncoding::Windows1252, "ab\xC3\x83"},
      {"tabs and form feeds are text", "a\tb\fc", TextEncoding::Utf8, "a\tb\fc"},
  };
  // SCOPED_TRACE tags each failure with the case name.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case here must be accepted as text.
    const DecodedText text = DecodeText(c.bytes);
    EXPECT_TRUE(text.isText);
    EXPECT_EQ(text.encoding, c.encoding);
    EXPECT_EQ(text.utf8, c.utf8);
    // Whatever came in, what goes out is UTF-8 without a replacement
    // character.
    EXPECT_TRUE(IsWellFormedUtf8(text.utf8));
    EXPECT_EQ(text.utf8.find("\xEF\xBF\xBD"), std::string::npos);
  }
}

// Each case must be rejected, with badLine the 1-based line holding the first byte that makes the
// file not text.
TEST(TextEncodingTest, TellsFilesThatAreNotTextAndWhere) {
  struct Case {
    const char* name;
    std::string bytes;
    // Lines end at LF, at a lone CR, or at CR LF counted once.
    std::size_t badLine;
  };
  const Case cases[] = {
      {"a NUL byte", std::string("rates\r\nlo\0an\r\n", 14), 2},
      {"a picture", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 2},
      {"UTF-16 without its mark", std::string("r\0a\0t\0e\0s\0", 10), 1},
      {"a control character", "a\nb\nc\x1B[0m", 3},
      {"CR alone ends a line", "a\rb\rc\x01", 3},
      {"CR LF is one line break", "a\r\nb\r\n\x7F", 3},
      {"a C1 control character in UTF-8", "ok\n\xC2\x85", 2},
      {"a replacement character", "caf\xEF\xBF\xBD", 1},
      {"a byte Windows-1252 leaves undefined", "caf\xE9\n\x81", 2},
      {"UTF-16 with a lone surrogate", std::string("\xFF\xFE" "a\0\n\0\x3D\xD8" "b\0", 10), 2},
      {"UTF-16 with a byte left over", std::string("\xFF\xFE" "a\0b", 5), 1},
      {"UTF-16 holding a NUL", std::string("\xFE\xFF\0a\0\0", 6), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedText text = DecodeText(c.bytes);
    EXPECT_FALSE(text.isText);
    EXPECT_EQ(text.badLine, c.badLine);
    // A rejected file yields no decoded text at all.
    EXPECT_TRUE(text.utf8.empty());
  }
}

}  // namespace
}  // namespace tovalin::test
