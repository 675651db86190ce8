/*
 * Tests do_the_file, which expands one page of the site into the new site. Each link value that
 * reaches a page of the site is rewritten to point at a freshly numbered copy made beside its
 * target. Links to other sites and dead links are appended to the .sav records in the store, and
 * every other byte stays, with "\r\n" added at the end. Expand sets the walk folder to the page's
 * folder before do_the_file, because relative links resolve from it, and ExpandSite writes the
 * site's files first. Results come back through Snapshot in sorted path order, copy numbers follow
 * TokensFromSeed in the order the links appear, and Counters hold the run's totals.
 */
#include "core/run/page_expansion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "core/base/strings.h"
#include "core/links/link_checks.h"
#include "core/links/link_records.h"
#include "support/expansion_fixture.h"

namespace tovalin::test {
namespace {

namespace fs = std::filesystem;

using Files = std::vector<std::pair<std::string, std::string>>;

// Expected files in the order Snapshot lists them.
Files Sorted(Files files) {
  // Pairs sort by path, then by bytes, as Snapshot lists them.
  std::sort(files.begin(), files.end());
  return files;
}

class PageExpansionTest : public ExpansionTest {
 protected:
  // Expands the page at rel (below the site folder) as the walk would.
  void Expand(const std::string& rel) {
    // "a/b/p.htm" gives folder sitePath("a/b") and name "p.htm"; a name without a slash lies in
    // the site folder itself.
    const std::size_t slash = rel.rfind('/');
    const std::string folder = slash == std::string::npos ? siteDir() : sitePath(rel.substr(0, slash));
    const std::string name = slash == std::string::npos ? rel : rel.substr(slash + 1);
    // Set before do_the_file so relative links resolve from the page's own folder.
    SetWalkFolder(folder);
    do_the_file(Run(), folder, name, controls);
  }
  // Raw bytes of a store file, "[]\r\n" end marks included, unlike ReadRecords.
  std::string record(const std::string& file) const { return ReadFile(store() + file); }
  // Writes the files below the site folder, expands the page at rel and
  // gives the new site.
  Files ExpandSite(const Files& site, const std::string& rel) {
    for (const auto& [path, bytes] : site) WriteFile(sitePath(path), bytes);
    Expand(rel);
    return Snapshot(newSite());
  }
};

TEST_F(PageExpansionTest, APageWithoutLinksKeepsItsBytesWithItsValuesMadeRelative) {
  AppVars.DomainName = "Example.COM";  // stored as typed; found in any letter case
  // The domain appears in several letter cases, with double quotes, single quotes and none, and
  // once with a backslash. A leading "/imgs" is also there; all are written relative to the site
  // root.
  WriteFile(sitePath("Index.HTM"),
            "<HTML><Body>Hello <IMG SRC=\"Example.com/pic.gif\"> <img src='example.com/b.gif'> "
            "<img src=example.com\\c.gif> <img src=\"/imgs/x.gif\"> \"a\">></Body></HTML>");
  Expand("Index.HTM");
  // The trailing "\"a\">>" text is untouched, and "\r\n" is added after the last byte.
  EXPECT_EQ(Snapshot(newSite()),
            Sorted(Files{{"Index.HTM",
                          "<HTML><Body>Hello <IMG SRC=\"pic.gif\"> <img src='b.gif'> <img src=c.gif> "
                          "<img src=\"imgs/x.gif\"> \"a\">></Body></HTML>\r\n"}}));
  // No external or broken link was found, so no record file is created.
  EXPECT_TRUE(Snapshot(store()).empty());
  const auto counts = Counters().Snapshot();
  EXPECT_EQ(counts.FilesCnt, 1u);
  EXPECT_EQ(counts.CurrentFile, sitePath("Index.HTM"));
  EXPECT_EQ(counts.PagesAdded + counts.LinksInternalCnt + counts.LinksExternalCnt + counts.LinksBrokenCnt, 0u);
}

TEST_F(PageExpansionTest, InternalLinksPointAtKeywordedCopiesAndExternalLinksAreRecorded) {
  // Two numbers, used in page order by a.htm and then b.htm.
  const auto t = TokensFromSeed(2);
  EXPECT_EQ(ExpandSite({{"a.htm", "AAA"},
                        {"b.htm", "BBB"},
                        {"page.htm",
                         "<p>Intro</p>\r\n<a href=\"a.htm\">A</a> text "
                         "<A HREF=\"http://www.other.org/x.htm\">X</A> more\r\n"
                         "<a href=\"b.htm\">B</a><p>End</p>"}},
                       "page.htm"),
            Sorted(Files{{t[0] + ".htm", "AAA"},
                         {t[1] + ".htm", "BBB"},
                         {"page.htm", "<p>Intro</p>\r\n<a href=\"" + t[0] +
                                          ".htm\">A</a> text <A HREF=\"http://www.other.org/x.htm\">X</A> more\r\n"
                                          "<a href=\"" +
                                          t[1] + ".htm\">B</a><p>End</p>\r\n"}}));
  // Each record ends in "[]\r\n". The Files record holds the page's path and the Links record
  // holds the tag up to its '>', as the page spells it.
  EXPECT_EQ(Snapshot(store()),
            Sorted(Files{{"ExternalLinksFiles.sav", sitePath("page.htm") + "[]\r\n"},
                         {"ExternalLinksLinks.sav", "<A HREF=\"http://www.other.org/x.htm\">[]\r\n"}}));
  const auto counts = Counters().Snapshot();
  EXPECT_EQ(counts.PagesAdded, 2u);
  EXPECT_EQ(counts.LinksInternalCnt, 2u);
  EXPECT_EQ(counts.LinksExternalCnt, 1u);
  EXPECT_EQ(counts.KeywordsAdded, 0u);
  EXPECT_EQ(counts.FilesCnt, 1u);
}

// From a page two folders down, the domain prefix, root-absolute "/c.htm" and "../../c.htm" all
// become "../../". Each of the three links gets its own copy of c.htm.
TEST_F(PageExpansionTest, APageInASubfolderGetsItsPrefixForEveryQuoting) {
  const auto t = TokensFromSeed(3);
  EXPECT_EQ(ExpandSite({{"c.htm", "CCC"},
                        {"a/b/p.htm",
                         "<img src=\"example.com/pic.gif\"><img src='example.com/pic.gif'>"
                         "<img src=example.com/pic.gif>\r\n"
                         "<a href=\"/c.htm\">1</a> <a href='/c.htm'>2</a> <a href=../../c.htm>3</a>"}},
                       "a/b/p.htm"),
            Sorted(Files{{t[0] + ".htm", "CCC"},
                         {t[1] + ".htm", "CCC"},
                         {t[2] + ".htm", "CCC"},
                         {"a/b/p.htm",
                          "<img src=\"../../pic.gif\"><img src='../../pic.gif'><img src=../../pic.gif>\r\n"
                          "<a href=\"../../" +
                              t[0] + ".htm\">1</a> <a href='../../" + t[1] + ".htm'>2</a> <a href=../../" + t[2] +
                              ".htm>3</a>\r\n"}}));
}

// The links are: one climbing above the root, a missing page, a missing folder, media with a
// query, mailto, a fragment, a real page, and "plain", which reaches nothing.
TEST_F(PageExpansionTest, BrokenMediaAndIgnoredLinksAreSortedAndCountedOnce) {
  const auto t = TokensFromSeed(1);
  WriteFile(sitePath("sub/b.htm"), "BBB");
  WriteFile(sitePath("sub/pic.gif"), "GIF");
  WriteFile(sitePath("sub/page.htm"),
            "<a href=\"../../x.htm\">up</a><a href=\"missing.htm\">m</a><a href=\"/nofolder/\">f</a>"
            "<a href=\"pic.gif?s=2\">g</a><a href=\"mailto:me@example.com\">mail</a><a href=\"#top\">top</a>"
            "<a href=\"b.htm\">b</a><a href=\"plain\">p</a>");
  Expand("sub/page.htm");

  const std::string page = sitePath("sub/page.htm") + "[]\r\n";
  // One Files line per broken link, so the two records stay paired line for line.
  EXPECT_EQ(record("BrokenLinksFiles.sav"), page + page + page + page);
  EXPECT_EQ(record("BrokenLinksLinks.sav"),
            "<a href=\"../../x.htm\">[]\r\n<a href=\"missing.htm\">[]\r\n<a href=\"/nofolder/\">[]\r\n"
            "<a href=\"plain\">[]\r\n");
  // mailto and "#top" are neither external nor broken, so no external record is written.
  EXPECT_FALSE(fs::exists(store() + "ExternalLinksFiles.sav"));
  const auto counts = Counters().Snapshot();
  EXPECT_EQ(counts.LinksBrokenCnt, 4u);  // the missing folder counts once
  EXPECT_EQ(counts.LinksMedia, 1u);
  EXPECT_EQ(Counters().MediaLinksPerRow(3), (std::vector<std::size_t>{0, 1, 0}));
  EXPECT_EQ(counts.PagesAdded, 1u);
  EXPECT_EQ(ReadFile(newSite() + "sub/page.htm"),
            "<a href=\"../../x.htm\">up</a><a href=\"missing.htm\">m</a><a href=\"/nofolder/\">f</a>"
            "<a href=\"pic.gif?s=2\">g</a><a href=\"mailto:me@example.com\">mail</a><a href=\"#top\">top</a>"
            "<a href=\"" +
                t[0] + ".htm\">b</a><a href=\"plain\">p</a>\r\n");
}

// Only a real href attribute inside a closed tag is rewritten. Text in onclick, in body text, in
// hreflang and title, and an href with no closing '>' stay as they are.
TEST_F(PageExpansionTest, HitsOutsideARewritableTagAreSkippedSafely) {
  const auto t = TokensFromSeed(3);
  EXPECT_EQ(ExpandSite({{"a.htm", "AAA"},
                        {"b.htm", "BBB"},
                        {"p.htm",
                         "<a href=\"a.htm\" onclick=\"location.href='b.htm'\">both</a>\n"
                         "<p>see href notes</p>\n"
                         "<a href=\"a.htm\">x href=b.htm y</a>\n"
                         "<link hreflang=\"en\" title=\"a.htm\" href=\"a.htm\">\n"
                         "text href=\"b.htm\" without a closing bracket"}},
                       "p.htm"),
            Sorted(Files{{t[0] + ".htm", "AAA"},
                         {t[1] + ".htm", "AAA"},
                         {t[2] + ".htm", "AAA"},
                         {"p.htm", "<a href=\"" + t[0] +
                                       ".htm\" onclick=\"location.href='b.htm'\">both</a>\n"
                                       "<p>see href notes</p>\n"
                                       "<a href=\"" +
                                       t[1] +
                                       ".htm\">x href=b.htm y</a>\n"
                                       "<link hreflang=\"en\" title=\"a.htm\" href=\"" +
                                       t[2] +
                                       ".htm\">\n"
                                       "text href=\"b.htm\" without a closing bracket\r\n"}}));
  // Three real href attributes, so three copies, each of a.htm.
  EXPECT_EQ(Counters().PagesAdded, 3u);
}

// The folder is named with and without a trailing slash, with the site's host and with a query.
// Each gets a copy of that folder's index page, keeping .htm or .html.
TEST_F(PageExpansionTest, AFolderLinkGetsACopyOfItsIndexPageInThatFolder) {
  const auto t = TokensFromSeed(4);
  EXPECT_EQ(ExpandSite({{"about/index.htm", "ABOUT"},
                        {"a/index.html", "A"},
                        {"p.htm",
                         "<a href=\"http://www.example.com/about\">1</a><a href=\"example.com/a/\">2</a>"
                         "<a href=\"/about/\">3</a><a href=\"https://example.com/a/?x=1\">4</a>"}},
                       "p.htm"),
            Sorted(Files{{"about/" + t[0] + ".htm", "ABOUT"},
                         {"a/" + t[1] + ".html", "A"},
                         {"about/" + t[2] + ".htm", "ABOUT"},
                         {"a/" + t[3] + ".html", "A"},
                         {"p.htm", "<a href=\"http://www.example.com/about/" + t[0] +
                                       ".htm\">1</a>"
                                       "<a href=\"a/" +
                                       t[1] + ".html\">2</a><a href=\"about/" + t[2] +
                                       ".htm\">3</a>"
                                       "<a href=\"https://example.com/a/" +
                                       t[3] + ".html?x=1\">4</a>\r\n"}}));
  EXPECT_TRUE(fx.ui.messages.empty());
}

// The first number already names a file in the new site, so the copy takes the next one, and the
// tag names that copy.
TEST_F(PageExpansionTest, TheTagNamesTheCopyEvenWhenTheNameWasTaken) {
  const auto t = TokensFromSeed(2);
  WriteFile(newSite() + t[0] + ".htm", "made earlier");
  EXPECT_EQ(ExpandSite({{"a.htm", "AAA"}, {"p.htm", "<a href=\"a.htm\">a</a>"}}, "p.htm"),
            Sorted(Files{{t[0] + ".htm", "made earlier"},
                         {t[1] + ".htm", "AAA"},
                         {"p.htm", "<a href=\"" + t[1] + ".htm\">a</a>\r\n"}}));
}

TEST_F(PageExpansionTest, RecordsHoldingTheEndMarkStayInStep) {
  // "[]" is the records' end mark, so it appears both in the page's folder and in link values.
  WriteFile(sitePath("odd[]/p.htm"),
            "<a href=\"http://other.org/?a[]=1\">x</a><a href=\"missing[].htm\">y</a><a href=\"http://b.net/\">z</a>");
  Expand("odd[]/p.htm");
  const std::string page = EncodeRecordText(sitePath("odd[]/p.htm")) + "[]\r\n";
  // EncodeRecordText writes the page path so that its "[]" can't end a record early.
  EXPECT_EQ(record("ExternalLinksFiles.sav"), page + page);
  EXPECT_EQ(record("ExternalLinksLinks.sav"),
            "<a href=\"http://other.org/?a%5B%5D=1\">[]\r\n<a href=\"http://b.net/\">[]\r\n");
  EXPECT_EQ(record("BrokenLinksFiles.sav"), page);
  EXPECT_EQ(record("BrokenLinksLinks.sav"), "<a href=\"missing%5B%5D.htm\">[]\r\n");
  // Read back, the pairs match and the texts are as found.
  EXPECT_EQ(ReadRecords(store() + "ExternalLinksFiles.sav"),
            (std::vector<std::string>{sitePath("odd[]/p.htm"), sitePath("odd[]/p.htm")}));
  EXPECT_EQ(ReadRecords(store() + "ExternalLinksLinks.sav"),
            (std::vector<std::string>{"<a href=\"http://other.org/?a[]=1\">", "<a href=\"http://b.net/\">"}));
}

// Cancels the run when a message box would be shown, as a user would press
// Cancel while the box is up.
class CancellingUI : public RecordingUI {
 public:
  explicit CancellingUI(RunControls& controls) : controls_(controls) {}
  // Records the message first, so the test still sees it after the cancel.
  void ShowMessage(const std::string& title, const std::string& text, MessageIcon icon = MessageIcon::None) override {
    RecordingUI::ShowMessage(title, text, icon);
    controls_.Cancel();
  }

 private:
  RunControls& controls_;
};

TEST_F(PageExpansionTest, ACancelledPageIsNotWrittenButWhatItMadeStays) {
  const auto t = TokensFromSeed(2);
  WriteFile(sitePath("a.htm"), "AAA");
  WriteFile(sitePath("b.htm"), "BBB");
  WriteFile(sitePath("p.htm"),
            "<a href=\"a.htm\">a</a><a href=\"http://other.org/\">o</a><a href=\"b.htm\">b</a>"
            "<a href=\"http://second.org/\">never seen</a>");
  // A folder where b.htm's copy should go makes that copy fail. The failure's message box then
  // cancels the run.
  MakeFolders(newSite() + t[1] + ".htm");  // the copy of b.htm fails, and the user cancels
  CancellingUI ui(controls);
  SetUserInterface(&ui);
  Expand("p.htm");
  // The fixture's UI is restored because later checks and teardown read fx.ui.
  SetUserInterface(&fx.ui);

  EXPECT_TRUE(controls.IsCancelled());
  // a.htm's copy stays, but the page itself is not written.
  EXPECT_EQ(Snapshot(newSite()), Sorted(Files{{t[0] + ".htm", "AAA"}}));
  // second.org lies after the cancel, so it is never recorded.
  EXPECT_EQ(record("ExternalLinksLinks.sav"), "<a href=\"http://other.org/\">[]\r\n");
  const auto counts = Counters().Snapshot();
  EXPECT_EQ(counts.FilesCnt, 1u);
  EXPECT_EQ(counts.PagesAdded, 1u);
  EXPECT_EQ(counts.WriteErrors, 1u);

  // The next page is not even started.
  WriteFile(sitePath("q.htm"), "<a href=\"a.htm\">a</a>");
  // The controls are still cancelled, so q.htm is not even started.
  Expand("q.htm");
  EXPECT_FALSE(fs::exists(newSite() + "q.htm"));
  EXPECT_EQ(Counters().PagesAdded, 1u);
}

TEST_F(PageExpansionTest, KeywordsAddedCountTwiceThePlacedWordsUnlessCorvane) {
  WriteFile(sitePath("a.htm"), "AAA");
  WriteFile(sitePath("p.htm"), "<a href=\"a.htm\">a</a>");
  WriteFile(app() + "dictionary.lst", "alpha\r\nbeta\r\ngamma\r\n");
  AppVars.KeywordsPerFilename = 3;
  for (bool corvane : {false, true}) {
    SCOPED_TRACE(corvane);
    // Counters are reset each pass so KeywordsAdded shows only this expansion.
    Counters().Reset();
    AppVars.UsingCorvane = corvane;
    Expand("p.htm");
    // Three words are placed, and without Corvane the count is twice that: 6.
    EXPECT_EQ(Counters().KeywordsAdded, corvane ? 0u : 6u);
    // The tag names the copy that was made.
    std::smatch m;
    const std::string page = ReadFile(newSite() + "p.htm");
    // The written name must hold three lower-case words after the number; its file must hold
    // a.htm's bytes.
    ASSERT_TRUE(std::regex_search(page, m, std::regex("href=\"([0-9]{6}(-[a-z]+){3}\\.htm)\"")));
    EXPECT_EQ(ReadFile(newSite() + m[1].str()), "AAA");
  }
}

TEST_F(PageExpansionTest, AMissingPageOrAFolderIsNotExpanded) {
  // A folder named like a page is skipped without a message.
  MakeFolders(sitePath("folder.htm"));
  Expand("folder.htm");
  EXPECT_TRUE(fx.ui.messages.empty());
  Expand("nothere.htm");
  // A missing page gives one message and no file count.
  ASSERT_EQ(fx.ui.messages.size(), 1u);
  EXPECT_EQ(fx.ui.messages[0].title, "Tovalin");
  EXPECT_EQ(fx.ui.messages[0].text, "File \"nothere.htm\" does not exist - do_the_file.ParseHTML");
  EXPECT_EQ(Counters().FilesCnt, 0u);
  EXPECT_TRUE(Snapshot(newSite()).empty());
}

TEST_F(PageExpansionTest, NoLinkReachesOutsideTheSiteOrTheProject) {
  WriteFile(disk.path() + "outside/x.htm", "secret");
  // Links 1 to 6 each climb above the site or the project. They count as broken, and only the
  // domain prefix in link 3 is respelled to "../". Link 7 is an ordinary page.
  WriteFile(sitePath("Sub/Page.HTM"),
            "<a href=\"../../outside/x.htm\">1</a><a href=\"/../outside/x.htm\">2</a>"
            "<a href=\"example.com/../outside/x.htm\">3</a><a href=\"./../../outside/x.htm\">4</a>"
            "<a href=\"http://www.example.com/../outside/x.htm\">5</a><a href=\"x/../../../outside/x.htm\">6</a>"
            "<a href=\"Other.HTM\">7</a>");
  WriteFile(sitePath("Sub/Other.HTM"), "other");
  MakeFolders(newSite() + "Sub");  // made before: used as it is
  // Compared after the expansion: no file under disk.path() may change.
  const auto before = Snapshot(disk.path());
  const auto t = TokensFromSeed(1);
  Expand("Sub/Page.HTM");
  EXPECT_EQ(Snapshot(disk.path()), before);
  EXPECT_EQ(Counters().LinksBrokenCnt, 6u);
  EXPECT_EQ(Snapshot(newSite()),
            Sorted(Files{{"Sub/" + t[0] + ".htm", "other"},
                         {"Sub/Page.HTM",
                          "<a href=\"../../outside/x.htm\">1</a><a href=\"/../outside/x.htm\">2</a>"
                          "<a href=\"../../outside/x.htm\">3</a><a href=\"./../../outside/x.htm\">4</a>"
                          "<a href=\"http://www.example.com/../outside/x.htm\">5</a>"
                          "<a href=\"x/../../../outside/x.htm\">6</a><a href=\"" +
                              t[0] + ".htm\">7</a>\r\n"}}));
  // Only the project's two folders were written in <App>.
  for (const auto& entry : fs::directory_iterator(app()))
    EXPECT_TRUE(entry.path().filename() == "0001" || entry.path().filename() == "0001_store") << entry.path();
}

// Regex text matching s literally.
std::string Literal(const std::string& s) {
  // Each regex special character is prefixed with a backslash through "$&".
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  return std::regex_replace(s, special, R"(\$&)");
}

// The file a link value written into the page at the site root reaches, as a
// browser finds it (escapes decoded, the site's own scheme and host dropped).
std::string Reached(std::string value) {
  // The query and fragment are cut before decoding. "Docs/123456.htm?Section=Two#Part" reaches
  // "Docs/123456.htm".
  value = DecodePercent(value.substr(0, value.find_first_of("?#")));
  for (const char* host : {"http://www.example.com/", "https://example.com/", "//www.example.com/"})
    if (EqualsNoCase(value.substr(0, std::string(host).size()), host)) return value.substr(std::string(host).size());
  return value;
}

// One page with what real sites hold: its bytes stay as they are except the
// link values the expansion writes, and each of those reaches a copy of the
// file it linked to.
TEST_F(PageExpansionTest, ThePageKeepsItsBytesOutsideTheLinkValuesWritten) {
  AppVars.DomainName = "Example.COM";
  // Values starting with these prefixes are ignored, so the data: links are neither copied nor
  // recorded.
  frmLists.ListLinkTrash = {"mailto:", "javascript:", "news:", "tel:", "data:"};
  WriteFile(sitePath("Index.htm"), "HOME");
  WriteFile(sitePath("About Us.HTM"), "ABOUT");
  WriteFile(sitePath("Docs/Guide.Htm"), "GUIDE");
  // Two files whose names differ only in letter case; each link must reach its own.
  WriteFile(sitePath("Docs/guide.HTM"), "other guide");
  // Pieces of the page; a piece with a target is a link value that is
  // rewritten to point at a copy of that target.
  struct Piece {
    std::string text;
    std::string target;  // below the site folder, as on disk
  };
  // Script and style text hold href-like strings that must not be rewritten. Only pieces with a
  // target are link values to rewrite.
  const Piece pieces[] = {
      {"<HTML><Head><Title>Mixed Case Title</Title>\r\n"
       "<script>var el = document.getElementById('MainNav'); el.href = \"About Us.HTM\"; if (a<b) "
       "el.setAttribute(\"href\", 'Docs/Guide.Htm');</script>\r\n"
       "<STYLE>A.Nav { background: URL(Bg.GIF) } /* href=\"About Us.HTM\" */</STYLE></Head>\r\n<Body>\r\n"
       "<IMG SRC=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAE=\"> "
       "<a href=\"data:text/plain;base64,SGVsbG8=\">Data</a>\r\n"
       "<a href=\"https://www.YouTube.com/watch?v=dQw4w9WgXcQ&List=PLx\">Video</a>\r\n"
       "<a title=\"Company news: today\" HREF=\"",
       ""},
      {"About Us.HTM", "About Us.HTM"},
      {"\" Class=\"Nav\">About</a>\r\n<a href=\"", ""},
      {"http://www.Example.com", "Index.htm"},
      {"\">Home 1</a> <a href='", ""},
      {"https://example.com/", "Index.htm"},
      {"'>Home 2</a> <a href=", ""},
      {"//WWW.EXAMPLE.COM", "Index.htm"},
      {">Home 3</a>\r\n<a href=\"", ""},
      {"docs/Guide.Htm?Section=Two#Part", "Docs/Guide.Htm"},
      {"\">Guide</a> <a data-info=\"metadata: 1\" href=\"", ""},
      {"Docs/guide.HTM", "Docs/guide.HTM"},  // beside Guide.Htm: its own file
      {"\">Guide again</a>\r\n</Body></HTML>", ""},
  };
  std::string raw, expected;
  std::vector<std::string> targets;
  for (const auto& p : pieces) {
    raw += p.text;
    // Written values are captured as runs without quotes, '>' or blanks; everything else must
    // match byte for byte.
    expected += p.target.empty() ? Literal(p.text) : "([^\"'> ]*)";  // written values hold no blank
    if (!p.target.empty()) targets.push_back(p.target);
  }
  WriteFile(sitePath("Page.htm"), raw);
  Expand("Page.htm");

  const std::string page = ReadFile(newSite() + "Page.htm");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(page, m, std::regex(expected + "\r\n"))) << page;
  // One group per target plus the whole match.
  ASSERT_EQ(m.size(), targets.size() + 1);
  for (std::size_t i = 0; i < targets.size(); ++i) {
    SCOPED_TRACE(m[i + 1].str());
    const std::string written = m[i + 1].str();
    EXPECT_TRUE(std::regex_search(written, std::regex("[0-9]{6}"))) << "not a copy";
    // Each written value must reach a copy holding its target's bytes, so Docs/guide.HTM reaches
    // "other guide".
    EXPECT_EQ(ReadFile(newSite() + Reached(written)), ReadFile(sitePath(targets[i])));
  }
  // m[5] is the fifth target, typed "docs/Guide.Htm"; its folder must take the disk's "Docs".
  EXPECT_TRUE(StartsWith(m[5].str(), "Docs/")) << m[5];  // the folder as the disk names it
  EXPECT_TRUE(EndsWith(m[5].str(), ".htm?Section=Two#Part")) << m[5];
  const auto counts = Counters().Snapshot();
  EXPECT_EQ(counts.PagesAdded, targets.size());
  // Only the video link is external; the data: link is ignored.
  EXPECT_EQ(counts.LinksExternalCnt, 1u);
  EXPECT_EQ(counts.LinksBrokenCnt, 0u);
  EXPECT_EQ(record("ExternalLinksLinks.sav"),
            "<a href=\"https://www.YouTube.com/watch?v=dQw4w9WgXcQ&List=PLx\">[]\r\n");
}

// Keywords are used as typed: the name on disk holds the word, the link in
// the tag reaches it; a word no file name can hold is left out, and with no
// word at all the number alone names the copy.
TEST_F(PageExpansionTest, KeywordsAsTypedNameCopiesThatTheLinksReach) {
  WriteFile(sitePath("a.htm"), "AAA");
  // One link without quotes and one with, so the written value must hold in both.
  WriteFile(sitePath("p.htm"), "<a href=a.htm>a</a> <a href=\"a.htm\">b</a>");
  AppVars.KeywordsPerFilename = 1;
  const struct {
    std::vector<std::string> words;
    bool corvane;
    std::string inName;  // what the name holds after its number ("" for nothing)
  } cases[] = {
      {{"men's shoes"}, false, "-men's shoes"},
      {{"50% off"}, false, "-50% off"},
      {{"c#"}, false, "-c#"},
      {{"a&amp;b"}, false, "-a&amp;b"},
      {{"x\\y"}, false, "-x\\y"},
      {{"<b>\"q\"?`"}, false, "-<b>\"q\"?`"},
      {{"a/b"}, false, ""},
      {{".."}, false, ""},
      {{std::string(300, 'k')}, false, ""},
      {{}, true, ""},  // Corvane on and no dictionary.lst
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.inName);
    frmLists.lstKeywords = c.words;
    AppVars.UsingCorvane = c.corvane;
    Counters().Reset();
    Expand("p.htm");
    EXPECT_FALSE(controls.IsCancelled());
    EXPECT_TRUE(fx.ui.messages.empty());
    EXPECT_EQ(Counters().PagesAdded, 2u);
    // Each expansion makes two copies, one per link.
    const auto links = Hrefs(ReadFile(newSite() + "p.htm"));
    ASSERT_EQ(links.size(), 2u);
    for (const auto& link : links) {
      // The link is percent-encoded; decoded, it is the name on disk.
      const std::string name = DecodePercent(link);
      EXPECT_TRUE(std::regex_match(name, std::regex("[0-9]{6}" + Literal(c.inName) + "\\.htm"))) << link;
      EXPECT_EQ(ReadFile(newSite() + name), "AAA") << link;
      // Blanks, quotes, '<', '>', '?', '#', '&', backslash and backtick must all be encoded in the
      // written link.
      EXPECT_EQ(link.find_first_of(" \"'<>?#&\\`"), std::string::npos) << link;
    }
  }
}

}  // namespace
}  // namespace tovalin::test
