// Keyword files as the keyword page, the desktop's run and the headless
// driver all read them: split at any line end, trimmed, and decoded from the
// character set the file was written in.
#include "core/project/keyword_file.h"

#include <gtest/gtest.h>

#include "core/base/app_vars.h"
#include "core/project/list_files.h"
#include "core/project/project.h"
#include "support/temp_dir.h"

namespace tovalin::test {
namespace {

using Items = std::vector<std::string>;

TEST(KeywordText, SplitsLinesWhateverTheirEnds) {
  struct Case {
    const char* name;
    std::string text;
    Items items;
  };
  const Case cases[] = {
      {"CR LF", "a\r\nbb\r\n", {"a", "bb"}},
      {"CR LF, last line open", "a\r\nbb", {"a", "bb"}},
      {"LF alone", "rates\nmortgage\nrefinance\n", {"rates", "mortgage", "refinance"}},
      {"CR alone keeps every character", "rates\rmortgage\rloan", {"rates", "mortgage", "loan"}},
      {"mixed ends", "a\r\nb b\ncc\rdd", {"a", "b b", "cc", "dd"}},
      {"empty lines are items", "\r\n\nx y\r\n", {"", "", "x y"}},
      {"only CR LF, the empty list as saved", "\r\n", {}},
      {"only LF", "\n", {}},
      {"two line breaks", "\r\n\r\n", {"", ""}},
      {"empty file", "", {}},
      {"one-character last line is dropped", "aa\r\nb", {"aa"}},
      {"blanks at the ends trimmed, plus signs kept",
       " Low Loan \r\nOnline+Mortgage\t\r\n",
       {"Low Loan", "Online+Mortgage"}},
      {"a line of blanks is an empty line", "a\r\n \t \r\nbb", {"a", "", "bb"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitKeywordText(c.text), c.items) << c.name;
}

TEST(KeywordText, TakesAtMostTheListsLimitAndSaysWhenLinesWereLeft) {
  struct Case {
    const char* name;
    std::size_t lines;
    const char* last;  // after the lines
    bool cut;
  };
  const Case cases[] = {
      {"exactly the limit", kMaxKeywordLines, "", false},
      {"the limit and a one-character last line", kMaxKeywordLines, "x", false},
      {"one line more", kMaxKeywordLines + 1, "", true},
      {"the limit and an open last line", kMaxKeywordLines, "kw", true},
  };
  for (const Case& c : cases) {
    std::string text;
    for (std::size_t i = 0; i < c.lines; ++i) text += "kw\n";
    text += c.last;
    bool cut = !c.cut;
    EXPECT_EQ(SplitKeywordText(text, &cut).size(), kMaxKeywordLines) << c.name;
    EXPECT_EQ(cut, c.cut) << c.name;
  }
}

// A project's keyword list, whatever an older version or the user's editor
// wrote it in, gives the run (desktop and headless alike) the keywords the
// keyword page shows: UTF-8, never the file's raw bytes.
TEST(KeywordFile, TheRunsReadTheKeywordsThePageShows) {
  const std::string cafe = "caf\xC3\xA9";
  struct Case {
    const char* name;
    std::string file;
    Items keywords;
    std::size_t notTextAt;  // the line that shows the file is not text, or 0
  };
  const Case cases[] = {
      {"UTF-8", "loan\r\n" + cafe + "\r\n", {"loan", cafe}, 0},
      {"Latin-1 from an older version", "loan\r\ncaf\xE9\r\n", {"loan", cafe}, 0},
      {"Windows-1252", "\x80uro\r\n", {"\xE2\x82\xACuro"}, 0},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBFloan\r\n", {"loan"}, 0},
      {"UTF-16 LE", std::string("\xFF\xFEl\0o\0a\0n\0\r\0\n\0", 12), {"loan"}, 0},
      {"LF alone, blanks at the ends, an open last line", " home loan \nrates\nmortgage", {"home loan", "rates", "mortgage"}, 0},
      {"an empty list as the page writes it", "\r\n", {}, 0},
      {"not text", std::string("loan\r\nra\0tes\r\n", 13), {}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppFixture fx;
    AppVars.ProjNum = "0002";
    MakeFolders(fx.app.path() + "0002_store/");
    WriteFile(fx.app.path() + "0002_store/0002.key", c.file);

    const Project project = LoadProject("0002");
    ASSERT_TRUE(project.keywords);
    EXPECT_EQ(*project.keywords, c.keywords);
    EXPECT_EQ(project.keywordsNotTextAt, c.notTextAt);

    frmLists.lstKeywords = {"kept"};
    EXPECT_EQ(RefreshMasterKeywordList(), c.notTextAt == 0);
    EXPECT_EQ(frmLists.lstKeywords, c.keywords);
    EXPECT_EQ(fx.ui.messages.size(), c.notTextAt == 0 ? 0u : 1u);
    if (c.notTextAt) {
      EXPECT_NE(fx.ui.messages[0].text.find("not a text file:  line 2"), std::string::npos) << fx.ui.messages[0].text;
    }
  }
}

// The runs take as many keywords as the page does, not the 30001 items of
// other list files.
TEST(KeywordFile, TheRunsTakeThePagesWholeList) {
  AppFixture fx;
  AppVars.ProjNum = "0002";
  MakeFolders(fx.app.path() + "0002_store/");
  std::string text;
  for (int i = 0; i < 40000; ++i) text += "kw\r\n";
  WriteFile(fx.app.path() + "0002_store/0002.key", text);
  EXPECT_EQ(LoadProject("0002").keywords->size(), 40000u);
  ASSERT_TRUE(RefreshMasterKeywordList());
  EXPECT_EQ(frmLists.lstKeywords.size(), 40000u);
}

}  // namespace
}  // namespace tovalin::test
