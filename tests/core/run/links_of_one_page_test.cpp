// One page that holds every kind of text that is, or only looks like, a link,
// expanded as the walk expands it: what each piece is recorded as, whether a
// copy is made for it, the value written in its place, and that every other
// byte of the page stays as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/links/link_records.h"
#include "support/expansion_fixture.h"
#include "core/run/page_expansion.h"

namespace tovalin::test {
namespace {

enum class Kind { None, Page, External, Broken, Media };

// A piece of the page: before, the value, after. The link's tag is before,
// the value and after up to its first '>'.
struct Piece {
  Piece(std::string before, std::string value = "", std::string after = "", Kind kind = Kind::None,
        std::string written = "", std::string copyFolder = "")
      : before(std::move(before)),
        value(std::move(value)),
        after(std::move(after)),
        kind(kind),
        written(std::move(written)),
        copyFolder(std::move(copyFolder)) {}
  std::string before;
  std::string value;
  std::string after;
  Kind kind = Kind::None;
  std::string written;     // the value written in its place ("@": the copy's name); empty: unchanged
  std::string copyFolder;  // Page: where the copy lies in the new site
};

class LinksOfOnePageTest : public ExpansionTest {};

TEST_F(LinksOfOnePageTest, EachPieceIsRecordedCopiedAndWrittenAsABrowserReadsIt) {
  using enum Kind;
  for (const char* file : {"sub/a.htm", "pt-br/bind.html", "pics/verify.jpeg", "sub/readme", "sub/proxydir/x.txt"})
    WriteFile(sitePath(file), std::string("target ") + file);
  frmLists.lstMediaExtensions = {"jpg", "jpeg", "gif"};

  const std::vector<Piece> pieces = {
      {"<HTML><Body>\r\n"},
      // Text that holds a doubled '>' or "/imgs" keeps it; a link before
      // visible text ">>" gets its copy and keeps the text.
      {"<script>var b = \"x\">>1; var i = \"/imgs/s.gif\";</script>\n<pre>echo \"line\">>log.txt</pre>\n", "", ""},
      {"<a href=\"", "a.htm", "\">>> Next</a>\n", Page, "@.htm", "sub/"},
      {"<p title=\"/imgs/t\">\"/imgs/in-text\"</p>\n", "", ""},
      {"<img src=\"", "/imgs/logo.gif", "\">\n", None, "../imgs/logo.gif"},
      // Relative links to missing pages are broken, whatever their names hold;
      // a host name with a domain ending is another site.
      {"<a href=\"", "fn.from_fn.html", "\">f</a>\n", Broken},
      {"<a href=\"", "any/struct.Demand.html", "\">d</a>\n", Broken},
      {"<a href=\"", "pgsql-docs@lists.postgresql.org", "\">m</a>\n", Broken},
      {"<a href=\"", "www.example.net/x.htm", "\">n</a>\n", External},
      {"<a href='", "other.org", "'>o</a>\n", External},
      // A path that climbs above the root stops there, as in a browser.
      {"<a href=\"", "../../pt-br/bind.html", "\">pt</a>\n", Page, "../pt-br/@.html", "pt-br/"},
      {"<a href=\"", "../../../nothere.html", "\">gone</a>\n", Broken},
      // Text that no browser follows: no record, no copy.
      {"<code>&lt;a href=\"a.htm\"&gt;</code>\n<!-- <a href=\"a.htm\">old</a> <a href=\"gone.htm\"> -->\n", "", ""},
      {"<a data-href=\"a.htm\" title=\"see href=gone.htm\" hreflang=\"en\">t</a>\n", "", ""},
      {"<textarea><a href=\"gone.htm\"></textarea><script>x = '<a href=\"gone.htm\">';</script>\n", "", ""},
      {"<a href=\"", "a.htm", "\" HREF=\"gone.htm\">second href dropped</a>\n", Page, "@.htm", "sub/"},
      // The record holds the tag as the page has it.
      {"<A HREF=\"", "Missing/Page.HTM", "\" Title='Go &amp; see'>x</A>\n", Broken},
      {"<a title=\"a > b\" href=\"", "a.htm", "\">gt in a value</a>\n", Page, "@.htm", "sub/"},
      // Media by the whole extension.
      {"<a href=\"", "../pics/verify.jpeg", "\">pic</a>\n", Media},
      // Without a dot: dead when it reaches nothing, left alone otherwise.
      {"<a href=\"", "proxy", "\">p</a>\n", Broken},
      {"<a href=\"", "readme", "\">r</a>\n", None},
      {"<a href=\"", "proxydir", "\">d</a>\n", None},
      {"</Body></HTML>"},
  };

  std::size_t copies = 0;
  for (const auto& p : pieces) copies += p.kind == Page;
  const auto tokens = TokensFromSeed(copies);
  std::string page, expected;
  std::vector<std::string> external, broken;
  std::size_t copy = 0;
  for (const auto& p : pieces) {
    page += p.before + p.value + p.after;
    std::string written = p.written.empty() ? p.value : p.written;
    if (p.kind == Page) written.replace(written.find('@'), 1, tokens[copy++]);
    expected += p.before + written + p.after;
    const std::string tag = p.before + p.value + p.after.substr(0, p.after.find('>') + 1);
    if (p.kind == External) external.push_back(tag);
    if (p.kind == Broken) broken.push_back(tag);
  }
  WriteFile(sitePath("sub/page.htm"), page);
  SetWalkFolder(sitePath("sub"));
  do_the_file(Run(), sitePath("sub"), "page.htm", controls);

  // Nothing but the values written changes.
  EXPECT_EQ(ReadFile(newSite() + "sub/page.htm"), expected + "\r\n");
  // Records, in page order, each the tag as the page holds it.
  EXPECT_EQ(ReadRecords(store() + kExternalLinksLinks), external);
  EXPECT_EQ(ReadRecords(store() + kBrokenLinksLinks), broken);
  EXPECT_EQ(ReadRecords(store() + kBrokenLinksFiles), std::vector<std::string>(broken.size(), sitePath("sub/page.htm")));
  // One copy per page link, beside its target, and nothing else.
  std::vector<std::pair<std::string, std::string>> want{{"sub/page.htm", expected + "\r\n"}};
  copy = 0;
  for (const auto& p : pieces) {
    if (p.kind != Page) continue;
    const std::string source = p.copyFolder + p.value.substr(p.value.rfind('/') + 1);
    want.emplace_back(p.copyFolder + tokens[copy++] + source.substr(source.rfind('.')), ReadFile(sitePath(source)));
  }
  std::sort(want.begin(), want.end());
  EXPECT_EQ(Snapshot(newSite()), want);
  const auto counts = Counters().Snapshot();
  EXPECT_EQ(counts.PagesAdded, copies);
  EXPECT_EQ(counts.LinksExternalCnt, external.size());
  EXPECT_EQ(counts.LinksBrokenCnt, broken.size());
  EXPECT_EQ(counts.LinksMedia, 1u);
  EXPECT_EQ(Counters().MediaLinksPerRow(3), (std::vector<std::size_t>{0, 1, 0}));
}

}  // namespace
}  // namespace tovalin::test
