#include "core/project/project.h"

#include <gtest/gtest.h>

#include "core/base/app_vars.h"
#include "support/temp_dir.h"

namespace tovalin::test {
namespace {

// The stored values read as the desktop's pages read them, for the pages and
// the headless driver alike.
TEST(ProjectTest, ReadsTheStoreAsThePagesDo) {
  struct Case {
    const char* keywords;   // NumberOfKeywords.sav; nullptr: no file
    const char* variables;  // the store's variables.sav; nullptr: no file
    long perName;
    bool corvane;
  };
  const Case cases[] = {
      {nullptr, nullptr, 3, false},
      {"3[][]\r\n", "|||UsingCorvane|||True\r\n", 3, true},
      // Rounded up, and Corvane only for the exact word the page writes.
      {"1.5[][]\r\n", "|||UsingCorvane|||true\r\n", 2, false},
      {"4 words[][]\r\n", "|||UsingCorvane|||False\r\n", 4, false},
      {"[][]\r\n", "|||Other|||True\r\n", 0, false},
      {"no end mark", nullptr, 0, false},
  };
  for (const auto& c : cases) {
    AppFixture fx;
    AppVars.AppPath = fx.app.path();
    AppVars.ProjNum = "0007";
    const std::string store = fx.app.path() + "0007_store/";
    MakeFolders(store);
    WriteFile(store + "0007.name", "My site[]\r\n");
    WriteFile(store + "0007.dom", "example.com[]\r\n");
    WriteFile(store + "0007.dir", "/srv/site/[]\r\n");
    if (c.keywords) WriteFile(store + "NumberOfKeywords.sav", c.keywords);
    if (c.variables) WriteFile(store + "variables.sav", c.variables);

    const Project p = ReadProject(store, "0007");
    const std::string what = std::string(c.keywords ? c.keywords : "(none)") + " / " +
                             (c.variables ? c.variables : "(none)");
    EXPECT_EQ(p.number, "0007");
    EXPECT_EQ(p.name, "My site");
    EXPECT_EQ(p.domain, "example.com");
    EXPECT_EQ(p.siteFolder, "/srv/site/");
    EXPECT_EQ(p.keywordsPerFileName, c.perName) << what;
    EXPECT_EQ(p.usingCorvane, c.corvane) << what;
  }
}

TEST(ProjectTest, MissingValueFilesLeaveEmptyFields) {
  AppFixture fx;
  AppVars.AppPath = fx.app.path();
  AppVars.ProjNum = "0001";
  const std::string store = fx.app.path() + "0001_store/";
  MakeFolders(store);
  WriteFile(store + "0001.dom", "no end mark\r\n");
  const Project p = ReadProject(store, "0001");
  EXPECT_EQ(p.name, "");
  EXPECT_EQ(p.domain, "");
  EXPECT_EQ(p.siteFolder, "");
  EXPECT_EQ(p.keywordsPerFileName, 3);
  EXPECT_FALSE(p.usingCorvane);
}

}  // namespace
}  // namespace tovalin::test
