// General string routines. Text is bytes; case folding is ASCII only, so a
// string and its lower-case copy keep the same byte positions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tovalin {

// Removes every repetition of token at the start (fromStart >= 1) or at the
// end (fromStart < 1). An empty token leaves the text unchanged.
std::string StripString(std::string_view s, std::string_view token, int fromStart);

// Replaces every occurrence of find, left to right, without overlap. An empty
// find leaves the text unchanged.
std::string ReplaceAll(std::string_view s, std::string_view find, std::string_view replacement);

std::string LowerAscii(std::string_view s);
char LowerAscii(char c);
// Every letter that has a lower-case form, not only ASCII ones ("Ærø Loan"
// gives "ærø loan"), code point by code point (Unicode's simple mappings), so
// words of any script fold alike in file names. Bytes that are not UTF-8 stay.
std::string LowerUtf8(std::string_view s);
bool EqualsNoCase(std::string_view a, std::string_view b);
// Position of the first occurrence of needle at or after from, ignoring ASCII
// case; npos when there is none.
std::size_t FindNoCase(std::string_view hay, std::string_view needle, std::size_t from = 0);
bool StartsWith(std::string_view s, std::string_view prefix);
bool EndsWith(std::string_view s, std::string_view suffix);
// The UTF-8 bytes of one code point (a valid one: no surrogate, at most
// U+10FFFF).
void AppendUtf8(std::string& out, char32_t c);
// The code point of the well-formed UTF-8 sequence at bytes[i], its length in
// length; nullopt, with length 1, where none begins there (a stray byte, an
// overlong form, a surrogate, a sequence cut short).
std::optional<char32_t> Utf8At(std::string_view bytes, std::size_t i, std::size_t& length);

}  // namespace tovalin
