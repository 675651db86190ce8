// A small site folder for the link model, with bait files beside it that no
// link may reach, and the lists the classification reads.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/base/app_vars.h"
#include "core/disk/file_services.h"
#include "core/links/link_disk.h"
#include "core/links/walk_folder.h"
#include "support/temp_dir.h"

namespace tovalin::test {

class LinkSiteTest : public ::testing::Test {
 protected:
  AppFixture fx;
  TempDir top;  // holds site/ and the bait outside it
  std::string site;
  std::vector<std::string> probed;  // every path the link model handed to the disk
  RunSettings run;                  // the run whose links are read
  std::optional<ReadLinksOf> links;

  void SetUp() override {
    site = top.path() + "site/";
    WriteFile(site + "index.htm", "home");
    WriteFile(site + "pic.jpg", "jpg");
    WriteFile(site + "sub/page.htm", "page");
    WriteFile(site + "sub/Mixed.HTM", "mixed case on disk");
    WriteFile(site + "sub/pic.jpg", "jpg");
    WriteFile(site + "sub/a/only.htm", "only below sub/a");
    WriteFile(site + "a/rootonly.htm", "only below a");
    WriteFile(site + "a/default.htm", "index of a");
    WriteFile(site + "a/index.htm", "index of a, listed first");
    WriteFile(site + "about/default.htm", "index of about");
    WriteFile(site + "docs/notes.txt", "a folder without index page");
    MakeFolders(site + "empty");
    // Bait outside the site folder, under names the traversal forms aim at.
    WriteFile(top.path() + "secret.htm", "outside");
    WriteFile(top.path() + "secret.jpg", "outside");
    WriteFile(top.path() + "outside/index.htm", "outside");
    WriteFile(top.path() + "sitex/index.htm", "outside, a sibling whose name starts like the site's");

    run.siteDir = site;
    run.domain = "example.com";
    links.emplace(run);
    run.ListDomainExtensions = {".com", ".org"};
    run.ListIndexes = {"index.htm", "default.htm"};
    run.ListLinkTrash = {"mailto:", "javascript:"};
    run.lstMediaExtensions = {"jpg", "gif", "pdf"};
    PageIn("sub");
    SetLinkDiskObserver([this](const std::string& path) { probed.push_back(path); });
  }

  void TearDown() override {
    SetLinkDiskObserver(nullptr);
    SetWalkFolder({});
    links.reset();
  }

  // The walk is in this folder below the site ("" for the site folder); the
  // file list reports it without a trailing '/'.
  void PageIn(const std::string& below) {
    std::string folder = site + below;
    if (folder.back() == '/') folder.pop_back();
    SetWalkFolder(folder);
  }

  // Paths handed to the disk that do not lie in the site folder.
  std::vector<std::string> ProbesOutsideSite() const {
    std::vector<std::string> outside;
    for (const auto& path : probed)
      if (!IsInsideRoot(site, path) || path.compare(0, site.size(), site) != 0) outside.push_back(path);
    return outside;
  }
};

}  // namespace tovalin::test
