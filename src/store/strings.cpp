/*
 * ASCII-only string helpers: stripping a repeated token from one end, replacing every match, case
 * folding, case-insensitive compare and search, and prefix and suffix tests. Case folding touches
 * only A to Z, so multi-byte UTF-8 passes through unchanged.
 */
#include "store/strings.h"

namespace tovalin {

std::string StripString(std::string_view s, std::string_view token, int fromStart) {
  // An empty token would match forever without shrinking s, so the input comes back as is.
  if (token.empty()) return std::string(s);
  if (fromStart >= 1) {
    while (s.substr(0, token.size()) == token) s.remove_prefix(token.size());
  } else {
    while (s.size() >= token.size() && s.substr(s.size() - token.size()) == token)
      s.remove_suffix(token.size());
  }
  return std::string(s);
}

std::string ReplaceAll(std::string_view s, std::string_view find, std::string_view replacement) {
  if (find.empty()) return std::string(s);
  std::string out;
  out.reserve(s.size());
  std::size_t pos = 0;
  for (;;) {
    std::size_t hit = s.find(find, pos);
    if (hit == std::string_view::npos) break;
    out.append(s, pos, hit - pos);
    out.append(replacement);
    // The search resumes after the match, so a replacement is never searched again: "aaa" with a
    // to aa gives six a's.
    pos = hit + find.size();
  }
  out.append(s, pos);
  return out;
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerAscii(std::string_view s) {
  // c - 'A' as unsigned char is below 26 only for A to Z, and that bool shifted left by 5 adds 32:
  // 'A' (65) becomes 'a' (97).
  std::string out(s);
  // Branch-free, so that the compiler can do many bytes at a time.
  for (char& c : out) c = static_cast<char>(c + ((static_cast<unsigned char>(c - 'A') < 26u) << 5));
  return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

std::size_t FindNoCase(std::string_view hay, std::string_view needle, std::size_t from) {
  // An empty needle matches at from itself while from is within hay.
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

}  // namespace tovalin
