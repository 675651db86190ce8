/*
 * Tests the start-tag scanner and the base-href finder against pages where a browser would or
 * would not follow a link. The Links helper drains StartTagScanner::Next until it returns null. It
 * skips attributes flagged repeated and names IsHrefName rejects, and renders each remaining href
 * as its whole tag text plus its value. A case's expected string therefore pins both the tag
 * bounds and the value span at once. Each MarkupAttribute carries the tag bounds, the tag and
 * attribute names, an optional value span and the quote character.
 */
#include "core/links/link_extraction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/strings.h"

namespace tovalin::test {
namespace {

using namespace std::string_literals;

// Every href a browser follows on the page, as "<tag bounds text> value"
// (a value-less href as "<...> -").
std::vector<std::string> Links(std::string_view page) {
  std::vector<std::string> out;
  StartTagScanner scanner(page);
  while (const MarkupAttribute* a = scanner.Next()) {
    // A second href in the same tag comes back flagged repeated, so skipping it keeps the first
    // one, as the two-href case expects.
    if (a->repeated || !IsHrefName(a->name)) continue;
    // tag.end is the inclusive index of the closing '>', hence the +1 below: for "<a href=c.htm>"
    // start is 0, end is 13 and the copied length is 14.
    EXPECT_EQ(page[a->tag.start], '<');
    EXPECT_EQ(page[a->tag.end], '>');
    std::string link(page.substr(a->tag.start, a->tag.end - a->tag.start + 1));
    // A missing value prints " -" while an empty one prints a lone space, so "<a href>" gives "<a
    // href> -" but "<a href=>" gives "<a href=> ".
    link += a->value ? " " + std::string(page.substr(a->value->start, a->value->length)) : " -";
    out.push_back(link);
  }
  return out;
}

// The cases cover HTML's blanks (tab, LF, CR, FF), '/' as a separator, quoted values holding '>'
// or '<', comment forms including "--!>" and the abrupt "<!-->", raw-text elements, end tags and
// tags never closed.
TEST(StartTagScannerTest, FindsTheHrefsABrowserFollowsAndNoOther) {
  const struct {
    std::string page;
    std::vector<std::string> links;
  } cases[] = {
      {"<p><a href = 'x.htm'>x</a></p>", {"<a href = 'x.htm'> x.htm"}},
      {"<A HREF=\"X.htm\">", {"<A HREF=\"X.htm\"> X.htm"}},
      {"<a href=c.htm>", {"<a href=c.htm> c.htm"}},
      {"<a\thref\n=\r\n\"t.htm\"\fid=x>", {"<a\thref\n=\r\n\"t.htm\"\fid=x> t.htm"}},
      {"<a/href=\"s.htm\"/>", {"<a/href=\"s.htm\"/> s.htm"}},
      {"<a href=\"\">", {"<a href=\"\"> "}},
      {"<a href>", {"<a href> -"}},
      {"<a href=>", {"<a href=> "}},
      {"<a href=x.htm/>", {"<a href=x.htm/> x.htm/"}},
      // A quoted value may hold '>' and '<'; the tag ends after it.
      {"<a title=\"a>b\" href=\"q.htm\">", {"<a title=\"a>b\" href=\"q.htm\"> q.htm"}},
      {"<a href='it\"s.htm'>", {"<a href='it\"s.htm'> it\"s.htm"}},
      // The first of two hrefs is the link; the second is dropped.
      {"<a href=\"1.htm\" HREF=\"2.htm\">", {"<a href=\"1.htm\" HREF=\"2.htm\"> 1.htm"}},
      {"<svg><a xlink:href=\"v.htm\"></a></svg>", {"<a xlink:href=\"v.htm\"> v.htm"}},
      // No link: text, other attributes, comments, raw text, end tags.
      {"<p>see href=\"t.htm\" here</p>", {}},
      {"<code>&lt;a href=\"dictionaries.html\"&gt;</code>", {}},
      {"<a data-href=\"x.htm\" hreflang=\"en\">", {}},
      {"<a title=\"see href=t97.htm\">", {}},
      {"<!-- <a href=\"c.htm\"> -->", {}},
      {"<!--\n<a href=\"c.htm\">\n--!><a href=\"after.htm\">", {"<a href=\"after.htm\"> after.htm"}},
      {"<!--><a href=\"1.htm\"><!---><a href=\"2.htm\">", {"<a href=\"1.htm\"> 1.htm", "<a href=\"2.htm\"> 2.htm"}},
      {"<!DOCTYPE html><?xml href=\"x.htm\"?><![CDATA[ href=\"c.htm\" ]]>", {}},
      {"<script>var s = '<a href=\"s.htm\">';</script><a href=\"a.htm\">", {"<a href=\"a.htm\"> a.htm"}},
      {"<SCRIPT type=x>\"</scriptx><a href=\"no.htm\"></Script ><a href=\"yes.htm\">",
       {"<a href=\"yes.htm\"> yes.htm"}},
      {"<style>a[href=\"x.htm\"]{}</style>", {}},
      {"<textarea><a href=\"t.htm\"></textarea>", {}},
      {"<title><a href=\"t.htm\"></title>", {}},
      {"<script><a href=\"never.htm\">", {}},
      {"</a href=\"end.htm\">", {}},
      {"</ href=\"x.htm\"><a href=\"y.htm\">", {"<a href=\"y.htm\"> y.htm"}},
      {"a < b <a href=\"z.htm\">", {"<a href=\"z.htm\"> z.htm"}},
      {"<plaintext><a href=\"p.htm\">", {}},
      // A tag the page never closes is no tag.
      {"<a href=\"x.htm\"", {}},
      {"<a href=\"x.htm>", {}},
      {"<a href=x.htm", {}},
  };
  // The page is streamed with a failure so a broken case can be told apart from the others.
  for (const auto& c : cases) EXPECT_EQ(Links(c.page), c.links) << c.page;
}

TEST(StartTagScannerTest, ReportsEveryAttributeWithItsTagAndQuote) {
  const std::string page = "<img SRC='a.gif' alt=x border><link href=\"s.css\" rel=stylesheet>";
  StartTagScanner scanner(page);
  std::vector<std::string> seen;
  while (const MarkupAttribute* a = scanner.Next()) {
    std::string line = std::string(a->tagName) + "." + std::string(a->name) + "=";
    // An unquoted value shows "0" in place of a quote, and an attribute without a value shows
    // nothing after '=', as "img.border=" does.
    if (a->value) line += a->quote ? std::string(1, a->quote) : std::string("0");
    if (a->value) line += page.substr(a->value->start, a->value->length);
    seen.push_back(line);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"img.SRC='a.gif", "img.alt=0x", "img.border=", "link.href=\"s.css",
                                            "link.rel=0stylesheet"}));
}

TEST(StartTagScannerTest, BigAndOddPages) {
  // Many tags, long text, NUL bytes, unclosed quotes: every byte once.
  std::string page;
  // Each round appends a NUL and a stray '<' after the tag, so the count of 20000 shows that junk
  // between tags loses no link.
  for (int i = 0; i < 20000; ++i) page += "<script>x</script><a href=\"p" + std::to_string(i) + ".htm\">\0<"s;
  const auto links = Links(page);
  ASSERT_EQ(links.size(), 20000u);
  EXPECT_EQ(links.back(), "<a href=\"p19999.htm\"> p19999.htm");
  // A megabyte of '<' before one real tag still yields exactly that one link.
  EXPECT_TRUE(Links(std::string(1 << 20, '<') + "<a href=\"x.htm\">").size() == 1);
  // A quote opened and never closed over a megabyte ends no tag, so no link comes back.
  EXPECT_TRUE(Links("<a title=\"" + std::string(1 << 20, 'x')).empty());
  EXPECT_TRUE(Links(std::string(1 << 20, '\0')).empty());
  std::string manyAttributes = "<a";
  // With 200000 valueless attributes before href, the link is still found and its tag text is
  // returned whole.
  for (int i = 0; i < 200000; ++i) manyAttributes += " b";
  EXPECT_EQ(Links(manyAttributes + " href=m.htm>"), (std::vector<std::string>{manyAttributes + " href=m.htm> m.htm"}));
}

// FindBaseHref gives the value span of the first base element that has an href. A base holding
// only a target is passed over, and basefont is not base.
TEST(FindBaseHrefTest, TheFirstBaseWithAnHrefOutsideCommentsAndScripts) {
  const struct {
    std::string page;
    std::string base;  // "-" for none
  } cases[] = {
      {"<head><base href=\"/docs/\"></head>", "/docs/"},
      {"<base target=_top><BASE HREF=sub/>", "sub/"},
      {"<!-- <base href=\"/x/\"> --><script><base href=\"/y/\"></script><base href=\"/z/\">", "/z/"},
      {"<basefont href=\"/q/\"><a href=\"/r/\">", "-"},
      {"", "-"},
  };
  for (const auto& c : cases) {
    const auto span = FindBaseHref(c.page);
    // An absent span prints "-", which matches the cases that expect no base.
    EXPECT_EQ(span ? c.page.substr(span->start, span->length) : "-", c.base) << c.page;
  }
}

}  // namespace
}  // namespace tovalin::test
