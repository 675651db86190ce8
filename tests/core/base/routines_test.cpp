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

TEST(StringsTest, CaseFoldingIsAsciiOnly) {
  EXPECT_EQ(LowerAscii("AbC\xC3\x89Z"), "abc\xC3\x89z");
  EXPECT_EQ(FindNoCase("xx HREF=", "href"), 3u);
  EXPECT_EQ(FindNoCase("abc", "abcd"), std::string::npos);
}

TEST(RandomTest, NumbersAndTokens) {
  SeedRandom(7);
  std::set<long> seen;
  for (int i = 0; i < 2000; ++i) {
    long r = RandomNumber(6);
    ASSERT_GE(r, 1);
    ASSERT_LE(r, 6);
    seen.insert(r);
  }
  EXPECT_EQ(seen.size(), 6u);
  SeedRandom(42);
  long a = RandomNumber(999999);
  SeedRandom(42);
  EXPECT_EQ(RandomNumber(999999), a);

  EXPECT_EQ(PadNumber(1, 4), "0001");
  EXPECT_EQ(PadNumber(0, 6), "000000");
  EXPECT_EQ(PadNumber(12345, 4), "12345");
  EXPECT_EQ(PadNumber(-5, 3), "-05");
}

TEST(RandomTest, ReplaceRandomNumberSwapsTheLastToken) {
  AppFixture fx;
  SeedRandom(1);
  std::string number = "123456";
  std::string once = ReplaceRandomNumber("123456-car-loan.htm", number);
  ASSERT_EQ(once.size(), std::string("123456-car-loan.htm").size());
  EXPECT_EQ(once.substr(6), "-car-loan.htm");
  EXPECT_EQ(once.substr(0, 6), number);
  EXPECT_NE(number, "123456");
  std::string twice = ReplaceRandomNumber(once, number);
  EXPECT_EQ(twice.substr(0, 6), number);
  const std::string last = number;
  EXPECT_EQ(ReplaceRandomNumber("no-token.htm", number), "");
  EXPECT_EQ(number, last);
}

TEST(ErrorReportTest, LinesAndExitConfirmation) {
  AppFixture fx;
  ReportError({"Houston, we have a problem.", "", "link", "", "Trail.Module"});
  ASSERT_EQ(fx.ui.messages.size(), 1u);
  EXPECT_EQ(fx.ui.messages[0].text, "Houston, we have a problem.\r\n\r\nlink\r\n\r\nTrail.Module\r\n");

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

TEST(StartupTest, InitVarsLoadsTheGlobalLists) {
  AppFixture fx;
  WriteFile(fx.app.path() + "variables.sav", "|||ShowWelcome|||1\r\n");
  WriteFile(fx.app.path() + "MediaExtensions.lst", "jpg\r\ngif\r\npng\r\nmp3\r\npdf\r\n");
  WriteFile(fx.app.path() + "domains.lst", ".com\r\n.org\r\n");
  Init_Vars(fx.app.path());
  EXPECT_EQ(AppVars.ShowWelcome, "1");
  EXPECT_EQ(AppVars.AppTitle, "Tovalin");
  EXPECT_EQ(AppVars.StdWidth, 600);
  EXPECT_EQ(AppVars.StdHeight, 435);
  EXPECT_TRUE(AppVars.AskBeforeExit);
  EXPECT_EQ(frmLists.lstMediaExtensions.size(), 5u);
  EXPECT_EQ(frmLists.lstMediaLinksCnt, std::vector<std::size_t>(5, 0));
  EXPECT_EQ(frmLists.lstMediaFilesCnt, std::vector<std::size_t>(5, 0));
  EXPECT_EQ(frmLists.ListDomainExtensions, (std::vector<std::string>{".com", ".org"}));
  EXPECT_TRUE(frmLists.ListLinkTrash.empty());
}

TEST(StartupTest, ShippedListsAreWellFormed) {
  AppFixture fx;
  fx.CopyShippedData();
  Init_Vars(fx.app.path());
  EXPECT_FALSE(frmLists.ListDomainExtensions.empty());
  EXPECT_FALSE(frmLists.ListLinkTrash.empty());
  EXPECT_FALSE(frmLists.ListIndexes.empty());
  EXPECT_FALSE(frmLists.lstMediaExtensions.empty());
  std::vector<std::string> dictionary;
  ASSERT_GT(LoadList("lst", "dictionary", dictionary), 1000);
  for (const auto& word : dictionary) {
    ASSERT_FALSE(word.empty());
    for (char c : word) ASSERT_TRUE(c >= 'a' && c <= 'z') << word;
  }
  // Domain endings are found anywhere in a link: none may hide inside the
  // extension of a page or a media file (".jp" in "photo.jpg").
  std::vector<std::string> extensions = frmLists.lstMediaExtensions;
  for (const char* page : {"htm", "html", "shtml", "php", "asp", "aspx", "jsp", "css", "js", "txt", "xml"})
    extensions.push_back(page);
  for (const auto& ending : frmLists.ListDomainExtensions)
    for (const auto& ext : extensions)
      EXPECT_EQ(("." + ext).find(ending), std::string::npos) << ending << " in ." << ext;
  for (const auto& list :
       {frmLists.ListDomainExtensions, frmLists.ListLinkTrash, frmLists.ListIndexes, frmLists.lstMediaExtensions})
    for (const auto& item : list) EXPECT_FALSE(item.empty());
}

}  // namespace
}  // namespace tovalin::test
