// A project ready to expand: <App> with project 0001 and its store, a site
// folder beside it, small fixed lists, a recording user interface and a fixed
// random seed.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/base/app_vars.h"
#include "core/base/random.h"
#include "core/links/walk_folder.h"
#include "core/run/run_context.h"
#include "core/run/run_control.h"
#include "core/run/run_counters.h"
#include "support/temp_dir.h"

namespace tovalin::test {

inline constexpr std::uint64_t kSeed = 20240611;

// The six-digit numbers that names made from kSeed start with, in order,
// when no words are drawn (KeywordsPerFilename 0).
inline std::vector<std::string> TokensFromSeed(std::size_t n, std::uint64_t seed = kSeed) {
  SeedRandom(seed);
  std::vector<std::string> tokens;
  for (std::size_t i = 0; i < n; ++i) tokens.push_back(PadNumber(RandomNumber(999999), 6));
  SeedRandom(seed);
  return tokens;
}

class ExpansionTest : public ::testing::Test {
 protected:
  AppFixture fx;
  TempDir disk;  // holds the site folder and what lies beside it
  RunControls controls;

  ExpansionTest() {
    AppVars.ProjNum = "0001";
    AppVars.DomainName = "example.com";
    MakeFolders(siteDir());
    AppVars.SiteDir = siteDir();
    AppVars.KeywordsPerFilename = 0;
    AppVars.UsingCorvane = false;
    MakeFolders(NewSitePath());
    MakeFolders(StorePath());
    frmLists.ListDomainExtensions = {".com", ".org", ".net"};
    frmLists.ListLinkTrash = {"mailto:", "javascript:"};
    frmLists.ListIndexes = {"index.htm", "index.html"};
    frmLists.lstMediaExtensions = {"jpg", "gif", "png"};
    frmLists.lstKeywords = {"rates", "refinance", "mortgage"};
    Counters().Reset();
    SetWalkFolder(siteDir());
    SeedRandom(kSeed);
  }
  ~ExpansionTest() override {
    links_.reset();
    SetWalkFolder({});
  }

  // A run of the project as AppVars and frmLists hold it now, taken as a run
  // takes it at its start; the links this thread reads are its links.
  RunContext& Run() {
    links_.reset();
    run_.emplace(CurrentRunSettings());
    links_.emplace(run_->settings);
    return *run_;
  }

  std::string app() const { return fx.app.path(); }
  std::string newSite() const { return NewSitePath(); }
  std::string store() const { return StorePath(); }
  std::string siteDir() const { return disk.path() + "site/"; }
  std::string sitePath(const std::string& rel) const { return siteDir() + rel; }

 private:
  std::optional<RunContext> run_;
  std::optional<ReadLinksOf> links_;
};

}  // namespace tovalin::test
