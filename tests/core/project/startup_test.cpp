/*
 * Checks that Init_Vars, given the application folder, fills AppVars with the program's start
 * values, takes some settings stored in variables.sav, and loads the global lists of frmLists from
 * the .lst files in that folder. A second test copies the shipped data and checks that its lists
 * load and keep the rules that later link checks depend on: no empty entries, a lower-case
 * dictionary, and no domain ending hidden inside a page or media extension.
 */
#include "core/project/startup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/app_vars.h"
#include "core/project/list_files.h"
#include "support/temp_dir.h"

namespace tovalin::test {
namespace {

// The stored file sets both ShowWelcome and AppTitle, but only ShowWelcome is expected back, so
// the test tells apart what Init_Vars reads from variables.sav and what it always sets itself.
TEST(StartupTest, InitVarsGivesTheStartValuesAndLoadsTheGlobalLists) {
  AppFixture fx;
  // A stored title must not change the program's own.
  WriteFile(fx.app.path() + "variables.sav", "|||AppTitle|||Other\r\n|||ShowWelcome|||1\r\n");
  WriteFile(fx.app.path() + "MediaExtensions.lst", "jpg\r\ngif\r\npng\r\nmp3\r\npdf\r\n");
  WriteFile(fx.app.path() + "domains.lst", ".com\r\n.org\r\n");
  // Every expectation below depends on this one call; the lists of frmLists are read from the
  // folder passed here.
  Init_Vars(fx.app.path());
  EXPECT_EQ(AppVars.ShowWelcome, "1");
  EXPECT_EQ(AppVars.AppTitle, "Tovalin");
  EXPECT_EQ(AppVars.StdWidth, 600);
  EXPECT_EQ(AppVars.StdHeight, 435);
  EXPECT_TRUE(AppVars.AskBeforeExit);
  EXPECT_FALSE(AppVars.UsingCorvane);
  EXPECT_EQ(AppVars.AppPath, fx.app.path());
  EXPECT_EQ(frmLists.lstMediaExtensions.size(), 5u);
  EXPECT_EQ(frmLists.ListDomainExtensions, (std::vector<std::string>{".com", ".org"}));
  // No link-trash list file was written into the folder, and the list is expected to be empty.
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
  // LoadList returns the number of entries it read; the shipped dictionary must hold more than
  // 1000 words, and each must be made only of the letters a to z.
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
