/*
 * Tests TabulateLinks, which reads the two parallel record files of one kind of link
 * (<kind>LinksFiles.sav with the pages and <kind>LinksLinks.sav with the tags) from the project
 * store and passes the HTML rows, in pieces, to a callback. Records are paired only by position. A
 * page row opens each run of equal consecutive pages, a link row follows for each record, and a
 * spacer row separates runs. The fixture fixes the project number so that StorePath names one
 * store folder. The helpers write records as the page expansion does and spell out the expected
 * rows once.
 */
#include "core/report/link_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/app_vars.h"
#include "core/links/link_records.h"
#include "support/temp_dir.h"

namespace tovalin::test {
namespace {

// The three row texts, spelt out once here and checked against a whole table
// in OnePageWithThreeLinks.
std::string PageRow(const std::string& escapedPath) {
  // The path goes in as given, so callers pass text that is already escaped; each line ends in CR
  // LF and sits six spaces deep.
  return "  <TR>\r\n    <TD>\r\n      " + escapedPath + "\r\n    </TD>\r\n  </TR>\r\n";
}
std::string LinkRow(const std::string& escapedLink) {
  // Five non-breaking spaces indent the link, and an extra CR LF comes before the closing cell,
  // which page rows lack.
  return "  <TR>\r\n    <TD>\r\n      &nbsp;&nbsp;&nbsp;&nbsp;&nbsp;" + escapedLink +
         "\r\n\r\n    </TD>\r\n  </TR>\r\n";
}
// Appears only between two groups, never before the first or after the last.
const std::string kSpacer = "<TR><TD>&nbsp;</TD></TR>\r\n";

// The rows of a kind, put together.
std::string Table(std::string_view kind) {
  std::string rows;
  // Pieces are appended as they come, so the result is the whole table in the order TabulateLinks
  // emitted it.
  TabulateLinks(CurrentRunSettings(), kind, [&rows](std::string_view piece) { rows += piece; });
  return rows;
}

std::string Records(const std::vector<std::string>& texts) {
  std::string out;
  // Each text is passed through EncodeRecordText and then closed by "[]" and CR LF, so a "[]"
  // inside a path or tag cannot end its record early.
  for (const auto& t : texts) out += EncodeRecordText(t) + "[]\r\n";
  return out;
}

class LinkTablesTest : public ::testing::Test {
 protected:
  LinkTablesTest() {
    // The fixture member fx is built before this body runs. The number chosen here decides the
    // store path and also shows up in the missing-file message as "project #0001".
    AppVars.ProjNum = "0001";
    store = StorePath();
    MakeFolders(store);
  }
  // Writes the record pair of a kind as the page expansion does.
  void WritePairs(const std::string& kind, const std::vector<std::pair<std::string, std::string>>& pairs) {
    // Splitting the pairs into two files mirrors the real store: the i-th page belongs to the i-th
    // link only through its position.
    std::vector<std::string> pages, links;
    for (const auto& [page, link] : pairs) {
      pages.push_back(page);
      links.push_back(link);
    }
    WriteFile(store + kind + "LinksFiles.sav", Records(pages));
    WriteFile(store + kind + "LinksLinks.sav", Records(links));
  }
  AppFixture fx;
  std::string store;
};

TEST_F(LinkTablesTest, OnePageWithThreeLinks) {
  // Three links on one page give one page row followed by three link rows, with no spacer, because
  // the page never changes.
  WritePairs("External", {{"/site/index.htm", "<a href=\"http://a.example/\">"},
                          {"/site/index.htm", "<a href=\"http://b.example/\">"},
                          {"/site/index.htm", "<a href=\"http://c.example/\">"}});
  const std::string expected =
      "  <TR>\r\n"
      "    <TD>\r\n"
      "      /site/index.htm\r\n"
      "    </TD>\r\n"
      "  </TR>\r\n"
      "  <TR>\r\n"
      "    <TD>\r\n"
      "      &nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&lt;a href=&quot;http://a.example/&quot;&gt;\r\n"
      "\r\n"
      "    </TD>\r\n"
      "  </TR>\r\n"
      "  <TR>\r\n"
      "    <TD>\r\n"
      "      &nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&lt;a href=&quot;http://b.example/&quot;&gt;\r\n"
      "\r\n"
      "    </TD>\r\n"
      "  </TR>\r\n"
      "  <TR>\r\n"
      "    <TD>\r\n"
      "      &nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&lt;a href=&quot;http://c.example/&quot;&gt;\r\n"
      "\r\n"
      "    </TD>\r\n"
      "  </TR>\r\n";
  EXPECT_EQ(Table("External"), expected);
  // The kinds do not mix.
  EXPECT_EQ(Table("Broken"), "");
}

// Groups follow runs of equal pages in file order, with no sorting and no case folding. A page
// that returns after another page therefore opens a new group.
TEST_F(LinkTablesTest, GroupsFollowRunsOfEqualPages) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> pairs;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"two pages: one spacer between, none around",
       {{"/s/a.htm", "1"}, {"/s/a.htm", "2"}, {"/s/b.htm", "3"}},
       PageRow("/s/a.htm") + LinkRow("1") + LinkRow("2") + kSpacer + PageRow("/s/b.htm") + LinkRow("3")},
      {"a page split by another makes three groups",
       {{"/s/a.htm", "1"}, {"/s/b.htm", "2"}, {"/s/a.htm", "3"}},
       PageRow("/s/a.htm") + LinkRow("1") + kSpacer + PageRow("/s/b.htm") + LinkRow("2") + kSpacer +
           PageRow("/s/a.htm") + LinkRow("3")},
      {"pages differing in letter case are separate groups",
       {{"/s/A.htm", "1"}, {"/s/a.htm", "2"}},
       PageRow("/s/A.htm") + LinkRow("1") + kSpacer + PageRow("/s/a.htm") + LinkRow("2")},
      {"a tag with line breaks stays one link",
       {{"/s/a.htm", "<a\r\nhref=\"http://x.example/\">"}, {"/s/a.htm", "2"}},
       PageRow("/s/a.htm") + LinkRow("&lt;a\r\nhref=&quot;http://x.example/&quot;&gt;") + LinkRow("2")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case overwrites both Broken files, so nothing is left over from the case before it.
    WritePairs("Broken", c.pairs);
    EXPECT_EQ(Table("Broken"), c.expected);
  }
}

TEST_F(LinkTablesTest, PagePathsAndLinksAreEscapedCompletely) {
  // All five of &, <, >, ' and " are escaped, in the page path as well as in the link.
  WritePairs("External", {{"/s/R&D <new>/it's \"q\".htm", "<a href='http://x.example/?a=1&b=2'>"}});
  EXPECT_EQ(Table("External"), PageRow("/s/R&amp;D &lt;new&gt;/it&#39;s &quot;q&quot;.htm") +
                                   LinkRow("&lt;a href=&#39;http://x.example/?a=1&amp;b=2&#39;&gt;"));
}

TEST_F(LinkTablesTest, RecordTextsHoldingTheEndMarkKeepThePairsInStep) {
  // The page path and the query both contain "[]", the record end mark; the encoding keeps the
  // three pairs aligned, and the table shows the decoded text with "[]" intact.
  WritePairs("External", {{"/s/a[]b.htm", "<a href=\"http://x.example/?k[]=1&v=50%\">"},
                          {"/s/a[]b.htm", "<a href=\"http://y.example/\">"},
                          {"/s/c.htm", "<a href=\"http://z.example/%5B%5D\">"}});
  EXPECT_EQ(Table("External"), PageRow("/s/a[]b.htm") +
                                   LinkRow("&lt;a href=&quot;http://x.example/?k[]=1&amp;v=50%&quot;&gt;") +
                                   LinkRow("&lt;a href=&quot;http://y.example/&quot;&gt;") + kSpacer +
                                   PageRow("/s/c.htm") + LinkRow("&lt;a href=&quot;http://z.example/%5B%5D&quot;&gt;"));
}

// Covers files that disagree or are malformed. A short link file gives empty links for the pages
// left over, and extra links are dropped. An empty first record ends the table. A trailing
// fragment with no "[]" is ignored. Missing CR LFs do not matter.
TEST_F(LinkTablesTest, ShortAndOddRecordFiles) {
  struct Case {
    const char* name;
    std::string pages, links, expected;
  };
  const std::vector<Case> cases = {
      {"link file shorter than the page file: empty links", Records({"/s/a.htm", "/s/a.htm", "/s/b.htm"}),
       Records({"1"}), PageRow("/s/a.htm") + LinkRow("1") + LinkRow("") + kSpacer + PageRow("/s/b.htm") + LinkRow("")},
      {"link file longer: the rest is not listed", Records({"/s/a.htm"}), Records({"1", "2", "3"}),
       PageRow("/s/a.htm") + LinkRow("1")},
      {"a first record that is empty ends the table", "[]\r\n" + Records({"/s/a.htm"}), Records({"1", "2"}), ""},
      {"a torn last record is not a record", Records({"/s/a.htm"}) + "/s/b.h", Records({"1"}) + "2",
       PageRow("/s/a.htm") + LinkRow("1")},
      {"records without their CR LF", "/s/a.htm[]/s/a.htm[]/s/b.htm[]", "1[]2[]3[]",
       PageRow("/s/a.htm") + LinkRow("1") + LinkRow("2") + kSpacer + PageRow("/s/b.htm") + LinkRow("3")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The raw strings are written directly, without Records, so the malformed content reaches the
    // reader unchanged.
    WriteFile(store + "BrokenLinksFiles.sav", c.pages);
    WriteFile(store + "BrokenLinksLinks.sav", c.links);
    EXPECT_EQ(Table("Broken"), c.expected);
  }
}

// A missing record file is reported on standard error, never through the UI. The table is still
// built from whatever file exists.
TEST_F(LinkTablesTest, MissingFilesGiveSilentReports) {
  const std::string message =
      "The file containing the names of the files containing your site's external links couldn't be found for "
      "project #0001.\r\n";

  // Only the page file: each link row carries an empty link.
  WriteFile(store + "BrokenLinksFiles.sav", Records({"/s/a.htm", "/s/a.htm"}));
  ::testing::internal::CaptureStderr();
  // Without the link file, each of the two page records is paired with an empty link.
  EXPECT_EQ(Table("Broken"), PageRow("/s/a.htm") + LinkRow("") + LinkRow(""));
  std::string err = ::testing::internal::GetCapturedStderr();
  // The exact layout is CR LF, the message, the missing path, CR LF, and the name of the calling
  // step.
  EXPECT_EQ(err, "\r\n" + message + store + "BrokenLinksLinks.sav\r\nGenerateReport.frmProcess\r\n");
  EXPECT_TRUE(fx.ui.messages.empty());

  // Neither file of the other kind, right after a kind that had rows: empty
  // text.
  ::testing::internal::CaptureStderr();
  // Both files of this kind are missing, so the result is empty text, with no rows carried over
  // from the Broken table just built; stderr names both paths.
  EXPECT_EQ(Table("External"), "");
  err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(store + "ExternalLinksFiles.sav"), std::string::npos);
  EXPECT_NE(err.find(store + "ExternalLinksLinks.sav"), std::string::npos);
  EXPECT_TRUE(fx.ui.messages.empty());
}

// 40000 links in one group is more than 32767, the largest signed 16-bit value, so a count of that
// width would overflow before the group ends.
TEST_F(LinkTablesTest, GroupsLargerThanASixteenBitCount) {
  const std::size_t n = 40000;
  std::string pages, links, expected = PageRow("/s/a.htm");
  for (std::size_t i = 0; i < n; ++i) {
    pages += "/s/a.htm[]\r\n";
    links += std::to_string(i) + "[]\r\n";
    expected += LinkRow(std::to_string(i));
  }
  pages += "/s/b.htm[]\r\n";
  links += "last[]\r\n";
  // The second page after the long run must still get its spacer, its page row and its own link.
  expected += kSpacer + PageRow("/s/b.htm") + LinkRow("last");
  WriteFile(store + "ExternalLinksFiles.sav", pages);
  WriteFile(store + "ExternalLinksLinks.sav", links);
  EXPECT_EQ(Table("External"), expected);
}

}  // namespace
}  // namespace tovalin::test
