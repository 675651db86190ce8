#include "core/project/project.h"

#include <gtest/gtest.h>

#include "core/base/app_vars.h"
#include "support/temp_dir.h"
#include "support/test_project.h"

namespace tovalin::test {
namespace {

// The stored values read as the desktop's pages read them, for the pages and
// the headless driver alike.
TEST(ProjectTest, ReadsTheStoreAsThePagesDo) {
  struct Case {
    const char* keywords;   // NumberOfKeywords.sav; nullptr: no file
    const char* variables;  // the store's variables.sav; nullptr: no file
    long perName;
    const char* perNameText;
    bool corvane;
  };
  const Case cases[] = {
      {nullptr, nullptr, 3, "3", false},
      {"3[][]\r\n", "|||UsingCorvane|||True\r\n", 3, "3", true},
      // Rounded up, and Corvane only for the exact word the page writes.
      {"1.5[][]\r\n", "|||UsingCorvane|||true\r\n", 2, "1.5", false},
      {"4 words[][]\r\n", "|||UsingCorvane|||False\r\n", 4, "4 words", false},
      {"[][]\r\n", "|||Other|||True\r\n", 0, "", false},
      {"no end mark", nullptr, 0, "", false},
      {"fileNotExist[]\r\n", "|||usingcorvane|||True\r\n", 3, "3", true},
  };
  for (const auto& c : cases) {
    AppFixture fx;
    AppVars.AppPath = fx.app.path();
    // Another project is the current one: the store of the number asked for
    // is read all the same.
    AppVars.ProjNum = "0001";
    const std::string store = fx.app.path() + "0007_store/";
    MakeFolders(store);
    WriteFile(store + "0007.name", "My site[]\r\n");
    WriteFile(store + "0007.dom", "example.com[]\r\n");
    WriteFile(store + "0007.dir", "/srv/site/[]\r\n");
    if (c.keywords) WriteFile(store + "NumberOfKeywords.sav", c.keywords);
    if (c.variables) WriteFile(store + "variables.sav", c.variables);
    MakeFolders(fx.app.path() + "0001_store");
    WriteFile(fx.app.path() + "0001_store/variables.sav", "|||UsingCorvane|||True\r\n");

    const Project p = LoadProject("0007");
    const std::string what =
        std::string(c.keywords ? c.keywords : "(none)") + " / " + (c.variables ? c.variables : "(none)");
    EXPECT_EQ(p.number, "0007");
    EXPECT_EQ(p.name, "My site");
    EXPECT_EQ(p.domain, "example.com");
    EXPECT_EQ(p.siteFolder, "/srv/site/");
    EXPECT_EQ(p.keywordsPerFileNameText, c.perNameText) << what;
    EXPECT_EQ(p.keywordsPerFileName, c.perName) << what;
    EXPECT_EQ(p.usingCorvane, c.corvane) << what;
  }
}

// A domain stored as typed by an older version is read cleaned; one that is
// no host name stays as stored, for the site-folder page to show.
TEST(ProjectTest, StoredDomainIsReadCleaned) {
  const std::pair<const char*, const char*> cases[] = {
      {"example.com", "example.com"},
      {"HTTPS://www.Example.com/", "example.com"},
      {"http://docs.python.org/3/", "docs.python.org"},
      {"my site", "my site"},
      {"", ""},
  };
  for (const auto& [stored, read] : cases) {
    AppFixture fx;
    AppVars.AppPath = fx.app.path();
    const std::string store = fx.app.path() + "0003_store/";
    MakeFolders(store);
    WriteFile(store + "0003.dom", std::string(stored) + "[]\r\n");
    EXPECT_EQ(LoadProject("0003").domain, read) << stored;
  }
}

TEST(ProjectTest, ListsAreReadAsTheRunReadsThem) {
  struct Case {
    std::optional<std::string> file;  // nullopt: no file
    std::optional<StringList> keywords;
    StringList filters;
    bool filtersDamaged = false;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, {"htm", "tml"}},
      {"a\r\nbb\r\n", StringList{"a", "bb"}, {"a", "bb"}},
      // A last line without its line break: a keyword, as the keyword page
      // reads it, but no filter; a lone CR LF is no keyword (the empty list
      // as saved) but one empty filter.
      {"a\r\nlast", StringList{"a", "last"}, {"a"}},
      {"\r\n", StringList{}, {""}},
      // No filter list at all: a run would process nothing, so the defaults
      // stand in and the damage is named.
      {"", StringList{}, {"htm", "tml"}, true},
      {"htm\nasp\n", StringList{"htm", "asp"}, {"htm", "tml"}, true},
      {std::string("htm\r\n\0\x01\r\n", 9), StringList{}, {"htm", "tml"}, true},
  };
  for (const auto& c : cases) {
    AppFixture fx;
    AppVars.AppPath = fx.app.path();
    const std::string store = fx.app.path() + "0002_store/";
    MakeFolders(store);
    if (c.file) {
      WriteFile(store + "0002.key", *c.file);
      WriteFile(store + "filters.lst", *c.file);
    }
    const Project p = LoadProject("0002");
    const std::string what = c.file ? *c.file : "(none)";
    EXPECT_EQ(p.keywords, c.keywords) << what;
    EXPECT_EQ(p.filters, c.filters) << what;
    EXPECT_EQ(!p.filtersProblem.empty(), c.filtersDamaged) << what << ": " << p.filtersProblem;
  }
}

TEST(ProjectTest, MissingValueFilesLeaveEmptyFields) {
  AppFixture fx;
  AppVars.AppPath = fx.app.path();
  AppVars.ProjNum = "0001";
  const std::string store = fx.app.path() + "0001_store/";
  MakeFolders(store);
  WriteFile(store + "0001.dom", "no end mark\r\n");
  const Project p = LoadProject("0001");
  EXPECT_EQ(p.name, "");
  EXPECT_EQ(p.domain, "");
  EXPECT_EQ(p.siteFolder, "");
  EXPECT_FALSE(p.keywords);
  EXPECT_EQ(p.keywordsPerFileName, 3);
  EXPECT_FALSE(p.usingCorvane);
}

// Every part written in the store's formats, byte for byte, and read back.
TEST(ProjectTest, SavedPartsHaveTheStoreFormatsAndReadBack) {
  AppFixture fx;
  AppVars.AppPath = fx.app.path();
  AppVars.ProjNum = "0001";
  TestProject t;
  t.number = "0003";
  t.name = "Mortgage []Site";
  t.domain = "example.com";
  t.siteFolder = "/srv/www/site/";
  t.keywords = StringList{"mortgage rates", "home loan", ""};
  t.keywordsPerFileName = "2.5";
  t.usingCorvane = true;
  t.filters = StringList{"htm", "php"};
  ASSERT_TRUE(MakeTestProject(t));

  const std::string store = fx.app.path() + "0003_store/";
  EXPECT_EQ(Snapshot(store), (std::vector<std::pair<std::string, std::string>>{
                                 {"0003.dir", "/srv/www/site/[]\r\n"},
                                 {"0003.dom", "example.com[]\r\n"},
                                 {"0003.key", "mortgage rates\r\nhome loan\r\n\r\n"},
                                 {"0003.name", "Mortgage []Site[]\r\n"},
                                 {"NumberOfKeywords.sav", "2.5[][]\r\n"},
                                 {"filters.lst", "htm\r\nphp\r\n"},
                                 {"variables.sav", "|||UsingCorvane|||True\r\n"},
                             }));
  EXPECT_TRUE(PathExists(fx.app.path() + "0003"));

  const Project p = LoadProject("0003");
  EXPECT_EQ(p.name, "Mortgage ");  // cut at its first end mark
  EXPECT_EQ(p.domain, "example.com");
  EXPECT_EQ(p.siteFolder, "/srv/www/site/");
  EXPECT_EQ(p.keywords, (StringList{"mortgage rates", "home loan", ""}));
  EXPECT_EQ(p.keywordsPerFileNameText, "2.5");
  EXPECT_EQ(p.keywordsPerFileName, 3);
  EXPECT_TRUE(p.usingCorvane);
  EXPECT_EQ(p.filters, (StringList{"htm", "php"}));

  // The Corvane option replaces its entry and keeps the others.
  WriteFile(store + "variables.sav", "|||UsingCorvane|||True\r\n|||Other|||x\r\n");
  ASSERT_TRUE(SaveUsingCorvane("0003", false));
  EXPECT_EQ(ReadFile(store + "variables.sav"), "|||UsingCorvane|||False\r\n|||Other|||x\r\n");
  // Nothing of it reached the current project.
  EXPECT_FALSE(PathExists(fx.app.path() + "0001_store"));
}

TEST(ProjectTest, SavesFailWithoutTheStoreFolder) {
  AppFixture fx;
  AppVars.AppPath = fx.app.path();
  const std::string n = "0004";
  EXPECT_FALSE(SaveProjectName(n, "x"));
  EXPECT_FALSE(SaveDomain(n, "x"));
  EXPECT_FALSE(SaveSiteFolder(n, "/x/"));
  EXPECT_FALSE(SaveKeywords(n, {"x"}));
  EXPECT_FALSE(SaveKeywordsPerFileName(n, "3"));
  EXPECT_FALSE(SaveUsingCorvane(n, true));
  EXPECT_FALSE(SaveFilters(n, {"htm"}));
  EXPECT_TRUE(Snapshot(fx.app.path()).empty());
}

}  // namespace
}  // namespace tovalin::test
