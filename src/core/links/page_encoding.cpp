/*
 * Finds the character encoding of a page's bytes and converts between those bytes and UTF-8.
 * FindPageEncoding runs the HTML prescan over the page's first bytes: a byte order mark settles it
 * at once; otherwise comments and other tags are skipped, and each <meta> tag's attributes, read
 * by GetAttribute, are judged by MetaEncoding, which looks labels up in kEncodings through
 * EncodingOfLabel. The resulting PageEncoding chooses one of three ways in PageTextToUtf8 and
 * Utf8ToPageText: UTF-8 read directly, Windows-1252 through Windows1252Char, and any other
 * encoding through iconv in Convert. Bytes that cannot be read become U+FFFD, and characters the
 * page's encoding lacks are written as decimal character references.
 */
#include "core/links/page_encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/base/strings.h"
#include "core/base/text_encoding.h"

namespace tovalin {

namespace {

// Only this many bytes from the page's start are prescanned, so a <meta> that begins later is not
// seen; one cut by the limit is judged by the attributes read before the cut.
constexpr std::size_t kPrescanBytes = 1024;
constexpr char32_t kReplacement = 0xFFFD;

// The HTML whitespace set; vertical tab is not in it.
bool IsSpace(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The encodings a browser knows, each by the name iconv knows it by (empty:
// read as UTF-8; UTF-16 declared in a page read as bytes is read so too) and
// the labels a page may name it by. A label no row holds is no encoding to a
// browser, whatever iconv would make of it ("ebcdic-us").
struct Labels {
  std::string_view name;
  std::string_view labels;  // separated by spaces
};
constexpr Labels kEncodings[] = {
    {"", "unicode-1-1-utf-8 unicode11utf8 unicode20utf8 utf-8 utf8 x-unicode20utf8"},
    {"", "csunicode iso-10646-ucs-2 ucs-2 unicode unicodefeff unicodefffe utf-16 utf-16be utf-16le"},
    {"WINDOWS-1252",
     "ansi_x3.4-1968 ascii cp1252 cp819 csisolatin1 ibm819 iso-8859-1 iso-ir-100 iso8859-1 iso88591 iso_8859-1 "
     "iso_8859-1:1987 l1 latin1 us-ascii windows-1252 x-cp1252 x-user-defined"},
    {"IBM866", "866 cp866 csibm866 ibm866"},
    {"ISO-8859-2", "csisolatin2 iso-8859-2 iso-ir-101 iso8859-2 iso88592 iso_8859-2 iso_8859-2:1987 l2 latin2"},
    {"ISO-8859-3", "csisolatin3 iso-8859-3 iso-ir-109 iso8859-3 iso88593 iso_8859-3 iso_8859-3:1988 l3 latin3"},
    {"ISO-8859-4", "csisolatin4 iso-8859-4 iso-ir-110 iso8859-4 iso88594 iso_8859-4 iso_8859-4:1988 l4 latin4"},
    {"ISO-8859-5", "csisolatincyrillic cyrillic iso-8859-5 iso-ir-144 iso8859-5 iso88595 iso_8859-5 iso_8859-5:1988"},
    {"ISO-8859-6",
     "arabic asmo-708 csiso88596e csiso88596i csisolatinarabic ecma-114 iso-8859-6 iso-8859-6-e iso-8859-6-i "
     "iso-ir-127 iso8859-6 iso88596 iso_8859-6 iso_8859-6:1987"},
    {"ISO-8859-7",
     "csisolatingreek ecma-118 elot_928 greek greek8 iso-8859-7 iso-ir-126 iso8859-7 iso88597 iso_8859-7 "
     "iso_8859-7:1987 sun_eu_greek"},
    {"ISO-8859-8",
     "csiso88598e csisolatinhebrew hebrew iso-8859-8 iso-8859-8-e iso-ir-138 iso8859-8 iso88598 iso_8859-8 "
     "iso_8859-8:1988 visual csiso88598i iso-8859-8-i logical"},
    {"ISO-8859-10", "csisolatin6 iso-8859-10 iso-ir-157 iso8859-10 iso885910 l6 latin6"},
    {"ISO-8859-13", "iso-8859-13 iso8859-13 iso885913"},
    {"ISO-8859-14", "iso-8859-14 iso8859-14 iso885914"},
    {"ISO-8859-15", "csisolatin9 iso-8859-15 iso8859-15 iso885915 iso_8859-15 l9"},
    {"ISO-8859-16", "iso-8859-16"},
    {"KOI8-R", "cskoi8r koi koi8 koi8-r koi8_r"},
    {"KOI8-U", "koi8-ru koi8-u"},
    {"MACINTOSH", "csmacintosh mac macintosh x-mac-roman"},
    {"MAC-CYRILLIC", "x-mac-cyrillic x-mac-ukrainian"},
    {"CP874", "dos-874 iso-8859-11 iso8859-11 iso885911 tis-620 windows-874"},
    {"CP1250", "cp1250 windows-1250 x-cp1250"},
    {"CP1251", "cp1251 windows-1251 x-cp1251"},
    {"CP1253", "cp1253 windows-1253 x-cp1253"},
    {"CP1254",
     "cp1254 csisolatin5 iso-8859-9 iso-ir-148 iso8859-9 iso88599 iso_8859-9 iso_8859-9:1989 l5 latin5 windows-1254 "
     "x-cp1254"},
    {"CP1255", "cp1255 windows-1255 x-cp1255"},
    {"CP1256", "cp1256 windows-1256 x-cp1256"},
    {"CP1257", "cp1257 windows-1257 x-cp1257"},
    {"CP1258", "cp1258 windows-1258 x-cp1258"},
    {"GBK", "chinese csgb2312 csiso58gb231280 gb2312 gb_2312 gb_2312-80 gbk iso-ir-58 x-gbk"},
    {"GB18030", "gb18030"},
    {"BIG5-HKSCS", "big5 big5-hkscs cn-big5 csbig5 x-x-big5"},
    {"EUC-JP", "cseucpkdfmtjapanese euc-jp x-euc-jp"},
    {"ISO-2022-JP", "csiso2022jp iso-2022-jp"},
    {"CP932", "csshiftjis ms932 ms_kanji shift-jis shift_jis sjis windows-31j x-sjis"},
    {"CP949",
     "cseuckr csksc56011987 euc-kr iso-ir-149 korean ks_c_5601-1987 ks_c_5601-1989 ksc5601 ksc_5601 windows-949"},
};

// Labels match only as whole space-separated items, so "latin1" does not match inside "latin10";
// the min with size copes with the last item, where find gives npos.
bool HasLabel(std::string_view labels, std::string_view label) {
  while (!labels.empty()) {
    const std::size_t space = std::min(labels.find(' '), labels.size());
    if (labels.substr(0, space) == label) return true;
    labels.remove_prefix(std::min(space + 1, labels.size()));
  }
  return false;
}

// The WHATWG "get an attribute" step of the prescan, from at; nullopt at the
// end of the bytes looked at, an empty name when the tag ends.
struct Attribute {
  std::string name, value;
};
// Names are lower-cased here and values below, so callers compare with lower-case text only. A '/'
// or '>' that ends a name is left at at, so the next call skips the '/' or reports the end of the
// tag.
std::optional<Attribute> GetAttribute(std::string_view s, std::size_t& at) {
  while (at < s.size() && (IsSpace(s[at]) || s[at] == '/')) ++at;
  if (at >= s.size()) return std::nullopt;
  Attribute a;
  if (s[at] == '>') return a;
  for (;; ++at) {
    if (at >= s.size()) return std::nullopt;
    const char c = s[at];
    // While the name is still empty, a '=' becomes part of it: "=x" gives the name "=x".
    if (c == '=' && !a.name.empty()) {
      ++at;
      break;
    }
    if (IsSpace(c)) {
      while (at < s.size() && IsSpace(s[at])) ++at;
      if (at >= s.size()) return std::nullopt;
      // Whitespace after a name that is not followed by '=' gives an attribute without a value;
      // the next name starts at the byte left at at.
      if (s[at] != '=') return a;
      ++at;
      break;
    }
    if (c == '/' || c == '>') return a;
    a.name += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  while (at < s.size() && IsSpace(s[at])) ++at;
  if (at >= s.size()) return std::nullopt;
  // A quoted value may hold whitespace or '>'; without its closing quote inside the window, the
  // attribute is lost. content="text/html; charset=UTF-8" gives "text/html; charset=utf-8".
  if (s[at] == '"' || s[at] == '\'') {
    const char quote = s[at++];
    const std::size_t end = s.find(quote, at);
    if (end == std::string_view::npos) return std::nullopt;
    a.value = LowerAscii(s.substr(at, end - at));
    at = end + 1;
    return a;
  }
  if (s[at] == '>') return a;
  // An unquoted value stops before '>', which the next call reports as the end of the tag.
  const std::size_t start = at;
  while (at < s.size() && !IsSpace(s[at]) && s[at] != '>') ++at;
  if (at >= s.size()) return std::nullopt;
  a.value = LowerAscii(s.substr(start, at - start));
  return a;
}

// The label after "charset=" in a Content-Type value; nullopt when none.
std::optional<std::string> CharsetOfContent(std::string_view v) {
  std::size_t at = 0;
  // The search is case-sensitive, which works because GetAttribute lower-cased the value. After a
  // "charset" not followed by '=', the search goes on: "charsetx; charset=koi8-r" gives "koi8-r".
  while ((at = v.find("charset", at)) != std::string_view::npos) {
    at += 7;
    while (at < v.size() && IsSpace(v[at])) ++at;
    if (at >= v.size() || v[at] != '=') continue;
    ++at;
    while (at < v.size() && IsSpace(v[at])) ++at;
    if (at >= v.size()) return std::nullopt;
    // A quoted label runs to the same quote character, so "charset='utf-8'" gives "utf-8"; an
    // unclosed quote gives no label at all.
    if (v[at] == '"' || v[at] == '\'') {
      const std::size_t end = v.find(v[at], at + 1);
      if (end == std::string_view::npos) return std::nullopt;
      return std::string(v.substr(at + 1, end - at - 1));
    }
    // An unquoted label stops at whitespace or ';': "charset=utf-8; x" gives "utf-8".
    std::size_t end = at;
    while (end < v.size() && !IsSpace(v[end]) && v[end] != ';') ++end;
    return std::string(v.substr(at, end - at));
  }
  return std::nullopt;
}

// The encoding a <meta> tag declares, its attributes read from at.
std::optional<PageEncoding> MetaEncoding(std::string_view s, std::size_t& at) {
  // The first occurrence of each attribute name counts; later repeats are skipped entirely.
  std::vector<std::string> seen;
  bool gotPragma = false;
  // Empty until a label is found; true when the label came from content, which only counts
  // alongside http-equiv="content-type".
  std::optional<bool> needPragma;
  std::optional<PageEncoding> charset;
  // Follows the last label looked up; an unknown label makes the tag declare nothing, and the
  // prescan goes on to later tags.
  bool charsetKnown = true;
  while (const auto a = GetAttribute(s, at)) {
    if (a->name.empty()) break;
    bool repeated = false;
    for (const auto& name : seen) repeated = repeated || name == a->name;
    if (repeated) continue;
    seen.push_back(a->name);
    PageEncoding found;
    if (a->name == "http-equiv") {
      gotPragma = gotPragma || a->value == "content-type";
    } else if (a->name == "content" && !charset) {
      if (const auto label = CharsetOfContent(a->value)) {
        charsetKnown = EncodingOfLabel(*label, found);
        charset = found;
        needPragma = true;
      }
    } else if (a->name == "charset") {
      charsetKnown = EncodingOfLabel(a->value, found);
      charset = found;
      needPragma = false;
    }
  }
  // <meta content="text/html; charset=koi8-r"> alone gives nullopt; with http-equiv="Content-Type"
  // it gives KOI8-R.
  if (!needPragma || (*needPragma && !gotPragma) || !charsetKnown) return std::nullopt;
  return charset;
}

// Skips a tag's name and attributes from at.
void SkipTag(std::string_view s, std::size_t& at) {
  while (at < s.size() && !IsSpace(s[at]) && s[at] != '>') ++at;
  while (const auto a = GetAttribute(s, at))
    if (a->name.empty()) break;
}

// The character of the UTF-8 sequence at bytes[i] and its length; U+FFFD and
// 1 where no well-formed sequence starts.
char32_t NextUtf8(std::string_view bytes, std::size_t i, std::size_t& length) {
  return Utf8At(bytes, i, length).value_or(kReplacement);
}

void AppendReference(std::string& out, char32_t c) {
  // U+00E9 gives "&#233;".
  out += "&#" + std::to_string(static_cast<std::uint32_t>(c)) + ";";
}

// iconv over the whole text; a sequence it cannot convert is handed to
// stuck (with where it starts), which appends its own and says how many bytes
// it took.
template <typename Stuck>
std::string Convert(const std::string& to, const std::string& from, std::string_view text, Stuck stuck) {
  const iconv_t cd = iconv_open(to.c_str(), from.c_str());
  // When iconv does not know the pair of names, the text comes back unconverted.
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(text);
  std::string out;
  char buffer[256];
  std::size_t at = 0;
  while (at < text.size()) {
    // iconv's signature takes a non-const input pointer although it only reads through it.
    char* in = const_cast<char*>(text.data() + at);
    std::size_t inLeft = text.size() - at;
    char* o = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t done = iconv(cd, &in, &inLeft, &o, &outLeft);
    out.append(buffer, static_cast<std::size_t>(o - buffer));
    // The next position is worked out from what iconv left unread; E2BIG only means the 256-byte
    // buffer is full, so the loop simply goes round again.
    at = text.size() - inLeft;
    if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
      // Any other stop (a sequence iconv cannot convert, or one cut off at the end) goes to stuck,
      // which must take at least one byte or the loop would not advance; the call after it returns
      // the descriptor to its initial state.
      at += stuck(out, at);
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  char* o = buffer;
  std::size_t outLeft = sizeof buffer;
  // With no input, iconv writes what a stateful output encoding needs to get back to its initial
  // state, such as ISO-2022-JP's escape back to ASCII.
  iconv(cd, nullptr, nullptr, &o, &outLeft);
  out.append(buffer, static_cast<std::size_t>(o - buffer));
  iconv_close(cd);
  return out;
}

}  // namespace

// Surrounding whitespace is trimmed and the label lower-cased; the first row holding it wins: "
// Latin1 " gives Windows1252. An unknown label returns false and leaves encoding untouched.
bool EncodingOfLabel(std::string_view labelIn, PageEncoding& encoding) {
  std::string_view label = labelIn;
  while (!label.empty() && IsSpace(label.front())) label.remove_prefix(1);
  while (!label.empty() && IsSpace(label.back())) label.remove_suffix(1);
  const std::string lower = LowerAscii(label);
  for (const auto& [name, labels] : kEncodings) {
    if (!HasLabel(labels, lower)) continue;
    if (name.empty())
      encoding = {};
    else if (name == "WINDOWS-1252")
      encoding = {PageEncoding::Kind::Windows1252, {}};
    else
      encoding = {PageEncoding::Kind::Other, std::string(name)};
    return true;
  }
  return false;
}

PageEncoding FindPageEncoding(std::string_view page) {
  // A UTF-8 or UTF-16 byte order mark ends the search before any <meta> is read.
  if (page.substr(0, 3) == "\xEF\xBB\xBF" || page.substr(0, 2) == "\xFE\xFF" || page.substr(0, 2) == "\xFF\xFE")
    return {};
  const std::string_view s = page.substr(0, kPrescanBytes);
  std::size_t at = 0;
  while (at < s.size()) {
    if (s[at] != '<') {
      ++at;
      continue;
    }
    if (s.substr(at, 4) == "<!--") {
      // The search starts at the comment's second '-', so "<!-->" closes itself; an unclosed
      // comment ends the prescan.
      const std::size_t end = s.find("-->", at + 2);
      if (end == std::string_view::npos) break;
      at = end + 3;
    } else if (at + 5 < s.size() && EqualsNoCase(s.substr(at, 5), "<meta") &&
               (IsSpace(s[at + 5]) || s[at + 5] == '/')) {
      at += 5;
      if (const auto found = MetaEncoding(s, at)) return *found;
    } else if (at + 1 < s.size() &&
               (IsLetter(s[at + 1]) || (s[at + 1] == '/' && at + 2 < s.size() && IsLetter(s[at + 2])))) {
      ++at;
      SkipTag(s, at);
    } else if (at + 1 < s.size() && (s[at + 1] == '!' || s[at + 1] == '/' || s[at + 1] == '?')) {
      const std::size_t end = s.find('>', at);
      if (end == std::string_view::npos) break;
      at = end + 1;
    } else {
      ++at;
    }
  }
  return {};
}

std::string PageTextToUtf8(std::string_view bytes, const PageEncoding& encoding) {
  std::string out;
  out.reserve(bytes.size());
  switch (encoding.kind) {
    case PageEncoding::Kind::Utf8:
      // Well-formed input is copied; otherwise each ill-formed byte becomes U+FFFD: "a\xFFb" gives
      // "a", U+FFFD, "b".
      if (IsWellFormedUtf8(bytes)) return std::string(bytes);
      for (std::size_t i = 0, length = 1; i < bytes.size(); i += length) AppendUtf8(out, NextUtf8(bytes, i, length));
      return out;
    case PageEncoding::Kind::Windows1252:
      // Every byte maps to one character here, so this way never fails.
      for (const char c : bytes) AppendUtf8(out, Windows1252Char(static_cast<unsigned char>(c)));
      return out;
    case PageEncoding::Kind::Other:
      // Each byte iconv cannot convert gives one U+FFFD, and conversion resumes at the next byte.
      return Convert("UTF-8", encoding.name, bytes, [](std::string& o, std::size_t) {
        AppendUtf8(o, kReplacement);
        return std::size_t{1};
      });
  }
  return out;
}

std::string Utf8ToPageText(std::string_view utf8, const PageEncoding& encoding) {
  switch (encoding.kind) {
    case PageEncoding::Kind::Utf8: return std::string(utf8);
    case PageEncoding::Kind::Windows1252: {
      std::string out;
      out.reserve(utf8.size());
      for (std::size_t i = 0, length = 1; i < utf8.size(); i += length) {
        const char32_t c = NextUtf8(utf8, i, length);
        // Below 0x80 and from 0xA0 to 0xFF, Windows-1252 bytes equal their code points.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
          out += static_cast<char>(c);
          continue;
        }
        bool written = false;
        // Otherwise the byte in 0x80 to 0x9F that Windows1252Char maps to c is searched for:
        // U+20AC gives 0x80.
        for (unsigned b = 0x80; b <= 0x9F && !written; ++b) {
          if (Windows1252Char(static_cast<unsigned char>(b)) == c) {
            out += static_cast<char>(b);
            written = true;
          }
        }
        // A character with no byte is written as a reference: U+0100 gives "&#256;".
        if (!written) AppendReference(out, c);
      }
      return out;
    }
    case PageEncoding::Kind::Other:
      // An unconvertible character becomes a reference and its whole UTF-8 sequence is skipped:
      // U+4E2D into ISO-8859-2 gives "&#20013;", and an ill-formed byte gives "&#65533;".
      return Convert(encoding.name, "UTF-8", utf8, [utf8](std::string& o, std::size_t at) {
        std::size_t length = 1;
        AppendReference(o, NextUtf8(utf8, at, length));
        return length;
      });
  }
  return std::string(utf8);
}

}  // namespace tovalin
