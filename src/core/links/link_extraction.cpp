#include "core/links/link_extraction.h"

#include <algorithm>

#include "core/base/strings.h"

namespace tovalin {

std::string StripSpacesAroundEquals(std::string_view text) {
  // Every deletion happens at or after the current position, so the byte at
  // the current position is final once the step for it is done. The part not
  // yet passed is always a suffix of the input, except that a space after an
  // '=' may be dropped: that is skipping one byte of the suffix.
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    if (text[i] == ' ' && i + 1 < n && text[i + 1] == '=') ++i;
    if (text[i] == '=' && i + 1 < n && text[i + 1] == ' ') {
      out.push_back('=');
      i += 2;
      continue;
    }
    out.push_back(text[i]);
    ++i;
  }
  return out;
}

std::optional<TagBounds> TagBoundsAt(std::string_view text, std::size_t pos) {
  return PageScanner(text).TagBoundsAt(pos);
}

std::optional<ValueSpan> LinkSpanAt(std::string_view text, std::size_t pos) {
  return PageScanner(text).LinkSpanAt(pos);
}

std::optional<ValueSpan> FindHrefValue(std::string_view tag, std::size_t hitIndex) {
  std::size_t hit = std::string_view::npos;
  std::size_t from = 0;
  for (std::size_t i = 0; i <= hitIndex; ++i) {
    hit = FindNoCase(tag, "href", from);
    if (hit == std::string_view::npos) return std::nullopt;
    from = hit + 1;
  }
  return LinkSpanAt(tag, hit);
}

std::string ReplaceHrefValue(std::string_view tag, std::size_t hitIndex, std::string_view value) {
  std::string thinned = StripSpacesAroundEquals(tag);
  const auto span = FindHrefValue(thinned, hitIndex);
  if (!span) return thinned;
  return thinned.replace(span->start, span->length, value);
}

std::size_t PageScanner::Next(NextOf& memo, std::string_view bytes, std::size_t from) {
  // The answer for an earlier position holds for a later one up to it: no
  // byte of the set lies between.
  const bool known = memo.from != std::string_view::npos && from >= memo.from &&
                     (memo.at == std::string_view::npos || from <= memo.at);
  if (!known) {
    memo.at = text_.find_first_of(bytes, from);
    memo.from = from;
  }
  return memo.at;
}

std::optional<TagBounds> PageScanner::TagBoundsAt(std::size_t pos) {
  if (pos >= text_.size()) return std::nullopt;
  std::size_t start;
  if (pos + 1 >= ltSearched_) {
    const std::size_t back = text_.substr(ltSearched_, pos + 1 - ltSearched_).rfind('<');
    if (back != std::string_view::npos) lastLt_ = ltSearched_ + back;
    ltSearched_ = pos + 1;
    start = lastLt_;
  } else {
    start = text_.rfind('<', pos);
  }
  if (start == std::string_view::npos) return std::nullopt;
  const std::size_t end = Next(gt_, ">", pos);
  if (end == std::string_view::npos) return std::nullopt;
  return TagBounds{start, end};
}

std::optional<ValueSpan> PageScanner::LinkSpanAt(std::size_t pos) {
  if (pos >= text_.size() || text_.size() - pos <= 4) return std::nullopt;
  std::size_t f = pos + 4;
  // Blanks around the '=' are those of HTML: tab, CR, LF and form feed too.
  auto skipped = [](char c) { return c == '=' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; };
  while (f < text_.size() && skipped(text_[f])) ++f;
  if (f >= text_.size()) return std::nullopt;

  const char first = text_[f];
  if (first == '"' || first == '\'') {
    const std::size_t close = first == '"' ? Next(doubleQuote_, "\"", f + 1) : Next(singleQuote_, "'", f + 1);
    if (close == std::string_view::npos) return std::nullopt;
    return ValueSpan{f + 1, close - f - 1};
  }
  const std::size_t end = Next(valueEnd_, " >", f + 1);
  if (end == std::string_view::npos) return std::nullopt;
  return ValueSpan{f, end - f};
}

namespace {

// "<script" or "<style" as a whole tag name at or after from.
std::size_t FindElementOpen(std::string_view lower, std::size_t from, std::string_view name) {
  for (std::size_t at = lower.find(name, from); at != std::string_view::npos; at = lower.find(name, at + 1)) {
    const std::size_t after = at + name.size();
    if (after >= lower.size()) return at;
    const char c = lower[after];
    if (c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f') return at;
  }
  return std::string_view::npos;
}

}  // namespace

ScriptAndStyle::ScriptAndStyle(std::string_view lower)
    : lower_(lower),
      nextScript_(FindElementOpen(lower, 0, "<script")),
      nextStyle_(FindElementOpen(lower, 0, "<style")) {}

std::size_t ScriptAndStyle::EndOfElementAt(std::size_t pos) {
  constexpr std::size_t npos = std::string_view::npos;
  while (!found_ || pos >= end_) {
    const std::size_t from = found_ ? end_ : 0;
    if (from >= lower_.size()) return 0;
    if (nextScript_ != npos && nextScript_ < from) nextScript_ = FindElementOpen(lower_, from, "<script");
    if (nextStyle_ != npos && nextStyle_ < from) nextStyle_ = FindElementOpen(lower_, from, "<style");
    start_ = std::min(nextScript_, nextStyle_);
    found_ = true;
    if (start_ == npos) {
      end_ = npos;
      return 0;
    }
    const std::size_t closing = lower_.find(start_ == nextScript_ ? "</script" : "</style", start_);
    const std::size_t gt = closing == npos ? npos : lower_.find('>', closing);
    end_ = gt == npos ? lower_.size() : gt + 1;
  }
  return pos >= start_ ? end_ : 0;
}

}  // namespace tovalin
