#include "core/links/link_extraction.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tovalin::test {
namespace {

using namespace std::string_literals;

TEST(StripSpacesAroundEqualsTest, ThinsAtMostOneSpaceOnEachSide) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"a = b", "a=b"},
      {"a  =  b", "a = b"},
      {" = ", "="},
      {"x =  = y", "x==y"},
      {"a =b", "a=b"},
      {"a= b", "a=b"},
      {"a==b", "a==b"},
      {"=", "="},
      {" ", " "},
      {"", ""},
      {"<a href = 'x.htm' title = 'a = b'>", "<a href='x.htm' title='a=b'>"},
      {"= = =", "==="},
      {"a\t=\tb", "a\t=\tb"},  // only spaces are thinned
  };
  for (const auto& c : cases) EXPECT_EQ(StripSpacesAroundEquals(c.in), c.out) << '"' << c.in << '"';
}

// The tag around a hit, thinned as a record holds it; nullopt when there is
// no tag.
std::optional<std::string> TagAt(std::string_view page, std::size_t hit) {
  const auto bounds = TagBoundsAt(page, hit);
  if (!bounds) return std::nullopt;
  return StripSpacesAroundEquals(page.substr(bounds->start, bounds->end - bounds->start + 1));
}

// The hit's link value; empty when it has no end.
std::string LinkAt(std::string_view page, std::size_t hit) {
  const auto span = LinkSpanAt(page, hit);
  return span ? std::string(page.substr(span->start, span->length)) : std::string();
}

// One hit per case: the first "href" of the page (or the given position).
struct HitCase {
  std::string page;
  std::optional<std::string> tag;  // nullopt: no tag around the hit
  std::string link;
};

TEST(TagAndLinkTest, OfTheFirstHit) {
  const HitCase cases[] = {
      {"<p><a href = 'x.htm'>x</a></p>", "<a href='x.htm'>", "x.htm"},
      {"<a href=\"x.htm\">", "<a href=\"x.htm\">", "x.htm"},
      {"<a href=c.htm>", "<a href=c.htm>", "c.htm"},
      {"<a href=x>", "<a href=x>", "x"},
      {"<a href=''>", "<a href=''>", ""},
      {"<a href=\"\">", "<a href=\"\">", ""},
      {"<a href=page.htm title=home>", "<a href=page.htm title=home>", "page.htm"},
      // Tabs, line breaks and quotes do not end an unquoted value.
      {"<a href=a.htm\r\nclass=x>", "<a href=a.htm\r\nclass=x>", "a.htm\r\nclass=x"},
      {"<a href=a\"b c>", "<a href=a\"b c>", "a\"b"},
      // No '=' is needed: after hreflang the value starts at its 'l'.
      {"<link hreflang='en' href='a.htm'>", "<link hreflang='en' href='a.htm'>", "lang='en'"},
      // A hit in running text spans to the next '>'.
      {"<p>see href notes</p>", "<p>see href notes</p>", "notes</p"},
      // "href" inside another attribute's text is a hit like any other.
      {"<a title=\"see href=x\" href=\"y.htm\">", "<a title=\"see href=x\" href=\"y.htm\">", "x\""},
      // A quoted value runs to the next such quote, past the tag's '>'.
      {"<a href=\"a.htm>t</a><b class=\"z\">", "<a href=\"a.htm>", "a.htm>t</a><b class="},
      {"<a href='it\"s'>", "<a href='it\"s'>", "it\"s"},
      // No end of the value: empty.
      {"<a href=\"x.htm>text", "<a href=\"x.htm>", ""},
      {"<a href='x.htm>text", "<a href='x.htm>", ""},
      {"<a href=x.htm", std::nullopt, ""},
      {"<a href", std::nullopt, ""},
      {"<a href=", std::nullopt, ""},
      {"<a href= = =>", "<a href===>", ""},  // the value would start at '>', which has no end after it
      // No tag: no '<' before or no '>' after the hit.
      {"see href=x.htm >", std::nullopt, "x.htm"},
      {"href", std::nullopt, ""},
      // Bytes are bytes.
      {"<a href='\0\xff\xfe.htm'>"s, "<a href='\0\xff\xfe.htm'>"s, "\0\xff\xfe.htm"s},
  };
  for (const auto& c : cases) {
    const std::size_t hit = c.page.find("href");
    ASSERT_NE(hit, std::string::npos);
    EXPECT_EQ(TagAt(c.page, hit), c.tag) << c.page;
    EXPECT_EQ(LinkAt(c.page, hit), c.link) << c.page;
  }
}

TEST(TagAndLinkTest, BoundsAndPositionsPastTheEnd) {
  const std::string page = "<a href='one.htm'>";
  const auto bounds = TagBoundsAt(page, 3);
  ASSERT_TRUE(bounds);
  EXPECT_EQ(bounds->start, 0u);
  EXPECT_EQ(bounds->end, page.size() - 1);
  EXPECT_EQ(TagAt(page, 1000), std::nullopt);
  EXPECT_EQ(LinkAt(page, 1000), "");
  EXPECT_EQ(LinkAt(page, page.size() - 1), "");
}

// The value of a tag's hitIndex-th "href", read from the thinned tag as the
// records are, and replaced there.
TEST(HrefValueTest, TheHitsOwnValueIsReadAndReplaced) {
  const struct {
    std::string tag;
    std::size_t hitIndex;
    std::string value, replaced;
  } cases[] = {
      {"<a href = 'x.htm'>", 0, "x.htm", "<a href='n.htm'>"},
      {"<A HREF='Docs/Page.HTM'>", 0, "Docs/Page.HTM", "<A HREF='n.htm'>"},
      {"<a href = \"b.htm\" class=x>", 0, "b.htm", "<a href=\"n.htm\" class=x>"},
      {"<a href=b.htm class=x>", 0, "b.htm", "<a href=n.htm class=x>"},
      {"<link hreflang='en' href='a.htm'>", 0, "lang='en'", "<link hrefn.htm href='a.htm'>"},
      {"<link hreflang='en' href='a.htm'>", 1, "a.htm", "<link hreflang='en' href='n.htm'>"},
      // Other attributes holding the same text are left alone.
      {"<a title='../a.htm' href='../a.htm'>", 0, "../a.htm", "<a title='../a.htm' href='n.htm'>"},
      {"<a href=''>", 0, "", "<a href='n.htm'>"},
      // A value that a second thinning would change.
      {"<a href  =  'a  =  b'>", 0, "a = b", "<a href = 'n.htm'>"},
      // Searches stay inside the tag; no such value leaves the thinned tag as it is.
      {"<a href='x.htm>", 0, "", "<a href='x.htm>"},
      {"<a title = 'x'>", 0, "", "<a title='x'>"},
      {"<a href='x.htm'>", 1, "", "<a href='x.htm'>"},
      {"", 0, "", ""},
  };
  for (const auto& c : cases) {
    const std::string thinned = StripSpacesAroundEquals(c.tag);
    const auto span = FindHrefValue(thinned, c.hitIndex);
    EXPECT_EQ(span ? thinned.substr(span->start, span->length) : "", c.value) << c.tag;
    EXPECT_EQ(ReplaceHrefValue(c.tag, c.hitIndex, "n.htm"), c.replaced) << c.tag;
  }
}

// Large and hostile pages: defined results, and every routine is one pass,
// so these finish at once.
TEST(LinkExtractionBadInputTest, LargePagesAndTags) {
  // A 10 MB page with one tag at its end.
  std::string page(10 * 1024 * 1024, 'x');
  page += "<a href=\"end.htm\">";
  const std::size_t hit = page.rfind("href");
  EXPECT_EQ(TagAt(page, hit), "<a href=\"end.htm\">");
  EXPECT_EQ(LinkAt(page, hit), "end.htm");

  // A hit whose value opens a quote that never closes in 10 MB.
  std::string unclosed = "<a href=\"" + std::string(10 * 1024 * 1024, 'y');
  EXPECT_EQ(LinkAt(unclosed, 3), "");
  EXPECT_EQ(TagAt(unclosed, 3), std::nullopt);

  // A tag of 100,000 characters, most of them spaces around '='.
  std::string tag = "<a";
  while (tag.size() < 100000) tag += " x = y";
  tag += " href = 'long.htm'>";
  const std::string stripped = StripSpacesAroundEquals(tag);
  EXPECT_EQ(stripped.find(" = "), std::string::npos);
  const auto span = FindHrefValue(stripped);
  ASSERT_TRUE(span);
  EXPECT_EQ(stripped.substr(span->start, span->length), "long.htm");
  const std::string replaced = ReplaceHrefValue(tag, 0, "new.htm");
  EXPECT_EQ(replaced.substr(replaced.size() - 16), " href='new.htm'>");
  EXPECT_EQ(replaced.size(), stripped.size() - 1);
  EXPECT_EQ(TagAt(tag, tag.find("href")), stripped);

  // A page of nothing but "href": no tag anywhere, values without an end.
  std::string hrefs;
  for (int i = 0; i < 100000; ++i) hrefs += "href";
  EXPECT_EQ(TagAt(hrefs, 0), std::nullopt);
  EXPECT_EQ(LinkAt(hrefs, 0), "");
  EXPECT_EQ(LinkAt(hrefs, hrefs.size() - 4), "");
}

// The scanner answers as TagBoundsAt and LinkSpanAt do, at every position of
// pages that share tags, lack them, or leave quotes open, asked in order (as
// the page expansion asks), twice at the same position, and going back.
TEST(PageScannerTest, AnswersAsTheOneHitSearches) {
  const std::string pages[] = {
      "<a href=a.htm href = 'b.htm' href=\"c.htm\">t</a> href=x <b href=y>",
      "href=a.htm href=b.htm>",             // no '<' before the first hits
      "<a href=a.htm href=b.htm",           // no '>' after
      "<a href=\"open href='half href=x>",  // quotes that never close
      "<<a href=x>>>< href =  = y  >z href",
      "hrefhrefhref<hrefhref>href",
      "",
      "<a href=x",
  };
  auto same = [](const std::optional<TagBounds>& a, const std::optional<TagBounds>& b) {
    return a.has_value() == b.has_value() && (!a || (a->start == b->start && a->end == b->end));
  };
  auto sameSpan = [](const std::optional<ValueSpan>& a, const std::optional<ValueSpan>& b) {
    return a.has_value() == b.has_value() && (!a || (a->start == b->start && a->length == b->length));
  };
  for (const auto& page : pages) {
    PageScanner scanner(page);
    for (std::size_t pos = 0; pos <= page.size() + 1; ++pos) {
      for (int twice = 0; twice < 2; ++twice) {
        EXPECT_TRUE(same(scanner.TagBoundsAt(pos), TagBoundsAt(page, pos))) << page << " at " << pos;
        EXPECT_TRUE(sameSpan(scanner.LinkSpanAt(pos), LinkSpanAt(page, pos))) << page << " at " << pos;
      }
    }
    for (std::size_t pos = page.size() + 1; pos-- > 0;) {
      EXPECT_TRUE(same(scanner.TagBoundsAt(pos), TagBoundsAt(page, pos))) << page << " back at " << pos;
      EXPECT_TRUE(sameSpan(scanner.LinkSpanAt(pos), LinkSpanAt(page, pos))) << page << " back at " << pos;
    }
  }

  // 200,000 hits in one tag, and as many with no tag at all: one pass each.
  std::string tag = "<a ";
  for (int i = 0; i < 200000; ++i) tag += "href=t.htm ";
  tag += ">";
  std::string bare;
  for (int i = 0; i < 200000; ++i) bare += "href";
  bare += ">";
  for (const std::string* page : {&tag, &bare}) {
    PageScanner scanner(*page);
    std::size_t bounded = 0, valued = 0;
    for (std::size_t at = page->find("href"); at != std::string::npos; at = page->find("href", at + 1)) {
      bounded += scanner.TagBoundsAt(at).has_value();
      valued += scanner.LinkSpanAt(at).has_value();
    }
    EXPECT_EQ(bounded, page == &tag ? 200000u : 0u);
    EXPECT_EQ(valued, page == &tag ? 200000u : 199999u);  // the last bare value starts at the '>'; no end
  }
}

// Which "href" hits lie in script or style text: positions asked in order,
// as the page expansion asks them.
TEST(ScriptAndStyleTest, HitsInsideScriptAndStyleElementsAreFound) {
  const std::string page =
      "<a href=1><script>x.href=2</script ><a href=3>"       // a script, closed with a blank before '>'
      "<style media=x>/* href=4 */</style><scripts href=5>"  // "<scripts" is no script element
      "<script\nsrc=y>href=6</script>href=7<style>href=8";   // a style never closed runs to the end
  ScriptAndStyle scripts(page);
  std::vector<std::pair<std::string, bool>> seen;
  for (std::size_t at = page.find("href="); at != std::string::npos; at = page.find("href=", at + 1)) {
    const std::size_t end = scripts.EndOfElementAt(at);
    seen.emplace_back(page.substr(at + 5, 1), end != 0);
    if (end != 0) {
      EXPECT_GT(end, at);
      EXPECT_LE(end, page.size());
      EXPECT_TRUE(end == page.size() || page[end - 1] == '>');
    }
  }
  EXPECT_EQ(
      seen,
      (std::vector<std::pair<std::string, bool>>{
          {"1", false}, {"2", true}, {"3", false}, {"4", true}, {"5", false}, {"6", true}, {"7", false}, {"8", true}}));
  ScriptAndStyle none("<p>href=x</p>");
  EXPECT_EQ(none.EndOfElementAt(3), 0u);
  EXPECT_EQ(none.EndOfElementAt(100), 0u);
}

// Many script elements and no style element: each one is found.
TEST(ScriptAndStyleTest, ManyElementsAreEachFound) {
  std::string page;
  for (int i = 0; i < 100000; ++i) page += "<script>a.href=1</script><a href=2>";
  ScriptAndStyle scripts(page);
  std::size_t inside = 0, hits = 0;
  for (std::size_t at = page.find("href"); at != std::string::npos; at = page.find("href", at + 1), ++hits)
    if (scripts.EndOfElementAt(at) != 0) ++inside;
  EXPECT_EQ(hits, 200000u);
  EXPECT_EQ(inside, 100000u);
}

}  // namespace
}  // namespace tovalin::test
