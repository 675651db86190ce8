/*
 * Tests GetNewKeywordedFilename, which builds a name from a six-digit number, lower-cased words
 * from the keyword list (or from dictionary.lst when UsingCorvane is set) and the original
 * extension, within 255 bytes. It also tests EncodeNameForLink's percent-encoding,
 * MatchSegmentCase's respelling of a link's folders as the disk spells them, and
 * CreateNewlyKeywordedFile's copy of a link's target into the new site. Each test sets frmLists
 * and AppVars on the ExpansionTest fixture, then takes a RunContext from Run(); that context
 * carries lastNumber, keywordsPlaced and a per-run keywordsPerFilename. TokensFromSeed predicts
 * the number drawn when a name is already taken. Copies made behind the run need
 * BeginDeferredCopies, FinishDeferredCopies and ReportFailedCopies in that order.
 */
#include "core/run/keyworded_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>

#include "core/base/strings.h"
#include "core/disk/file_services.h"
#include "core/links/link_resolution.h"
#include "support/expansion_fixture.h"

namespace tovalin::test {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

using KeywordedNameTest = ExpansionTest;

// The words of a name between its number and its extension.
std::vector<std::string> WordsOf(const std::string& name, const std::string& ext) {
  std::vector<std::string> words;
  // The name must start with six digits and end in ext. For example, "000042-rates-loan.htm" with
  // ".htm" leaves "-rates-loan", which gives "rates" and then "loan". A name of only the number
  // and the extension gives no words.
  std::string middle = name.substr(6, name.size() - 6 - ext.size());
  std::size_t pos = 0;
  while (pos < middle.size()) {
    // Each word must follow a '-', so any other byte right after the number fails the test.
    EXPECT_EQ(middle[pos], '-') << name;
    std::size_t next = middle.find('-', pos + 1);
    if (next == std::string::npos) next = middle.size();
    words.push_back(middle.substr(pos + 1, next - pos - 1));
    pos = next;
  }
  return words;
}

// Each case sets the keyword list and the words asked for, makes one name, and checks its shape,
// its words and the run's counts against the case.
TEST_F(KeywordedNameTest, NamesHoldTheNumberTheWordsAndTheExtension) {
  struct Case {
    const char* what;
    std::vector<std::string> keywords;
    long perName;
    std::string origName;
    std::string ext;
    // -1 when the count can't be known in advance (the words are drawn in random order), so only
    // the other checks apply.
    long placed;
    // run.keywordsPerFilename after the call; AppVars.KeywordsPerFilename must keep perName.
    long perNameAfter;
  };
  // The last case's sixteen words are split evenly. Eight are refused: slash, tab, NUL (the s
  // literal keeps the embedded NUL), DEL, empty, only dots and trailing dots. The other eight are
  // placed lower-cased.
  const Case cases[] = {
      {"three keywords", {"rates", "refinance", "mortgage"}, 3, "page.htm", ".htm", 3, 3},
      {"clamped to the name's length, then too few words",
       {"rates", "refinance", "mortgage"},
       7,
       "a.htm",
       ".htm",
       3,
       5},
      {"no words asked for", {"rates"}, 0, "page.htm", ".htm", 0, 0},
      {"a name without a dot gets no extension", {"rates"}, 1, "LICENSE", "", 1, 1},
      {"a word inside a placed word is refused", {"rates", "rate"}, 2, "page.htm", ".htm", -1, 2},
      {"letter case of the extension", {"rates"}, 1, "Page.HTM", ".htm", 1, 1},
      {"every letter lower-cased, not only ASCII ones", {"\xC3\x86r\xC3\xB8"}, 1, "caf\xC3\xA9.html", ".html", 1, 1},
      {"a phrase keeps its blank", {"Florida Loan"}, 1, "page.htm", ".htm", 1, 1},
      {"only words no file name can hold are skipped, the rest lower-cased",
       {"a/b", "..", ".", "tab\tword", "nul\0x"s, "del\x7f", "", "up..", "x\\y", "q\"uote", "apo's", "<b>", "a?b",
        "a#b", "100%", "Good Word"},
       15,
       "page.htm",
       ".htm",
       8,
       8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    frmLists.lstKeywords = c.keywords;
    AppVars.KeywordsPerFilename = c.perName;
    RunContext& run = Run();
    // Preset to a value the call must overwrite, so the check below proves the call reports None.
    NameProblem problem = NameProblem::TooLong;
    const std::string name = GetNewKeywordedFilename(c.origName, run, &problem);
    EXPECT_EQ(problem, NameProblem::None);
    // ASSERT, because the checks below read the first six bytes as the number.
    ASSERT_TRUE(std::regex_match(name.substr(0, 6), std::regex("[0-9]{6}"))) << name;
    EXPECT_EQ(name.substr(0, 6), run.lastNumber);
    ASSERT_TRUE(EndsWith(name, c.ext)) << name;
    // LowerUtf8 leaving the name unchanged shows it is lower-case throughout, non-ASCII letters
    // included.
    EXPECT_EQ(name, LowerUtf8(name));
    // Lowered for the rest of this run only: the project keeps its number.
    EXPECT_EQ(run.keywordsPerFilename, c.perNameAfter);
    EXPECT_EQ(AppVars.KeywordsPerFilename, c.perName);
    const auto words = WordsOf(name, c.ext);
    // The words found in the name must match the count the run reports placed.
    EXPECT_EQ(static_cast<long>(words.size()), run.keywordsPlaced);
    if (c.placed >= 0) {
      EXPECT_EQ(run.keywordsPlaced, c.placed) << name;
    }
    // A set drops duplicates, so equal sizes mean no word was placed twice.
    std::set<std::string> distinct(words.begin(), words.end());
    EXPECT_EQ(distinct.size(), words.size()) << name;
    for (const auto& w : words) {
      // The list keeps its letter case, so each word is compared with the lower-cased keywords.
      const bool fromList =
          std::any_of(c.keywords.begin(), c.keywords.end(), [&](const std::string& k) { return LowerUtf8(k) == w; });
      EXPECT_TRUE(fromList) << w;
      EXPECT_EQ(w.find('/'), std::string::npos);
    }
  }
  // "rate" after "rates" is refused, but "rates" after "rate" is not.
  frmLists.lstKeywords = {"rates", "rate"};
  AppVars.KeywordsPerFilename = 2;
  // Twenty tries let both draw orders appear. "-rate.htm" alone or "-rates-rate.htm" would break
  // the rule.
  for (int i = 0; i < 20; ++i) {
    const std::string name = GetNewKeywordedFilename("page.htm", Run());
    EXPECT_TRUE(name.substr(6) == "-rates.htm" || name.substr(6) == "-rate-rates.htm") << name;
  }
}

TEST_F(KeywordedNameTest, NamesNeverExceed255Bytes) {
  // The number and ".htm" take 10 bytes, and two 100-byte words with their dashes add 202, giving
  // 212. A third makes 313, over 255, while "short" adds only 6, so two or three words are placed.
  frmLists.lstKeywords = {std::string(100, 'a'), std::string(100, 'b'), std::string(100, 'c'), "short"};
  AppVars.KeywordsPerFilename = 4;
  RunContext& run = Run();
  for (int i = 0; i < 20; ++i) {
    const std::string name = GetNewKeywordedFilename("page.htm", run);
    EXPECT_LE(name.size(), 255u);
    EXPECT_GE(run.keywordsPlaced, 2);  // two long words fit, a third never does
    EXPECT_LE(run.keywordsPlaced, 3);
  }
  // The number and an extension of 250 bytes leave no room at all.
  NameProblem problem = NameProblem::None;
  // The extension is "." plus 249 bytes, so 6 digits plus 250 bytes make 256, over 255. The result
  // is empty and the problem is TooLong.
  EXPECT_EQ(GetNewKeywordedFilename("a." + std::string(249, 'x'), run, &problem), "");
  EXPECT_EQ(problem, NameProblem::TooLong);
}

TEST_F(KeywordedNameTest, WithNoUsableWordTheNumberAloneIsTheName) {
  AppVars.KeywordsPerFilename = 3;
  // An empty list, a list with only the empty word, and a list whose every word is refused all
  // leave nothing to place.
  for (const auto& list : std::vector<std::vector<std::string>>{{}, {""}, {"a/b", "\x01", "..", "."}}) {
    frmLists.lstKeywords = list;
    RunContext& run = Run();
    NameProblem problem = NameProblem::TooLong;
    const std::string name = GetNewKeywordedFilename("page.htm", run, &problem);
    EXPECT_TRUE(std::regex_match(name, std::regex("[0-9]{6}\\.htm"))) << name;
    EXPECT_EQ(problem, NameProblem::None);
    EXPECT_EQ(run.keywordsPlaced, 0);
  }
  // With no words asked for, an empty list is fine.
  frmLists.lstKeywords.clear();
  AppVars.KeywordsPerFilename = 0;
  NameProblem problem = NameProblem::TooLong;
  // Ten bytes: six digits and ".htm".
  EXPECT_EQ(GetNewKeywordedFilename("page.htm", Run(), &problem).size(), 10u);
  EXPECT_EQ(problem, NameProblem::None);
}

TEST_F(KeywordedNameTest, CorvaneDrawsFromTheDictionaryWithoutTheKeywords) {
  AppVars.UsingCorvane = true;
  AppVars.KeywordsPerFilename = 2;
  frmLists.lstKeywords = {"Rates", "refinance"};
  // "Rates" in the keyword list removes "rates" from the dictionary despite the letter case. That
  // leaves alpha and beta for the two words asked for.
  WriteFile(app() + "dictionary.lst", "rates\r\nalpha\r\nrefinance\r\nbeta\r\n");
  for (int i = 0; i < 10; ++i) {
    const std::string name = GetNewKeywordedFilename("page.htm", Run());
    const auto words = WordsOf(name, ".htm");
    // Both dictionary words must appear each time, since exactly two are left.
    EXPECT_EQ(std::set<std::string>(words.begin(), words.end()), (std::set<std::string>{"alpha", "beta"})) << name;
  }
  // A change to the dictionary counts from the next name on.
  WriteFile(app() + "dictionary.lst", "gamma\r\ndelta\r\nepsilon\r\n");
  // The rewritten file is read again for this name, so the dictionary is not held from the calls
  // above.
  const auto words = WordsOf(GetNewKeywordedFilename("page.htm", Run()), ".htm");
  EXPECT_EQ(words.size(), 2u);
  for (const auto& w : words) EXPECT_TRUE(w == "gamma" || w == "delta" || w == "epsilon") << w;

  // A dictionary that holds only keywords (or is missing) gives no words:
  // the number alone names the page.
  WriteFile(app() + "dictionary.lst", "rates\r\n");
  // The number and ".htm" alone, as with a missing dictionary below.
  EXPECT_EQ(GetNewKeywordedFilename("page.htm", Run()).size(), 10u);
  fs::remove(app() + "dictionary.lst");
  EXPECT_EQ(GetNewKeywordedFilename("page.htm", Run()).size(), 10u);
}

TEST_F(KeywordedNameTest, NamesGoIntoLinksPercentEncoded) {
  const struct {
    std::string name, encoded;
  } names[] = {
      {"451534-home loan.htm", "451534-home%20loan.htm"},
      {"1-men's-50% off-c#-a&amp;b-x\\y.htm", "1-men%27s-50%25%20off-c%23-a%26amp;b-x%5Cy.htm"},
      {"1-\"q\"-<b>-a?b-`t`.htm", "1-%22q%22-%3Cb%3E-a%3Fb-%60t%60.htm"},
      {"1-caf\xc3\xa9.htm", "1-caf%C3%A9.htm"},
      {"1-plain_word~(x)+y=z.htm", "1-plain_word~(x)+y=z.htm"},
  };
  // Letters, digits and - _ ~ ( ) + = . ; stay as they are. Blank, quotes, %, #, &, backslash, <
  // >, ?, backtick and bytes above 0x7F become %XX with upper-case hex.
  for (const auto& n : names) EXPECT_EQ(EncodeNameForLink(n.name), n.encoded);
}

TEST_F(KeywordedNameTest, SegmentsTakeTheLetterCaseOfTheirSpelling) {
  const struct {
    std::string head, disk, expected;
  } cases[] = {
      {"sub/", "Sub/", "Sub/"},
      {"../sub/deep/", "Sub/Deep/", "../Sub/Deep/"},
      {"example.com/sub/", "Sub/", "example.com/Sub/"},
      {"http://www.example.com/a/b/", "A/B/", "http://www.example.com/A/B/"},
      {"b/", "A/B/", "B/"},  // a link relative to a page in A/
      {"x/", "Sub/", "x/"},  // another name: left as it is
      {"sub\\", "Sub/", "Sub\\"},
      {"", "Sub/", ""},
      {"sub/part", "Sub/", "Sub/part"},  // only complete segments are folders
      {"./sub/", "Sub/", "./Sub/"},
  };
  // Each complete segment of head is matched without letter case against disk's segments and
  // respelled. Host, "./", "../" and head's separators stay. "b/" takes the last disk segment "B",
  // and an unmatched name or a trailing part with no separator is left as typed.
  for (const auto& c : cases) EXPECT_EQ(MatchSegmentCase(c.head, c.disk), c.expected) << c.head;
  // A link's own spelling of the path below the site root.
  EXPECT_EQ(MatchSegmentCase("docs\\a.htm\\", "Docs/A.htm/"), "Docs\\A.htm\\");
  // The disk spelling may carry scheme and host; only its path segments are copied into the
  // result.
  EXPECT_EQ(MatchSegmentCase("sub\\p.htm\\", "http://www.example.com/SUB/P.htm/"), "SUB\\P.htm\\");
}

class KeywordedCopyTest : public ExpansionTest {
 protected:
  // Upper-case names on disk, so lower-case links must be matched without letter case.
  KeywordedCopyTest() {
    WriteFile(sitePath("Sub/B.htm"), "<p>B page</p>");
    WriteFile(sitePath("index.htm"), "home");
  }
};

TEST_F(KeywordedCopyTest, CopiesTheTargetIntoItsFolderAsTheDiskNamesIt) {
  std::string finalName, diskFolder;
  // The lower-case link with a query still finds Sub/B.htm; 0 means the copy was made.
  EXPECT_EQ(CreateNewlyKeywordedFile(Run(), "http://www.example.com/sub/b.htm?x=1", "000042-Rates.htm", "b.htm",
                                     &finalName, nullptr, &diskFolder),
            0);
  // The given name is lower-cased, and the folder is reported as the disk spells it.
  EXPECT_EQ(finalName, "000042-rates.htm");
  EXPECT_EQ(diskFolder, "Sub/");
  EXPECT_EQ(ReadFile(newSite() + "Sub/000042-rates.htm"), "<p>B page</p>");

  // Relative and folder links; an existing folder is reused.
  SetWalkFolder(sitePath("Sub"));
  EXPECT_EQ(CreateNewlyKeywordedFile(Run(), "b.htm", "000043.htm", "b.htm", &finalName), 0);
  EXPECT_EQ(ReadFile(newSite() + "Sub/000043.htm"), "<p>B page</p>");
  // A link to the site root names a folder, so index.htm is copied to the new site's root.
  EXPECT_EQ(CreateNewlyKeywordedFile(Run(), "example.com/", "000044.htm", "index.htm", &finalName), 0);
  EXPECT_EQ(ReadFile(newSite() + "000044.htm"), "home");
  EXPECT_EQ(Counters().LinksBrokenCnt, 0u);
  EXPECT_TRUE(fx.ui.messages.empty());
}

TEST_F(KeywordedCopyTest, ATakenNameGetsAFreshNumber) {
  const auto tokens = TokensFromSeed(1);
  RunContext& run = Run();
  // The number about to be used already names a file in the target folder.
  run.lastNumber = "000042";
  WriteFile(newSite() + "Sub/000042-rates.htm", "already here");
  std::string finalName;
  ASSERT_EQ(CreateNewlyKeywordedFile(run, "example.com/sub/b.htm", "000042-rates.htm", "b.htm", &finalName), 0);
  // A fresh number from the seeded sequence replaces the taken one; the words and extension stay,
  // and the run keeps the new number.
  EXPECT_EQ(finalName, tokens[0] + "-rates.htm");
  EXPECT_EQ(run.lastNumber, tokens[0]);
  EXPECT_EQ(ReadFile(newSite() + "Sub/" + finalName), "<p>B page</p>");
  EXPECT_EQ(ReadFile(newSite() + "Sub/000042-rates.htm"), "already here");
}

TEST_F(KeywordedCopyTest, NoCopyForAMissingOrOutsideSourceOrAFailedCopy) {
  WriteFile(disk.path() + "outside/x.htm", "secret");
  struct Case {
    std::string link, origName;
  };
  // A missing page, and two paths that climb out of the site through the host or backslashes. Each
  // returns 1 and counts one broken link.
  const Case missing[] = {{"example.com/sub/gone.htm", "gone.htm"},
                          {"example.com/../outside/x.htm", "x.htm"},
                          {"\\..\\outside\\x.htm", "x.htm"}};
  std::size_t broken = 0;
  for (const auto& c : missing) {
    SCOPED_TRACE(c.link);
    EXPECT_EQ(CreateNewlyKeywordedFile(Run(), c.link, "000042.htm", c.origName), 1);
    EXPECT_EQ(Counters().LinksBrokenCnt, ++broken);
  }
  // None of the refused links wrote anything into the new site.
  EXPECT_TRUE(Snapshot(newSite()).empty());

  // A folder where the copy should go: the copy fails and says so.
  MakeFolders(newSite() + "Sub/000042.htm");
  EXPECT_EQ(CreateNewlyKeywordedFile(Run(), "example.com/sub/b.htm", "000042.htm", "b.htm"), 1);
  // A failed copy counts a write error and leaves the broken-link count as it was.
  EXPECT_EQ(Counters().WriteErrors, 1u);
  ASSERT_FALSE(fx.ui.messages.empty());
  const std::string src = sitePath("Sub/B.htm");
  const std::string dest = newSite() + "Sub/000042.htm";
  EXPECT_EQ(fx.ui.messages.back().text, "Error copying:\r\nfrom:  " + src + "\r\nTo:  " + dest);
  EXPECT_EQ(Counters().LinksBrokenCnt, broken);
}

// Copies written behind the run: a name queued is taken for the next copy,
// and a copy that fails later is reported as one that fails at once.
TEST_F(KeywordedCopyTest, CopiesBehindTheRunTakeTheirNamesAndReportTheirFailures) {
  const auto tokens = TokensFromSeed(1);
  BeginDeferredCopies();
  RunContext& run = Run();
  run.lastNumber = "000042";
  std::string first, second;
  // The first copy is only queued, yet its name counts as taken. The second call with the same
  // name must draw tokens[0].
  ASSERT_EQ(CreateNewlyKeywordedFile(run, "example.com/sub/b.htm", "000042-rates.htm", "b.htm", &first), 0);
  ASSERT_EQ(CreateNewlyKeywordedFile(run, "example.com/sub/b.htm", "000042-rates.htm", "b.htm", &second), 0);
  EXPECT_EQ(first, "000042-rates.htm");
  EXPECT_EQ(second, tokens[0] + "-rates.htm");

  ASSERT_EQ(CreateNewlyKeywordedFile(Run(), "example.com/index.htm", "000043.htm", "index.htm"), 0);
  // Removing the new site before FinishDeferredCopies makes all three queued copies fail when
  // written.
  RemoveAll(newSite());  // before the writer got to the copies
  FinishDeferredCopies();
  ReportFailedCopies();
  EXPECT_EQ(Counters().WriteErrors, 3u);
  // Six messages for three failed copies; the last two belong to the index.htm copy, queued last.
  ASSERT_EQ(fx.ui.messages.size(), 6u);
  const std::string src = sitePath("index.htm");
  const std::string dest = newSite() + "000043.htm";
  EXPECT_EQ(fx.ui.messages[4].text,
            "Unable to copy file:\r\n" + src + "\r\nto file:\r\n" + dest + "\r\n\r\nCopyFile.FileHandle\r\n");
  EXPECT_EQ(fx.ui.messages[5].text, "Error copying:\r\nfrom:  " + src + "\r\nTo:  " + dest);
}

}  // namespace
}  // namespace tovalin::test
