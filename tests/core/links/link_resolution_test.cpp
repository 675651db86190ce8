/*
 * Tests the link model's text helpers and its resolution of links against a site. The plain tests
 * cover counting, parent folders, prefix stripping and the lexical confinement of PathBelowRoot.
 * The LinkSiteTest cases run against a site folder for the domain example.com. They use run's
 * lists of domain endings and index pages, and a page folder chosen by PageIn. Some also check the
 * messages in fx.ui and the disk paths recorded in probed.
 */
#include "core/links/link_resolution.h"

#include <gtest/gtest.h>

#include <string>

#include "core/base/app_vars.h"
#include "core/links/folder_depth.h"
#include "core/links/link_site_fixture.h"
#include "core/run/run_counters.h"

namespace tovalin::test {
namespace {

using namespace std::string_literals;

TEST(LinkTextTest, CountOccurrencesIgnoresCaseAndCountsOverlaps) {
  // Matches may overlap: "aa" is found at offsets 0 and 1 of "aaa", so the count is 2.
  EXPECT_EQ(CountOccurrences("aaa", "aa"), 2);
  EXPECT_EQ(CountOccurrences("..\\a\\..\\b.htm", "..\\"), 2);
  EXPECT_EQ(CountOccurrences("ABab", "ab"), 2);
  EXPECT_EQ(CountOccurrences("abc", "x"), 0);
  // An empty pattern counts as 0 rather than matching everywhere.
  EXPECT_EQ(CountOccurrences("abc", ""), 0);
  EXPECT_EQ(StrCount("a/b/c/", "/"), 3);
}

TEST(LinkTextTest, GetParentDir) {
  const struct {
    std::string path, parent;
  } cases[] = {
      {"example.com\\sub\\", "example.com"},
      {"example.com\\sub\\deeper\\", "example.com\\sub"},
      {"example.com\\sub", "example.com"},
      {"example.com\\", "0"},
      {"example.com", "0"},
      {"", "0"},
      {"\\", "0"},
      {"\\\\", ""},
  };
  // "0" means there is no parent above the first segment. A trailing separator is dropped before
  // the last segment is cut, so "example.com\\sub\\" and "example.com\\sub" both give
  // "example.com".
  for (const auto& c : cases) EXPECT_EQ(GetParentDir(c.path), c.parent) << c.path;
}

TEST(LinkTextTest, StripLinkPrefix) {
  const struct {
    std::string link;
    int keepExtra;
    std::string out;
  } cases[] = {
      {"http://www.example.com/a.htm?x=1", 0, "example.com/a.htm"},
      {"http://www.example.com/a.htm?x=1", 1, "example.com/a.htm?x=1"},
      {"http:\\\\www.example.com\\a.htm", 0, "example.com\\a.htm"},
      {"www.example.com", 0, "example.com"},
      {"//www.example.com/a.htm", 0, "example.com/a.htm"},
      {"\\\\host\\x.htm", 0, "host\\x.htm"},
      {"b.htm?http://x", 0, "b.htm"},
      {"https://www.example.com/", 0, "example.com/"},
      {"https:\\\\www.example.com\\a.htm", 0, "example.com\\a.htm"},
      {"?only", 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(StripLinkPrefix(c.link, c.keepExtra), c.out) << c.link;
}

TEST_F(LinkSiteTest, HasDomainExtensionLooksAtAHostNameOnly) {
  const struct {
    std::string text;
    bool ending;
  } cases[] = {
      {"http://www.example.org/x", true},
      {"http:\\\\www.example.org\\x", true},
      {"//cdn.example.org/x.js", true},
      {"www.example.org/x.htm", true},
      {"example.org", true},
      {"example.org?q=1", true},
      {"my-site2.com#top", true},
      {"b.htm", false},
      {"a.company.htm", false},
      {"fn.from_fn.html", false},             // '_' is in no host name
      {"any/struct.Demand.html", false},      // the ending is not in the first segment
      {"docs/x.de.html", false},
      {"pgsql-docs@lists.postgresql.org", false},  // a browser reads it as a file
      {"b.htm?ref=google.com", false},
      {".com", false},
      {"x.COM", false},  // case-sensitive
      {"x.comx", false},
  };
  for (const auto& c : cases) EXPECT_EQ(hasDomainExtension(c.text), c.ending) << c.text;
  // With no endings listed, no text has a domain ending.
  run.ListDomainExtensions = {};
  EXPECT_FALSE(hasDomainExtension("http://www.example.org/x"));
  run.ListDomainExtensions = {"net"};  // listed without its dot: one must stand before it
  EXPECT_TRUE(hasDomainExtension("example.net/x"));
  EXPECT_FALSE(hasDomainExtension("examplenet/x"));
  // A blank entry counts as an ending for any dotted first segment made of host-name characters.
  // So "b.htm" passes, while "b_c.htm" fails on its '_'.
  run.ListDomainExtensions = {".net", ""};  // a blank line ends every dotted host name
  EXPECT_TRUE(hasDomainExtension("b.htm"));
  EXPECT_FALSE(hasDomainExtension("b_c.htm"));
}

struct ResolveCase {
  std::string pageFolder;
  std::string link;
  std::string resolved;
};

// "0" marks a link that climbs above the site folder. Every "..\" counts against the page's depth,
// even one that a later folder would cancel. For example, "../a/../b.htm" climbs two levels from
// "sub", which is one level deep. On a page in "a/b", "../../c.htm" climbs exactly two levels,
// which gives "example.com/c.htm".
TEST_F(LinkSiteTest, ResolveRelativeLinkGivesTheDomainBasedForm) {
  const ResolveCase cases[] = {
      {"sub", "/a/b.htm", "example.com/a/b.htm"},
      {"sub", "\\a\\b.htm", "example.com\\a\\b.htm"},
      {"sub", "./b.htm", "example.com/sub/b.htm"},
      {"sub", "../b.htm", "example.com/b.htm"},
      {"sub", "../../b.htm", "0"},
      {"sub", "../a/../b.htm", "0"},  // every "..\" counts against the levels
      {"sub", ".", "/sub/"},
      {"sub", "..", "/"},
      {"sub", ".htaccess", "sub/"},
      {"sub", "./", "example.com/sub/"},
      {"sub", ".x.com", "sub/"},  // no host name: a file of the page's folder
      {"a/b", "..", "/a/"},
      {"a/b", "../../c.htm", "example.com/c.htm"},
      {"a/b", "../c/../d.htm", "example.com/a/c/../d.htm"},
      {"", ".", "/"},
      {"", "..", "0"},
      {"", "../b.htm", "0"},
      {"", "/b.htm", "example.com/b.htm"},
      {"", "./b.htm", "example.com/b.htm"},
      // Protocol-relative: another host, left as it is.
      {"sub", "//host/x.htm", "//host/x.htm"},
      {"sub", "\\\\host\\x.htm", "\\\\host\\x.htm"},
  };
  for (const auto& c : cases) {
    // Sets the walk folder that every relative link in the next call is resolved against.
    PageIn(c.pageFolder);
    EXPECT_EQ(ResolveRelativeLink(c.link), c.resolved) << c.link << " on a page in '" << c.pageFolder << "'";
  }
  // None of these links, including the ones that climb too far, raises a message.
  EXPECT_TRUE(fx.ui.messages.empty());
}

// A link with both kinds of slash raises one message per call, with this fixed title and text. The
// call still returns a result, with the separators made uniform.
TEST_F(LinkSiteTest, MixedSlashesShowTheSlashReportAndGoOn) {
  EXPECT_EQ(ResolveRelativeLink("/a\\b.htm"), "example.com/a/b.htm");
  EXPECT_EQ(GetFileFromLink("example.com/a\\b.htm", 0, 1), "b.htm");
  ASSERT_EQ(fx.ui.messages.size(), 2u);
  EXPECT_EQ(fx.ui.messages[0].title, "Tovalin");
  EXPECT_EQ(fx.ui.messages[0].text,
            "Houston, we have a problem.\r\n"
            "The passed link contains both forward and back slashes\r\n"
            "\r\n"
            "The passed link:  /a\\b.htm\r\n"
            "Called from GetFileFromLink().temp\r\n");
}

TEST_F(LinkSiteTest, AllAfterSiteRootNet) {
  const struct {
    std::string link;
    int keepExtra;
    std::string below;
  } cases[] = {
      {"http://www.example.com/a/b.htm?x=1", 0, "/a/b.htm"},
      {"http://www.example.com/a/b.htm?x=1", 1, "/a/b.htm?x=1"},
      {"EXAMPLE.COM/a", 0, "/a"},
      {"example.com\\a\\b.htm", 0, "\\a\\b.htm"},
      {"example.com", 0, ""},
      {"\\sub\\", 0, "\\sub\\"},
      {"b.htm", 0, "sub\\"},
      // A relative link's own folder lies below the page's folder.
      {"a/b.htm", 0, "sub\\a\\"},
      {"a\\b.htm?x=1/y", 1, "sub\\a\\"},
      {"http://example.org/x", 0, "http://example.org/x"},
      {"http://example.org/x?y", 0, "http://example.org/x?y"},  // unchanged: no cut either
      {"a/", 0, "a/"},
  };
  // A relative link gives the page's folder "sub\\" joined with the link's own folder, cut at '?'
  // before its separators are read. A link to another host comes back unchanged, and keepExtra
  // does not cut its query either.
  for (const auto& c : cases) EXPECT_EQ(AllAfterSiteRootNet(c.link, c.keepExtra), c.below) << c.link;
  PageIn("");
  // On a page in the site folder itself, a bare file name has nothing below the root.
  EXPECT_EQ(AllAfterSiteRootNet("b.htm", 0), "");
}

// The root is joined with the path below it, with backslashes turned into '/' and repeated
// separators collapsed, and "." and ".." resolved as text. Any step above the root gives no path,
// even if later segments climb back in. An embedded NUL, an empty root, or a root without a
// leading '/' also gives none.
TEST(PathBelowRootTest, ResolvesDotsLexicallyAndNeverLeavesTheRoot) {
  const struct {
    std::string root, below;
    std::optional<std::string> path;
  } cases[] = {
      {"/r/", "a\\b.htm", "/r/a/b.htm"},
      {"/r", "a/b/", "/r/a/b/"},
      {"/r/", "\\\\a\\\\b\\", "/r/a/b/"},
      {"/r/", "a/./b/../c.htm", "/r/a/c.htm"},
      {"/r/", "a/..", "/r/"},
      {"/r/", "", "/r/"},
      {"/r/", "..", std::nullopt},
      {"/r/", "../x", std::nullopt},
      {"/r/", "a/../../x", std::nullopt},
      {"/r/", "\\..\\r\\x", std::nullopt},  // out and back in is still out
      {"/r/", "c:\\x", "/r/c:/x"},
      {"/r/", "a\0/../../x"s, std::nullopt},
      {"r/", "x", std::nullopt},
      {"", "x", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(PathBelowRoot(c.root, c.below), c.path) << c.root << " + " << c.below;
}

TEST_F(LinkSiteTest, ScanForAnIndexFile) {
  using Found = IndexFile::Found;
  const auto scan = [](const std::string& dir) {
    const IndexFile index = ScanForAnIndexFile(dir);
    return std::make_pair(index.found, index.path);
  };
  // Folder a/ holds both names. run.ListIndexes puts index.htm first, so index.htm wins.
  EXPECT_EQ(scan(site + "a/"), std::make_pair(Found::Page, site + "a/index.htm"));  // the first listed wins
  EXPECT_EQ(scan(site + "about/"), std::make_pair(Found::Page, site + "about/default.htm"));
  EXPECT_EQ(scan(site + "docs/"), std::make_pair(Found::NoPage, ""s));
  EXPECT_EQ(scan(site + "missing/"), std::make_pair(Found::NoFolder, ""s));
  EXPECT_EQ(scan(site + "pic.jpg/"), std::make_pair(Found::NoFolder, ""s));
  // The folder is matched on disk without regard to case, but the returned path keeps the case
  // that was asked for.
  EXPECT_EQ(scan(site + "A/"), std::make_pair(Found::Page, site + "A/index.htm"));  // found without regard to case
  run.ListIndexes = {"", "default.htm"};                                            // a blank line is no name
  EXPECT_EQ(scan(site + "a/"), std::make_pair(Found::Page, site + "a/default.htm"));
}

// With (0, 1) the call returns the file part. A '?' is cut before a '#', so "#top" survives only
// when a '?' follows it. A folder link gives the name of its index page, or "" when the folder has
// none. A missing folder gives "*err*3". Any form of the site's own address gives the site
// folder's index page.
TEST_F(LinkSiteTest, GetFileFromLinkFilePart) {
  const struct {
    std::string link, file;
  } cases[] = {
      {"http://www.example.com/a/b.htm", "b.htm"},
      {"b.htm?x=1", "b.htm"},
      {"b.htm#top?x", "b.htm#top"},  // the '?' cut wins
      {"b.htm#top", "b.htm"},
      {"example.com/a/", "index.htm"},
      {"example.com/about/", "default.htm"},
      {"example.com/docs/", ""},
      // The site's home page in any form: the site folder's index page.
      {"http://www.example.com", "index.htm"},
      {"https://EXAMPLE.com/", "index.htm"},
      {"//www.example.com", "index.htm"},
      {"\\\\www.Example.com\\", "index.htm"},
      {"http://www.example.com.org", "www.example.com.org"},  // another host
      {"example.com\\about", "default.htm"},                  // a folder named without trailing separator
      {"example.com\\nothere", "*err*3"},
      {"example.com", "index.htm"},
      {"sub\\page.htm", "page.htm"},
      {"readme", "readme"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(GetFileFromLink(c.link, 0, 1), c.file) << c.link;
}

// Setting the counter to 5 beforehand shows that neither the error return nor a link climbing out
// of the site changes it.
TEST_F(LinkSiteTest, GetFileFromLinkLeavesTheBrokenCountToItsCaller) {
  Counters().Reset();
  Counters().LinksBrokenCnt = 5;
  EXPECT_EQ(GetFileFromLink("example.com/missing/", 0, 1), "*err*3");
  // The run page's count is the caller's: it counts the broken link once, and
  // is never set back to a smaller number here.
  EXPECT_EQ(Counters().LinksBrokenCnt, 5u);
  EXPECT_EQ(GetFileFromLink("example.com/../outside/", 0, 1), "*err*3");
  EXPECT_EQ(Counters().LinksBrokenCnt, 5u);
}

// With (1, 0) the call returns the folder part, with backslash separators. The query is cut first,
// so the "/y" after '?' adds no folder.
TEST_F(LinkSiteTest, GetFileFromLinkFolderPart) {
  const struct {
    std::string link, folder;
  } cases[] = {
      {"\\a\\b.htm", "\\a\\"},
      {"sub\\", "sub\\"},
      {"b.htm", ""},
      {"\\sub\\page", "\\sub\\page"},
      {"example.com\\a\\b.htm", "example.com\\a\\"},
      {"example.com/a/b.htm?x=/y", "example.com\\a\\"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(GetFileFromLink(c.link, 1, 0), c.folder) << c.link;
  // Empty because the folder part is taken from the text alone and nothing on disk is looked up.
  EXPECT_TRUE(probed.empty());  // folder parts are pure text
}

TEST(StringMultiTest, RepeatsTheText) {
  EXPECT_EQ(StringMulti(3, "../"), "../../../");
  EXPECT_EQ(StringMulti(0, "../"), "");
  // A count of zero or less gives an empty text.
  EXPECT_EQ(StringMulti(-2, "../"), "");
}

}  // namespace
}  // namespace tovalin::test
