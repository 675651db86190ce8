/*
 * Tests the core routines: token stripping, replacing, ASCII and UTF-8 case folding, seeded random
 * numbers, zero padding, swapping the number token in a file name, error report text and its trail
 * line, and the exit question. Tests that touch shared state use AppFixture, whose recording UI
 * captures messages, questions and program ends instead of showing them.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/base/app_vars.h"
#include "core/base/error_report.h"
#include "core/base/random.h"
#include "core/base/strings.h"
#include "core/project/list_files.h"
#include "core/project/startup.h"
#include "support/temp_dir.h"

namespace tovalin::test {
namespace {

TEST(StringsTest, StripString) {
  struct Case {
    const char *s, *token;
    int fromStart;
    const char* out;
  };
  // A negative fromStart strips the end as zero does, and stripping repeats, so several copies go.
  const Case cases[] = {
      {"http://www.a.com", "http://", 1, "www.a.com"},
      {"http://http://a.com", "http://", 1, "a.com"},
      {"HTTP://a.com", "http://", 1, "HTTP://a.com"},
      {"a.com/", "/", 0, "a.com"},
      {"a.com//", "/", -3, "a.com"},
      {"a.com", "/", 0, "a.com"},
      {"////", "/", 0, ""},
      {"abc", "", 1, "abc"},
      {"abc", "", 0, "abc"},
  };
  for (const auto& c : cases) EXPECT_EQ(StripString(c.s, c.token, c.fromStart), c.out) << c.s;
}

TEST(StringsTest, ReplaceAll) {
  struct Case {
    const char *s, *find, *rep, *out;
  };
  const Case cases[] = {
      {"a/b/c", "/", "\\", "a\\b\\c"}, {"a\\\\\\b", "\\\\", "\\", "a\\\\b"},  // three become two
      {"aaa", "a", "aa", "aaaaaa"},                                           // a replacement is never searched again
      {"abc", "", "x", "abc"},         {"", "a", "b", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ReplaceAll(c.s, c.find, c.rep), c.out) << c.s;
}

// Z becomes z while the non-ASCII bytes between pass through untouched.
TEST(StringsTest, CaseFoldingIsAsciiOnly) {
  EXPECT_EQ(LowerAscii("AbC\xC3\x89Z"), "abc\xC3\x89z");
  // The match is found ignoring case and reported at index 3, after "xx ".
  EXPECT_EQ(FindNoCase("xx HREF=", "href"), 3u);
  // A needle longer than the haystack finds nothing.
  EXPECT_EQ(FindNoCase("abc", "abcd"), std::string::npos);
}

TEST(StringsTest, LowerUtf8FoldsEveryScriptAndKeepsWhatIsNotUtf8) {
  struct Case {
    const char* what;
    std::string in;
    std::string out;
  };
  // Byte sequences that are not well-formed UTF-8, such as overlong forms and surrogates, stay
  // byte for byte, while ASCII letters around them still fold.
  const Case cases[] = {
      {"ASCII", "Florida Loan", "florida loan"},
      {"Latin-1 letters", "\xC3\x86r\xC3\xB8 CAF\xC3\x89", "\xC3\xA6r\xC3\xB8 caf\xC3\xA9"},  // Ærø CAFÉ
      {"Latin Extended-A, every other code point", "\xC4\x80\xC4\x81\xC5\xB8", "\xC4\x81\xC4\x81\xC3\xBF"},
      {"Greek", "\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x99\xCE\x91", "\xCF\x83\xCE\xBF\xCF\x86\xCE\xB9\xCE\xB1"},
      {"Cyrillic", "\xD0\x9C\xD0\x9E\xD0\xA1\xD0\x9A\xD0\x92\xD0\x90",
       "\xD0\xBC\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0"},
      {"four-byte letters (Deseret)", "\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},
      {"dotted capital I takes its simple mapping", "\xC4\xB0", "i"},
      {"letters without a case, digits, marks stay", "\xE6\x97\xA5\xE6\x9C\xAC 42 \xC3\x9F",
       "\xE6\x97\xA5\xE6\x9C\xAC 42 \xC3\x9F"},
      {"bytes that are not UTF-8 stay", "A\xC9Z\xC3", "a\xC9z\xC3"},
      {"an overlong form stays", "\xC0\x81\xE0\x80\x81", "\xC0\x81\xE0\x80\x81"},
      {"a surrogate stays", "\xED\xA0\x80", "\xED\xA0\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(LowerUtf8(c.in), c.out) << c.what;
}

TEST(RandomTest, NumbersAndTokens) {
  // With seed 7, 2000 draws of RandomNumber(6) must stay within 1 to 6 and hit all six values.
  SeedRandom(7);
  std::set<long> seen;
  for (int i = 0; i < 2000; ++i) {
    long r = RandomNumber(6);
    ASSERT_GE(r, 1);
    ASSERT_LE(r, 6);
    seen.insert(r);
  }
  EXPECT_EQ(seen.size(), 6u);
  // Reseeding with the same value must repeat the same first number.
  SeedRandom(42);
  long a = RandomNumber(999999);
  SeedRandom(42);
  EXPECT_EQ(RandomNumber(999999), a);

  EXPECT_EQ(PadNumber(1, 4), "0001");
  EXPECT_EQ(PadNumber(0, 6), "000000");
  EXPECT_EQ(PadNumber(12345, 4), "12345");
  // Width counts the minus sign, and a number wider than the width is kept whole, as 12345 at
  // width 4 shows.
  EXPECT_EQ(PadNumber(-5, 3), "-05");
}

TEST(RandomTest, ReplaceRandomNumberSwapsTheLastToken) {
  AppFixture fx;
  SeedRandom(1);
  std::string number = "123456";
  // number is in and out: it receives the new token, which replaces the six digits at the front
  // while the rest of the name stays.
  std::string once = ReplaceRandomNumber("123456-car-loan.htm", number);
  ASSERT_EQ(once.size(), std::string("123456-car-loan.htm").size());
  EXPECT_EQ(once.substr(6), "-car-loan.htm");
  EXPECT_EQ(once.substr(0, 6), number);
  EXPECT_NE(number, "123456");
  std::string twice = ReplaceRandomNumber(once, number);
  EXPECT_EQ(twice.substr(0, 6), number);
  const std::string last = number;
  // A name without the token yields an empty string and leaves number untouched.
  EXPECT_EQ(ReplaceRandomNumber("no-token.htm", number), "");
  EXPECT_EQ(number, last);
}

// The trail, the last line, names the desktop's procedure and window; a
// program without windows names itself instead.
TEST(ErrorReportTest, TheTrailNamesTheProgramThatReports) {
  const struct {
    const char* program;
    std::vector<std::string> lines;
    const char* text;
  } cases[] = {
      {"",
       {"Unable to write file:", "/a b.htm", "", "do_the_file.frmProcess"},
       "Unable to write file:\r\n/a b.htm\r\n\r\ndo_the_file.frmProcess\r\n"},
      {"tovalin-run",
       {"Unable to write file:", "/a b.htm", "", "do_the_file.frmProcess"},
       "Unable to write file:\r\n/a b.htm\r\n\r\ndo_the_file (tovalin-run)\r\n"},
      {"tovalin-run",
       {"Unable to delete file:", "/x.sav", "", "Timer1_Timer.frmProcess"},
       "Unable to delete file:\r\n/x.sav\r\n\r\nrun (tovalin-run)\r\n"},
      // Only a last line that is a trail: a path or a sentence stays.
      {"tovalin-run", {"Error:", "/home/u/site.frm/a.htm"}, "Error:\r\n/home/u/site.frm/a.htm\r\n"},
      {"tovalin-run", {"Look at x.frmProcess", "later"}, "Look at x.frmProcess\r\nlater\r\n"},
      {"tovalin-run", {"CopyFile.FileHandle"}, "CopyFile.FileHandle\r\n"},
  };
  // With no program set, the trail keeps procedure and window; with a program, the window part
  // gives way to the program's name in brackets, and Timer1_Timer is shown as run.
  for (const auto& c : cases) {
    SetTrailProgram(c.program);
    EXPECT_EQ(JoinErrorLines(c.lines), c.text) << c.program;
  }
  // Resets the program name so later tests see the default trail.
  SetTrailProgram("");
}

TEST(ErrorReportTest, LinesAndExitConfirmation) {
  AppFixture fx;
  // The lines join with CR LF, blank lines included, into one message.
  ReportError({"Houston, we have a problem.", "", "link", "", "Trail.Module"});
  ASSERT_EQ(fx.ui.messages.size(), 1u);
  EXPECT_EQ(fx.ui.messages[0].text, "Houston, we have a problem.\r\n\r\nlink\r\n\r\nTrail.Module\r\n");

  // Answering No asks but does not end; Yes ends; with AskBeforeExit off the program ends without
  // asking again.
  fx.ui.answer = false;
  ExitProgram();
  ASSERT_EQ(fx.ui.questions.size(), 1u);
  EXPECT_EQ(fx.ui.questions[0].title, "Exit");
  EXPECT_EQ(fx.ui.questions[0].text, "Are you sure you want to exit?");
  EXPECT_EQ(fx.ui.ends, 0);
  fx.ui.answer = true;
  ExitProgram();
  EXPECT_EQ(fx.ui.ends, 1);
  AppVars.AskBeforeExit = false;
  ExitProgram();
  EXPECT_EQ(fx.ui.questions.size(), 2u);
  EXPECT_EQ(fx.ui.ends, 2);
}

}  // namespace
}  // namespace tovalin::test
