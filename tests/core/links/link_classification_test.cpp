#include "core/links/link_classification.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/base/app_vars.h"
#include "core/base/strings.h"
#include "core/links/link_extraction.h"
#include "core/links/link_resolution.h"
#include "core/links/link_site_fixture.h"

namespace tovalin::test {
namespace {

using namespace std::string_literals;

// The class a link of a page in the walk's folder gets, asked in the page
// expansion's order: relative forms resolved first ("0" is broken before any
// test), then internal/external/ignored, then broken, then media.
int Classify(const std::string& link) {
  std::string l = link;
  const std::string backslashed = ReplaceAll(l, "/", "\\");
  if (StartsWith(backslashed, "\\") || StartsWith(l, ".")) {
    const std::string verdict = ResolveRelativeLink(l);
    if (verdict == kAboveSiteRoot) return kLinkBroken;
    l = verdict;
  }
  const std::string b = ReplaceAll(l, "/", "\\");
  const int kind = isLinkInternal(b);
  if (kind != kLinkInternal) return kind;
  if (isLinkBroken(b) == kLinkBroken) return kLinkBroken;
  if (isLinkMedia(l) == kLinkMedia) return kLinkMedia;
  return kLinkInternal;
}

TEST_F(LinkSiteTest, IsLinkInternalSortsResolvedLinks) {
  const struct {
    std::string link;
    int kind;
  } cases[] = {
      {"http://www.example.com/a/b.htm", kLinkInternal},
      {"www.example.com/a/b.htm", kLinkInternal},
      {"example.com/sub/b.htm", kLinkInternal},
      {"/a/b.htm", kLinkInternal},
      {"./b.htm", kLinkInternal},
      {"b.htm", kLinkInternal},
      {"a/b.htm", kLinkInternal},
      {"b.htm?x=1", kLinkInternal},
      {"b.htm#top", kLinkInternal},
      {"a/", kLinkIgnored},
      {"#top", kLinkIgnored},
      {"http://www.example.org/x.htm", kLinkExternal},
      {"http://www.example.net/x.htm", kLinkInternal},  // .net is not a listed ending
      {"http://www.example.org/?r=example.com", kLinkIgnored},
      {"http://www.example.org/#example.com", kLinkIgnored},
      {"http://www.example.com/?r=1", kLinkInternal},
      {"http://www.example.com/#top", kLinkInternal},
      {"HTTP://WWW.EXAMPLE.COM/A.HTM", kLinkInternal},
      // Protocol-relative links name a host.
      {"//host/x.htm", kLinkExternal},
      {"//cdn.example.org/x.js", kLinkExternal},
      {"\\\\host\\x.htm", kLinkExternal},
      {"//www.example.com/a/b.htm", kLinkInternal},
      {"//host/?u=example.com", kLinkExternal},
      // A domain ending in the query or fragment names no other site.
      {"b.htm?ref=google.com", kLinkInternal},
      {"b.htm#www.example.org", kLinkInternal},
      {"a\\b.htm?u=http://x.org/", kLinkInternal},
  };
  for (const auto& c : cases) EXPECT_EQ(isLinkInternal(c.link), c.kind) << c.link;
}

TEST_F(LinkSiteTest, TrashCountsOnlyAtTheStartOfTheLink) {
  run.ListLinkTrash = {"mailto:", "javascript:", "news:", "tel:", "data:"};
  const struct {
    std::string link;
    bool trash;
  } cases[] = {
      {"mailto:me@example.com", true},     {"  tel:123", true},               // blanks before the value
      {"data:image/png;base64,abc", true}, {"MAILTO:me@example.com", false},  // case-sensitive, as the lists are
      {"b.htm?q=news:today", false},       {"example.com/metadata:1.htm", false},
      {"example.com/a.htm", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isLinkTrash(c.link), c.trash) << c.link;
    if (c.trash) {
      EXPECT_EQ(isLinkInternal(c.link), kLinkIgnored) << c.link;
    }
  }
  run.ListLinkTrash = {"x", ""};  // a blank line starts every link
  EXPECT_EQ(isLinkInternal("example.com/a.htm"), kLinkIgnored);
  run.ListLinkTrash = {};
  EXPECT_FALSE(isLinkTrash("mailto:x"));
}

TEST_F(LinkSiteTest, DomainAndEndingListsDecideLinksWithoutDomain) {
  // The domain is found whatever the letter case it was typed in.
  run.domain = "Example.COM";
  EXPECT_EQ(isLinkInternal("http://www.example.com/a.htm"), kLinkInternal);
  // With no domain name every link that is not trash is internal.
  run.domain = "";
  EXPECT_EQ(isLinkInternal("http://www.example.org/x.htm"), kLinkInternal);
  EXPECT_EQ(isLinkInternal("a/"), kLinkInternal);
  EXPECT_EQ(isLinkInternal("x.htm#top"), kLinkInternal);
  EXPECT_EQ(isLinkInternal("#top"), kLinkIgnored);  // the empty domain stands at the '#', not before it
  run.domain = "example.com";
  // A blank ending makes every dotted link without the domain external.
  run.ListDomainExtensions = {""};
  EXPECT_EQ(isLinkInternal("b.htm"), kLinkExternal);
  // No endings: every dotted link without the domain is internal.
  run.ListDomainExtensions = {};
  EXPECT_EQ(isLinkInternal("http://www.example.org/x.htm"), kLinkInternal);
}

TEST_F(LinkSiteTest, IsLinkBrokenLooksForTheTargetInTheSiteFolder) {
  const struct {
    std::string link;  // in '\' form, as the page expansion passes it
    int result;
    std::string linkFolder;
  } cases[] = {
      {"example.com\\sub\\page.htm", 0, "sub\\"},
      {"http:\\\\www.example.com\\sub\\page.htm", 0, "sub\\"},
      {"https:\\\\www.example.com\\sub\\page.htm", 0, "sub\\"},
      {"example.com\\sub\\page.htm?x=1", 0, "sub\\"},
      {"example.com\\sub\\page.htm#top", 0, "sub\\"},
      {"example.com\\nothere.htm", 2, ""},
      {"page.htm", 0, "sub\\"},
      {"mixed.htm", 0, "sub\\"},  // the disk holds Mixed.HTM
      // A relative link with a folder of its own is looked for below the page's folder.
      {"a\\only.htm", 0, "sub\\a\\"},
      {"a\\page.htm", 2, "sub\\a\\"},
      {"a\\rootonly.htm", 2, "sub\\a\\"},
      // Folder links: an index page, or a folder that holds a file.
      {"example.com\\a\\", 0, "a\\"},
      {"example.com\\about", 0, "about\\"},
      {"example.com\\docs\\", 0, "docs\\"},
      {"example.com\\empty\\", 2, "empty\\"},
      {"example.com\\missing\\", 2, "missing\\"},
      {"example.com", 0, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isLinkBroken(c.link), c.result) << c.link;
    EXPECT_EQ(LinkFolderOf(c.link), c.linkFolder) << c.link;
  }
  EXPECT_EQ(ProbesOutsideSite(), std::vector<std::string>{});
}

// The page expansion copies what the broken-link test found, without looking
// again: the file part and the target under its name on disk.
TEST_F(LinkSiteTest, IsLinkBrokenHandsOnWhatItFound) {
  PageIn("sub");
  const std::string& site = run.siteDir;
  const struct {
    std::string link;
    int result;
    std::string file, found;
  } cases[] = {
      {"mixed.htm", 0, "mixed.htm", site + "sub/Mixed.HTM"},
      {"example.com\\a\\", 0, "index.htm", site + "a/index.htm"},
      {"example.com\\about", 0, "default.htm", site + "about/default.htm"},
      {"example.com\\docs\\", 0, "", ""},  // a folder without index page
      {"example.com\\nothere.htm", 2, "nothere.htm", ""},
      {"example.com\\missing\\", 2, std::string(kFolderMissing), ""},
  };
  for (const auto& c : cases) {
    std::string file = "stale", found = "stale";
    EXPECT_EQ(isLinkBroken(c.link, &file, &found), c.result) << c.link;
    EXPECT_EQ(file, c.file) << c.link;
    EXPECT_EQ(found, c.found) << c.link;
    std::size_t row = 99;
    EXPECT_EQ(isFileMedia(file, &row) == MediaMatch::Media, isLinkMedia(ReplaceAll(c.link, "\\", "/")) == kLinkMedia)
        << c.link;
  }
}

TEST_F(LinkSiteTest, IsLinkMediaGivesTheRowOfTheExtension) {
  const struct {
    std::string link;
    int result;
    std::size_t row;
  } cases[] = {
      {"pic.jpg", kLinkMedia, 0},
      {"pic.gif", kLinkMedia, 1},
      {"http://www.example.com/doc.pdf", kLinkMedia, 2},
      {"pic.jpg?size=2", kLinkMedia, 0},
      {"pic.jpg#x", kLinkMedia, 0},
      {"pic.jpeg", kLinkInternal, 99},  // "jpeg" is not listed, and its last three letters do not count
      {"page.htm", kLinkInternal, 99},
      {"PIC.GIF", kLinkMedia, 1},
      {"jpg", kLinkInternal, 99},  // no '.': no extension
  };
  std::size_t row = 99;
  for (const auto& c : cases) {
    row = 99;
    std::string file = "stale";
    EXPECT_EQ(isLinkMedia(c.link, &row, &file), c.result) << c.link;
    EXPECT_EQ(row, c.row) << c.link;
    // The page expansion copies the file part the media test saw.
    EXPECT_EQ(file, GetFileFromLink(c.link, 0, 1)) << c.link;
  }
  run.lstMediaExtensions = {"JPG", "jpeg", "mid", "midi"};  // the whole extension, in any letter case
  EXPECT_EQ(isLinkMedia("pic.jpg"), kLinkMedia);
  for (const auto& [name, want] : std::vector<std::pair<std::string, std::size_t>>{
           {"verify.jpeg", 1}, {"Verify.JPEG", 1}, {"song.midi", 3}, {"song.mid", 2}, {"a.mpeg", 99}}) {
    row = 99;
    isLinkMedia(name, &row);
    EXPECT_EQ(row, want) << name;
    EXPECT_EQ(MediaExtensionRow(name), want == 99 ? std::string::npos : want) << name;
  }
  run.lstMediaExtensions = {"gif", ""};  // a blank line matches an empty extension
  row = 99;
  EXPECT_EQ(isLinkMedia("readme.", &row), kLinkMedia);
  EXPECT_EQ(row, 1u);
  EXPECT_EQ(isLinkMedia("example.com/docs/", &row), kLinkMedia);
}

TEST_F(LinkSiteTest, ClassesOfTypicalLinksOnAPageInSub) {
  const struct {
    std::string link;
    int kind;
  } cases[] = {
      {"http://www.example.com/sub/page.htm", kLinkInternal},
      {"../index.htm", kLinkInternal},
      {"./page.htm", kLinkInternal},
      {"/sub/page.htm", kLinkInternal},
      {"page.htm", kLinkInternal},
      {"a/only.htm", kLinkInternal},
      {"../../b.htm", kLinkBroken},
      {"nothere.htm", kLinkBroken},
      {"pic.jpg", kLinkMedia},
      {"nothere.jpg", kLinkBroken},  // asked broken before media
      {"../pic.jpg?size=2", kLinkMedia},
      {"a/", kLinkIgnored},
      {"#top", kLinkIgnored},
      {"mailto:me@example.com", kLinkIgnored},
      {"http://www.example.org/x.htm", kLinkExternal},
      {"//host/x.htm", kLinkExternal},
  };
  for (const auto& c : cases) EXPECT_EQ(Classify(c.link), c.kind) << c.link;
  EXPECT_EQ(ProbesOutsideSite(), std::vector<std::string>{});
}

// Links that would leave the site folder are broken, and the link model hands
// no path outside the site folder to the disk, though bait files wait there.
TEST_F(LinkSiteTest, NoLinkReachesOutsideTheSiteFolder) {
  const std::string forms[] = {
      "/../../secret.htm",
      "/../secret.htm",
      "./../secret.htm",
      "./../../secret.htm",
      "http://www.example.com/../../secret.htm",
      "http://www.example.com/../secret.htm",
      "http://www.example.com/sub/../../secret.htm",
      "example.com/../secret.htm",
      "a/../../secret.htm",
      "a/../../../secret.htm",
      "sub/../../../secret.htm",
      "../secret.htm",
      "../../secret.htm",
      "..\\..\\secret.htm",
      "\\..\\secret.htm",
      "\\..\\..\\secret.htm",
      "/..\\../secret.htm",
      "../../secret.jpg",
      "/../outside/",
      "/../../outside/",
      "example.com/../outside/",
      "example.com/../outside",
      "example.com/../sitex/",
      "http://www.example.com/../sitex/index.htm",
      "c:\\secret.htm",
      "c:\\outside.d\\x",
      "c:/outside.d/x",
      "/etc/passwd",
      "/etc/hostname.txt",
      "file:///etc/hosts.allow",
      "a/b/../../../../secret.htm",
      "a/..\0/../../secret.htm"s,
  };
  for (const char* folder : {"", "sub", "sub/a"}) {
    PageIn(folder);
    for (const auto& link : forms) {
      EXPECT_EQ(Classify(link), kLinkBroken) << link << " on a page in '" << folder << "'";
      // The other routines that reach the disk for a link.
      GetFileFromLink(link, 0, 1);
    }
  }
  EXPECT_FALSE(probed.empty());
  EXPECT_EQ(ProbesOutsideSite(), std::vector<std::string>{});
}

TEST_F(LinkSiteTest, SymbolicLinksInTheSiteAreNotFollowedOut) {
  std::filesystem::create_directory_symlink(top.path() + "outside", site + "out");
  std::filesystem::create_symlink(top.path() + "secret.htm", site + "secret.htm");
  PageIn("");
  EXPECT_EQ(Classify("out/index.htm"), kLinkBroken);
  EXPECT_EQ(Classify("example.com/out/"), kLinkBroken);
  EXPECT_EQ(Classify("secret.htm"), kLinkBroken);
}

// Odd links through every routine: no crash and a defined answer.
TEST_F(LinkSiteTest, OddLinksAndBlankListItems) {
  run.ListDomainExtensions.push_back("");
  run.ListIndexes.insert(run.ListIndexes.begin(), "");
  run.ListLinkTrash.push_back("never");
  run.lstMediaExtensions.push_back("");
  std::string longName(100000, 'a');
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "../";
  const std::string links[] = {
      "",
      "/",
      "\\",
      "//",
      "\\\\",
      ".",
      "..",
      "...",
      "./",
      "../",
      "?",
      "#",
      "?#",
      "http://",
      "http:\\\\",
      "www.",
      "example.com",
      "c:",
      ":",
      "\0"s,
      "\xff\xfe\x80.htm",
      "a\0b.htm"s,
      longName,
      longName + ".htm",
      "/" + longName + "/",
      deep + "x.htm",
      "./" + deep,
      "\\" + deep,
  };
  for (const char* folder : {"", "sub"}) {
    PageIn(folder);
    for (const auto& link : links) {
      const std::string b = ReplaceAll(link, "/", "\\");
      ResolveRelativeLink(link);
      AllAfterSiteRootNet(link, 0);
      AllAfterSiteRootNet(link, 1);
      GetFileFromLink(link, 0, 1);
      GetFileFromLink(link, 1, 0);
      GetFileFromLink(link, 1, 1);
      isLinkInternal(b);
      isLinkBroken(b);
      isLinkMedia(link);
    }
  }
  PageIn("sub");
  EXPECT_EQ(ResolveRelativeLink(deep + "x.htm"), "0");
  EXPECT_EQ(isLinkBroken(ReplaceAll("/" + longName + "/", "/", "\\")), kLinkBroken);
  EXPECT_EQ(ProbesOutsideSite(), std::vector<std::string>{});
}

}  // namespace
}  // namespace tovalin::test
