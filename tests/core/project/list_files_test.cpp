/*
 * Tests of the list-file reader and writer. LoadList clears the list it is given, takes one item
 * for each stretch ended by a CR and the character after it, and stops at 30001 items. SaveList
 * joins the items with CR LF and writes an empty list as a lone CR LF. LoadFilterList and
 * RefreshMasterKeywordList read the current project's store through AppVars.ProjNum.
 */
#include "core/project/list_files.h"

#include <gtest/gtest.h>

#include "core/base/app_vars.h"
#include "support/temp_dir.h"

namespace tovalin::test {
namespace {

TEST(ListFilesTest, LoadListReadsLinesEndedByCrLf) {
  struct Case {
    std::string bytes;
    StringList items;
  };
  const Case cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\r\nb", {"a"}},  // a last line without a line break is not taken
      {"\r\n", {""}},     // an empty list as written
      {"", {}},
      {"a\rb\rc\r", {"a", "", ""}},  // CR only: the character after each CR is lost
      {"a\nb\n", {}},                // LF only: no CR, no item
      {"x\r\n\r\ny\r\n", {"x", "", "y"}},
      {"dup\r\ndup\r\n", {"dup", "dup"}},
  };
  // A fresh fixture for each case gives each file its own folder, and the stale item proves that
  // LoadList empties the list before filling it; its return value is the item count.
  for (const auto& c : cases) {
    AppFixture fx;
    WriteFile(fx.app.path() + "t.lst", c.bytes);
    StringList list = {"stale"};
    EXPECT_EQ(LoadList("lst", "t", list), static_cast<int>(c.items.size()));
    EXPECT_EQ(list, c.items) << "bytes: " << ::testing::PrintToString(c.bytes);
  }
}

TEST(ListFilesTest, MissingFileEmptiesTheList) {
  AppFixture fx;
  StringList list = {"old"};
  EXPECT_EQ(LoadList("lst", "nothing", list), 0);
  EXPECT_TRUE(list.empty());
}

// The lines are numbered 0 to 30004, so keeping 30001 items makes "30000" the last one read and
// drops the four after it.
TEST(ListFilesTest, LoadListStopsAt30001Items) {
  AppFixture fx;
  std::string bytes;
  for (int i = 0; i < 30005; ++i) bytes += std::to_string(i) + "\r\n";
  WriteFile(fx.app.path() + "big.lst", bytes);
  StringList list;
  EXPECT_EQ(LoadList("lst", "big", list), 30001);
  EXPECT_EQ(list.back(), "30000");
}

// An empty list is saved as a lone CR LF, which reads back as one empty item, so both {} and {""}
// load as {""}.
TEST(ListFilesTest, SaveListWritesExactBytesAndRoundTrips) {
  AppFixture fx;
  MakeFolders(fx.app.path() + "0001_store");
  const std::pair<StringList, std::string> cases[] = {
      {{"htm", "tml"}, "htm\r\ntml\r\n"},
      {{}, "\r\n"},
      {{""}, "\r\n"},
      {{"a", "", "b"}, "a\r\n\r\nb\r\n"},
  };
  for (const auto& [items, bytes] : cases) {
    ASSERT_EQ(SaveList("lst", "0001_store/filters", items), 0);
    EXPECT_EQ(ReadFile(fx.app.path() + "0001_store/filters.lst"), bytes);
    StringList back;
    LoadList("lst", "0001_store/filters", back);
    EXPECT_EQ(back, items.empty() ? StringList{""} : items);
  }
  // SaveList returns 0 when it has written the file and 1 when the store folder is not there.
  EXPECT_EQ(SaveList("lst", "0002_store/filters", {"x"}), 1);  // no such store
}

TEST(ListFilesTest, FilterListDefaultsAndStoredFilters) {
  AppFixture fx;
  AppVars.ProjNum = "0001";
  // With no filters.lst the defaults htm and tml stand in; a stored file replaces them in its own
  // order.
  EXPECT_EQ(LoadFilterList(), (StringList{"htm", "tml"}));
  WriteFile(fx.app.path() + "0001_store/filters.lst", "php\r\nhtm\r\n");
  EXPECT_EQ(LoadFilterList(), (StringList{"php", "htm"}));
}

TEST(ListFilesTest, RefreshMasterKeywordList) {
  AppFixture fx;
  AppVars.ProjNum = "0003";
  frmLists.lstKeywords = {"kept"};
  // With no 0003.key the call returns false, leaves lstKeywords as it was and shows one message
  // naming the expected path and the routine.
  EXPECT_FALSE(RefreshMasterKeywordList());
  EXPECT_EQ(frmLists.lstKeywords, StringList{"kept"});
  ASSERT_EQ(fx.ui.messages.size(), 1u);
  EXPECT_EQ(fx.ui.messages[0].text, "There is no saved keyword list.  Report error at tovalin.example\r\n\r\n" +
                                        fx.app.path() +
                                        "0003_store/0003.key\r\n\r\nRefreshMasterKeywordList.SaveLoad\r\n");

  WriteFile(fx.app.path() + "0003_store/0003.KEY", "car\r\nloan\r\n");  // found in any letter case
  EXPECT_TRUE(RefreshMasterKeywordList());
  EXPECT_EQ(frmLists.lstKeywords, (StringList{"car", "loan"}));
}

}  // namespace
}  // namespace tovalin::test
