// Tag and link extraction: finding the tag around an "href" hit, the link
// value after it, and splicing a new value into a tag.
//
// The routines know nothing of HTML beyond '<', '>', '=', space and the two
// quote marks. A hit may lie anywhere: inside a tag or in running text, inside
// a longer word such as "hreflang". All comparisons are exact (FindHrefValue
// alone finds "href" in any letter case); the page text is already lower
// case, so what comes out of it is lower case too.
//
// Positions are 0-based byte offsets into the page text. The page and its
// lower-case copy have the same length, so a position means the same byte in both.
//
// Every routine here costs time linear in the text it is given and never
// reads outside it, whatever bytes it holds (NUL, non-UTF-8, unclosed quotes).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tovalin {

// One pass from left to right: a space directly before an '=' is dropped,
// then a space directly after that '=' is dropped. At most one space goes on
// each side of an '=': "a = b" gives "a=b", "a  =  b" gives "a = b",
// " = " gives "=", "x =  = y" gives "x==y".
std::string StripSpacesAroundEquals(std::string_view text);

// Bounds of a tag, both included: start is the '<', end the '>'.
struct TagBounds {
  std::size_t start = 0;
  std::size_t end = 0;
};

// The last '<' at or before pos and the first '>' at or after pos; nullopt
// when either is missing (pos past the end counts as missing): no tag, and
// the hit is skipped. A hit in running text gives a "tag" that runs across
// text and tags to the next '>'. The tag's text, passed through
// StripSpacesAroundEquals, is the tag a record holds.
std::optional<TagBounds> TagBoundsAt(std::string_view text, std::size_t pos);

// The link value of the "href" hit at pos (pos is the 'h') lies as follows.
// From pos + 4 every '=' and blank (space, tab, CR, LF, form feed) is skipped (no '=' is required: after
// "hreflang" the value starts at the 'l'). A value opened by '"' or '\'' runs
// to the next such quote anywhere later in the text, also past the tag's '>'.
// Any other value starts with that character and ends before the next space
// or '>' (tabs, line breaks and quotes do not end it).
//
// Where that value lies in text: quoted values without their quotes.
// nullopt when the value has no end (an unclosed quote, or no space or '>'
// after an unquoted value) or when nothing follows the hit. Positions
// match in the page and its lower-case copy, so a caller can splice a new
// value into the raw page and keep every other byte.
struct ValueSpan {
  std::size_t start = 0;
  std::size_t length = 0;
};
std::optional<ValueSpan> LinkSpanAt(std::string_view text, std::size_t pos);

// Where the link value of the tag's hitIndex-th "href" (0 = the first,
// ignoring case) lies, read as LinkSpanAt reads it with every search kept
// inside the tag: quoted values without their quotes. nullopt when the tag
// holds no such "href" or its value does not end inside the tag.
std::optional<ValueSpan> FindHrefValue(std::string_view tag, std::size_t hitIndex = 0);

// The tag (spaces around '=' thinned) with the value of its hitIndex-th
// "href" replaced by value; the thinned tag unchanged when that value is not
// found. Other attributes are never touched, even when they hold equal text.
std::string ReplaceHrefValue(std::string_view tag, std::size_t hitIndex, std::string_view value);

// TagBoundsAt and LinkSpanAt for the hits of one page (the two are this
// scanner asked once), asked at positions that never decrease: the '<' before a hit and the '>', quote or space after
// it are remembered, so hits that share a long tag, or a long text without
// tags, cost one pass over the page in all instead of one per hit. A position
// below an earlier one is answered too, by a fresh search.
class PageScanner {
 public:
  explicit PageScanner(std::string_view text) : text_(text) {}
  std::optional<TagBounds> TagBoundsAt(std::size_t pos);
  std::optional<ValueSpan> LinkSpanAt(std::size_t pos);

 private:
  // The first byte at or after a position that is one of a set of bytes.
  struct NextOf {
    std::size_t from = std::string_view::npos;  // the position last asked about (npos: never)
    std::size_t at = std::string_view::npos;    // the answer for it
  };
  std::size_t Next(NextOf& memo, std::string_view bytes, std::size_t from);

  std::string_view text_;
  std::size_t ltSearched_ = 0;                   // bytes before this were searched for '<'
  std::size_t lastLt_ = std::string_view::npos;  // the last '<' among them
  NextOf gt_, doubleQuote_, singleQuote_, valueEnd_;
};

// The script and style elements of a page: an "href" inside one is script or
// style text, not a link. An element runs from its "<script" or "<style" to
// the '>' of its closing tag, or to the text's end when it is never closed.
// Asked about positions that never decrease, the whole page costs one pass.
class ScriptAndStyle {
 public:
  explicit ScriptAndStyle(std::string_view lower);
  // One past the end of the element that holds pos; 0 when pos is in none.
  std::size_t EndOfElementAt(std::size_t pos);

 private:
  std::string_view lower_;
  std::size_t nextScript_, nextStyle_;  // the next openings not yet passed
  std::size_t start_ = 0, end_ = 0;     // the element last found
  bool found_ = false;
};

}  // namespace tovalin
