#include "core/base/strings.h"

#include <cstdint>
#include <cstring>

namespace tovalin {

std::string StripString(std::string_view s, std::string_view token, int fromStart) {
  if (token.empty()) return std::string(s);
  if (fromStart >= 1) {
    while (s.substr(0, token.size()) == token) s.remove_prefix(token.size());
  } else {
    while (s.size() >= token.size() && s.substr(s.size() - token.size()) == token) s.remove_suffix(token.size());
  }
  return std::string(s);
}

std::string ReplaceAll(std::string_view s, std::string_view find, std::string_view replacement) {
  if (find.empty()) return std::string(s);
  // One character for another ("/" and "\\" in links): in place, no search per hit.
  if (find.size() == 1 && replacement.size() == 1) {
    std::string out(s);
    const char from = find[0];
    const char to = replacement[0];
    for (char& c : out)
      if (c == from) c = to;
    return out;
  }
  std::string out;
  out.reserve(s.size());
  std::size_t pos = 0;
  for (;;) {
    std::size_t hit = s.find(find, pos);
    if (hit == std::string_view::npos) break;
    out.append(s, pos, hit - pos);
    out.append(replacement);
    pos = hit + find.size();
  }
  out.append(s, pos);
  return out;
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerAscii(std::string_view s) {
  std::string out(s);
  // Eight bytes at a time: whole pages are lowered, several times per page.
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  std::size_t i = 0;
  for (; i + 8 <= out.size(); i += 8) {
    std::uint64_t x;
    std::memcpy(&x, out.data() + i, 8);
    const std::uint64_t low7 = x & ~kHigh;
    const std::uint64_t aboveZ = low7 + (0x7f - 'Z') * kOnes;   // high bit: above 'Z'
    const std::uint64_t fromA = low7 + (0x80 - 'A') * kOnes;    // high bit: 'A' or above
    const std::uint64_t upper = ~x & (fromA ^ aboveZ) & kHigh;  // ASCII 'A'..'Z'
    x |= upper >> 2;
    std::memcpy(out.data() + i, &x, 8);
  }
  for (; i < out.size(); ++i) out[i] = LowerAscii(out[i]);
  return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

std::size_t FindNoCase(std::string_view hay, std::string_view needle, std::size_t from) {
  if (needle.empty()) return from <= hay.size() ? from : std::string_view::npos;
  if (needle.size() > hay.size()) return std::string_view::npos;
  const char first = LowerAscii(needle[0]);
  for (std::size_t i = from; i + needle.size() <= hay.size(); ++i) {
    if (LowerAscii(hay[i]) != first) continue;
    if (EqualsNoCase(hay.substr(i, needle.size()), needle)) return i;
  }
  return std::string_view::npos;
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace tovalin
