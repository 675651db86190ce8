/*
 * Reads page text the way a browser's tokenizer does and hands out the attributes of start tags
 * one at a time. Next takes them from a buffer that NextTag refills one tag at a time. NextTag
 * walks from pos_ past comments, end tags, doctypes and raw-text bodies, and ReadTag parses a
 * single tag into the buffer as offsets into the text. A pointer from Next must be used before the
 * next call, because a refill clears the buffer.
 */
#include "core/links/link_extraction.h"

#include <cstring>
#include <iterator>

#include "core/base/strings.h"

namespace tovalin {

namespace {

constexpr std::size_t npos = std::string_view::npos;

// CR counts: a browser reads it as LF.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Elements whose text holds no markup: it runs to their end tag.
constexpr std::string_view kRawText[] = {"script", "style",  "textarea", "title",
                                         "xmp",    "iframe", "noembed",  "noframes"};

// Where the end tag of a raw-text element named name starts, at or after
// from: "</" and the name, then a blank, '/' or '>'. npos when there is none.
std::size_t EndTagOf(std::string_view t, std::string_view name, std::size_t from) {
  // Each "</" is tried in turn; one whose name differs or runs on, as in "</scripts", is skipped.
  for (std::size_t at = FindNoCase(t, "</", from); at != npos; at = FindNoCase(t, "</", at + 2)) {
    const std::size_t after = at + 2 + name.size();
    // Later hits lie further on, so none of them can fit either; "</style" as the page's last
    // bytes closes nothing.
    if (after >= t.size()) return npos;
    if (EqualsNoCase(t.substr(at + 2, name.size()), name) && (IsBlank(t[after]) || t[after] == '/' || t[after] == '>'))
      return at;
  }
  return npos;
}

// The attributes whose repetition is told (MarkupAttribute::repeated).
constexpr std::string_view kTold[] = {"href", "xlink:href", "src"};

}  // namespace

bool IsHrefName(std::string_view name) { return EqualsNoCase(name, "href") || EqualsNoCase(name, "xlink:href"); }

const MarkupAttribute* StartTagScanner::Next() {
  while (next_ >= attrs_.size()) {
    if (!NextTag()) return nullptr;
  }
  return &attrs_[next_++];
}

std::size_t StartTagScanner::ReadTag(std::size_t lt, bool keep) {
  const std::string_view t = t_;
  const std::size_t n = t.size();
  std::size_t i = lt + 1;
  while (i < n && !IsBlank(t[i]) && t[i] != '/' && t[i] != '>') ++i;
  const std::string_view tagName = t.substr(lt + 1, i - lt - 1);
  const std::size_t first = attrs_.size();
  // The names the link model reads, met before in this tag.
  bool seen[std::size(kTold)] = {};
  for (;;) {
    while (i < n && (IsBlank(t[i]) || t[i] == '/')) ++i;
    if (i >= n) return npos;
    if (t[i] == '>') break;
    MarkupAttribute a;
    const std::size_t nameAt = i++;  // a leading '=' belongs to the name
    while (i < n && !IsBlank(t[i]) && t[i] != '/' && t[i] != '>' && t[i] != '=') ++i;
    a.name = t.substr(nameAt, i - nameAt);
    while (i < n && IsBlank(t[i])) ++i;
    // A page that ends after a name and blanks is inside an unclosed tag, so the whole tag is
    // dropped.
    if (i >= n) return npos;
    if (t[i] == '=') {
      ++i;
      while (i < n && IsBlank(t[i])) ++i;
      if (i >= n) return npos;
      if (t[i] == '"' || t[i] == '\'') {
        a.quote = t[i];
        // memchr finds the matching quote however far away it is, which lets a quoted value hold
        // '>' and '<'; with no closing quote, the tag never ends.
        const void* close = std::memchr(t.data() + i + 1, a.quote, n - i - 1);
        if (!close) return npos;
        const auto end = static_cast<std::size_t>(static_cast<const char*>(close) - t.data());
        a.value = ValueSpan{i + 1, end - i - 1};
        i = end + 1;
      } else {
        // An unquoted value stops only at a blank or '>', so a slash stays in it: in "<a href=x/>"
        // the value is "x/".
        const std::size_t v = i;
        while (i < n && !IsBlank(t[i]) && t[i] != '>') ++i;
        if (i >= n) return npos;
        a.value = ValueSpan{v, i - v};
      }
    }
    // End tags pass keep as false, so their attributes are parsed only to find the closing '>' and
    // are never stored.
    if (keep) {
      for (std::size_t k = 0; k < std::size(kTold); ++k) {
        if (!EqualsNoCase(a.name, kTold[k])) continue;
        a.repeated = seen[k];
        seen[k] = true;
      }
      a.tagName = tagName;
      a.tag.start = lt;
      attrs_.push_back(a);
    }
  }
  // The closing '>' is known only now, so every attribute stored from this tag gets its end here.
  for (std::size_t k = first; k < attrs_.size(); ++k) attrs_[k].tag.end = i;
  return i + 1;
}

bool StartTagScanner::NextTag() {
  const std::string_view t = t_;
  const std::size_t n = t.size();
  attrs_.clear();
  next_ = 0;
  while (pos_ < n) {
    const void* hit = std::memchr(t.data() + pos_, '<', n - pos_);
    if (!hit) break;
    const auto lt = static_cast<std::size_t>(static_cast<const char*>(hit) - t.data());
    const char c = lt + 1 < n ? t[lt + 1] : '\0';
    std::size_t after = npos;  // where markup goes on; npos: the page ends in this one
    if (IsLetter(c)) {
      after = ReadTag(lt, true);
      if (after != npos) {
        std::size_t nameEnd = lt + 1;
        while (nameEnd < n && !IsBlank(t[nameEnd]) && t[nameEnd] != '/' && t[nameEnd] != '>') ++nameEnd;
        const std::string_view name = t.substr(lt + 1, nameEnd - lt - 1);
        // After plaintext nothing is markup, so the scan stops, but this tag's own attributes are
        // still handed out.
        if (EqualsNoCase(name, "plaintext")) {
          pos_ = n;
          return !attrs_.empty();
        }
        for (const std::string_view raw : kRawText) {
          if (!EqualsNoCase(name, raw)) continue;
          const std::size_t end = EndTagOf(t, raw, after);
          // A raw-text element that is never closed swallows the rest of the page.
          after = end == npos ? n : end;
          break;
        }
      } else {
        // The tag runs to the page's end, so its partial attributes are discarded and the npos
        // below ends the scan.
        attrs_.clear();
      }
    } else if (c == '/') {
      const char d = lt + 2 < n ? t[lt + 2] : '\0';
      if (IsLetter(d)) {
        after = ReadTag(lt + 1, false);  // an end tag: its attributes count for nothing
      } else if (d == '>') {
        after = lt + 3;
      } else {
        // Any other "</" form is treated as a bogus comment that runs to the next '>'.
        const std::size_t gt = t.find('>', lt + 2);
        after = gt == npos ? npos : gt + 1;
      }
    } else if (c == '!' && t.substr(lt + 2, 2) == "--") {
      // "<!-->" and "<!--->" close at once; "--!>" closes too.
      const std::size_t close = t.find("-->", lt + 2);
      const std::size_t bang = t.find("--!>", lt + 4);
      // The earlier of "-->" and "--!>" closes the comment; with neither, after stays npos and the
      // rest of the page is comment.
      if (close != npos && (bang == npos || close < bang)) {
        after = close + 3;
      } else if (bang != npos) {
        after = bang + 4;
      }
    } else if (c == '!' || c == '?') {
      const std::size_t gt = t.find('>', lt + 2);
      after = gt == npos ? npos : gt + 1;
    } else {
      after = lt + 1;  // a '<' in running text
    }
    if (after == npos) {
      pos_ = n;
      return false;
    }
    pos_ = after;
    if (!attrs_.empty()) return true;
  }
  pos_ = n;
  return false;
}

std::optional<ValueSpan> FindBaseHref(std::string_view text) {
  StartTagScanner scanner(text);
  // Repeated hrefs are skipped, as a browser ignores them. A valueless href is passed over, so a
  // later base tag can still supply one.
  while (const MarkupAttribute* a = scanner.Next())
    if (!a->repeated && EqualsNoCase(a->tagName, "base") && EqualsNoCase(a->name, "href") && a->value)
      return a->value;
  return std::nullopt;
}

}  // namespace tovalin
