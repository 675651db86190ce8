// Tag and link extraction: the start tags of a page and their attributes,
// read as a browser's tokenizer reads them. A link is an attribute of a start
// tag; text that merely looks like one (in running text, a comment, a script,
// a style, a textarea, another attribute's value) is no link.
//
// Positions are 0-based byte offsets into the page text. The page and its
// lower-case copy have the same length, so a position means the same byte in
// both, and either may be scanned.
//
// The scan costs time linear in the page and never reads outside it, whatever
// bytes it holds (NUL, non-UTF-8, unclosed quotes).
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace tovalin {

// Bounds of a start tag, both included: start is its '<', end its '>'.
struct TagBounds {
  std::size_t start = 0;
  std::size_t end = 0;
};

// Where an attribute value lies: a quoted value without its quotes.
struct ValueSpan {
  std::size_t start = 0;
  std::size_t length = 0;
};

// One attribute of a start tag.
struct MarkupAttribute {
  TagBounds tag;
  std::string_view tagName;  // as the page spells them
  std::string_view name;
  std::optional<ValueSpan> value;  // nullopt: the attribute has no '='
  char quote = '\0';               // '"', '\'' or '\0' (unquoted or no value)
  // An earlier attribute of the same tag has this name (ASCII case ignored):
  // a browser keeps the first and drops this one. Told for the names the
  // link model reads: href, xlink:href and src.
  bool repeated = false;
};

// The attributes of a page's start tags, in page order. Comments ("<!--"
// to "-->"), doctypes and other "<!" or "<?" markup, and end tags hold none.
// The text of script, style, textarea, title, xmp, iframe, noembed and
// noframes elements is text up to the element's end tag (to the page's end
// when it is never closed), and everything after <plaintext> is text. A tag
// the page never closes is no tag. A quoted value may hold '>' and '<'.
class StartTagScanner {
 public:
  explicit StartTagScanner(std::string_view text) : t_(text) {}
  // The next attribute, or nullptr at the page's end. Valid until the next call.
  const MarkupAttribute* Next();

 private:
  // Reads markup from pos_ on to the next start tag that holds attributes;
  // false at the page's end.
  bool NextTag();
  // Reads the tag whose '<' is at lt into attrs_; the position after its '>',
  // or npos when the page ends inside it.
  std::size_t ReadTag(std::size_t lt, bool keep);

  std::string_view t_;
  std::size_t pos_ = 0;
  std::vector<MarkupAttribute> attrs_;
  std::size_t next_ = 0;  // the next of attrs_ to hand out
};

// Whether an attribute name names a link: "href", or "xlink:href" (SVG), in
// any letter case.
bool IsHrefName(std::string_view name);

// Where the value of the first href attribute of the first <base> element
// with one lies; nullopt when the page has none.
std::optional<ValueSpan> FindBaseHref(std::string_view text);

}  // namespace tovalin
