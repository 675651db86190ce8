// Whole runs (walk, page expansion, routing pass) on real folders.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "site_generator.h"
#include "support/temp_dir.h"
#include "core/links/link_checks.h"
#include "core/run/run_control.h"
#include "core/run/run_counters.h"
#include "core/run/run_sequence.h"
#include "core/run/page_expansion.h"
#include "core/base/app_vars.h"
#include "core/base/random.h"
#include "core/project/startup.h"
#include "core/base/strings.h"

namespace tovalin::test {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

using Files = std::vector<std::pair<std::string, std::string>>;

// The file of the new site that a link of the page at pageRel reaches, as a
// browser would find it with the new site served at the project's domain
// from a disk that tells letter case apart; nothing for a link that leaves
// the site.
std::optional<std::string> Reach(const std::string& pageRel, std::string link, const std::string& domain) {
  link = DecodePercent(link.substr(0, link.find_first_of("#?")));
  std::string path;
  for (const char* scheme : {"http://", "https://"}) {
    if (!StartsWith(link, scheme)) continue;
    link = StripString(link.substr(std::string(scheme).size()), "www.", 1);
    if (link != domain && !StartsWith(link, domain + "/")) return std::nullopt;
    link = "/" + link.substr(std::min(link.size(), domain.size() + 1));
  }
  if (link.empty() || StartsWith(link, "//") || link.find(':') != std::string::npos) return std::nullopt;
  if (link[0] == '/')
    path = link.substr(1);
  else
    path = pageRel.substr(0, pageRel.find_last_of('/') + 1) + link;
  std::vector<std::string> parts;
  std::size_t pos = 0;
  while (pos <= path.size()) {
    std::size_t next = path.find('/', pos);
    if (next == std::string::npos) next = path.size();
    const std::string part = path.substr(pos, next - pos);
    if (part == "..") {
      if (parts.empty()) return "<above the site root>";
      parts.pop_back();
    } else if (part != "." && !part.empty()) {
      parts.push_back(part);
    }
    pos = next + 1;
  }
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
  if (path.empty() || path.back() == '/') out += (out.empty() ? "" : "/") + "index.htm"s;
  return out;
}

class RunIntegrationTest : public ::testing::Test {
 protected:
  RunIntegrationTest() {
    fx.CopyShippedData();
    Init_Vars(fx.app.path());
    AppVars.ProjNum = "0001";
    AppVars.ProjectName = "Test";
    AppVars.DomainName = "example.com";
    AppVars.SiteDir = site.path();
    AppVars.KeywordsPerFilename = 3;
    // No phrase with a space: a name holding one would end an unquoted link early.
    frmLists.lstKeywords = {"rates", "mortgage", "home", "refinance"};
    AppVars.TotalKeywords = 4;
    MakeFolders(StorePath());
    MakeFolders(NewSitePath());
    SeedRandom(7);
    Counters().Reset();
  }
  ~RunIntegrationTest() override { Counters().Reset(); }

  // Runs and checks what every run must keep: the user's site unchanged,
  // nothing new in <App> outside the project's two folders, no temporary
  // files left.
  RunOutcome Run(RunHooks hooks = {}) {
    const Files siteBefore = Snapshot(site.path());
    const Files appBefore = Snapshot(fx.app.path());
    const RunOutcome outcome = RunExpansion(controls, hooks);
    EXPECT_EQ(Snapshot(site.path()), siteBefore);
    std::map<std::string, std::string> before(appBefore.begin(), appBefore.end());
    for (const auto& [rel, bytes] : Snapshot(fx.app.path())) {
      if (StartsWith(rel, "0001/") || StartsWith(rel, "0001_store/")) {
        EXPECT_EQ(rel.find("/."), std::string::npos) << "left over: " << rel;
        continue;
      }
      auto it = before.find(rel);
      EXPECT_TRUE(it != before.end() && it->second == bytes) << "written outside the project: " << rel;
    }
    return outcome;
  }

  // Every link of every page of the new site that does not lead out of the
  // site and holds none of the marks of links broken in the user's site
  // reaches a file. With only, just those pages, and only their links to
  // keyworded copies (six digits and "-").
  void ExpectLinksResolve(const std::vector<std::string>& brokenMarks, const std::set<std::string>& only = {}) {
    std::size_t checked = 0;
    for (const auto& [rel, bytes] : Snapshot(NewSitePath())) {
      if (!EndsWith(rel, ".htm") && !EndsWith(rel, ".html")) continue;
      if (!only.empty() && !only.count(rel)) continue;
      for (const auto& link : Hrefs(bytes)) {
        bool broken = false;
        for (const auto& mark : brokenMarks) broken = broken || link.find(mark) != std::string::npos;
        if (broken) continue;
        const auto target = Reach(rel, link, "example.com");
        if (!target) continue;
        const std::string name = target->substr(target->find_last_of('/') + 1);
        if (!only.empty() && !(name.size() > 7 && name[6] == '-' &&
                               name.find_first_not_of("0123456789") == 6))
          continue;
        ++checked;
        EXPECT_TRUE(fs::is_regular_file(NewSitePath() + *target)) << rel << ": " << link << " -> " << *target;
      }
    }
    EXPECT_GT(checked, 0u);
  }

  AppFixture fx;
  TempDir site;
  RunControls controls;
};

TEST_F(RunIntegrationTest, AGeneratedSiteIsExpandedAndEveryInternalLinkWorksAfterRouting) {
  sitegen::SiteSpec spec;
  spec.pages = 60;
  spec.pagesPerFolder = 8;
  spec.pageBytes = 1500;
  const auto generated = sitegen::GenerateSite(site.path(), spec);

  EXPECT_EQ(Run(), RunOutcome::Finished);

  const CounterValues v = Counters().Snapshot();
  EXPECT_EQ(v.FilesCnt, 60u);
  // A relative link to a .jpg counts as external: ".jp" is a domain ending.
  EXPECT_GE(v.LinksExternalCnt, 60u * 5);
  EXPECT_EQ(v.LinksExternalCnt + v.LinksMedia, 60u * (5 + 3));
  EXPECT_GE(v.LinksBrokenCnt, 60u * 2);
  EXPECT_EQ(v.MediaFilesFound, generated.media.size());
  EXPECT_GT(v.PagesAdded, 60u * 10);
  EXPECT_EQ(v.WriteErrors, 0u);
  // Every page and media file under its own name, plus one copy per page added.
  for (const auto& page : generated.pages) EXPECT_TRUE(fs::exists(NewSitePath() + page)) << page;
  for (const auto& media : generated.media)
    EXPECT_EQ(ReadFile(NewSitePath() + media), ReadFile(site.path() + media)) << media;
  EXPECT_EQ(Snapshot(NewSitePath()).size(), generated.pages.size() + generated.media.size() + v.PagesAdded);

  ExpectLinksResolve({"missing-"});
}

TEST_F(RunIntegrationTest, CancelAfterTheNthPageLeavesAConsistentPartialSite) {
  sitegen::SiteSpec spec;
  spec.pages = 40;
  spec.pagesPerFolder = 10;
  spec.pageBytes = 800;
  sitegen::GenerateSite(site.path(), spec);

  std::vector<std::string> handled;
  RunHooks hooks;
  hooks.ExpandPage = [&](const std::string& folder, const std::string& name, RunControls& c) {
    handled.push_back(folder + name);
    do_the_file(folder, name, c);
    if (handled.size() == 12) c.Cancel();
  };
  EXPECT_EQ(Run(hooks), RunOutcome::Cancelled);
  ASSERT_EQ(handled.size(), 12u);
  EXPECT_EQ(Counters().FilesCnt, 12u);
  // The pages handled are written, no other page of the site is.
  std::set<std::string> written, handledPages;
  for (const auto& [rel, bytes] : Snapshot(NewSitePath())) written.insert(rel);
  for (const auto& path : handled) handledPages.insert(path.substr(site.path().size()));
  for (const auto& page : handledPages) EXPECT_EQ(written.count(page), 1u) << page;
  std::size_t sitePagesWritten = 0;
  for (const auto& [rel, bytes] : Snapshot(site.path()))
    if (written.count(rel) && !StartsWith(rel, "imgs/") && !StartsWith(rel, "media/")) ++sitePagesWritten;
  EXPECT_EQ(sitePagesWritten, 12u);
  // The copies that the written pages link to are all there.
  ExpectLinksResolve({"missing-"}, handledPages);
}

TEST_F(RunIntegrationTest, HandMadeSiteWithOddNamesAndEntries) {
  TempDir outside;
  WriteFile(outside.path() + "secret.htm", "SECRET");
  const std::string s = site.path();
  WriteFile(s + "Index.HTM",
            "<A HREF=\"About Us.htm\">About</A> <a href='Products/Item One.html'>One</a>\r\n"
            "<a href=\"/Products/\">All</a> <a href=\"../" + fs::path(outside.path()).parent_path().filename().string() +
                "/secret.htm\">x</a>\r\n<a href=\"pipe.htm\">pipe</a> <a href=\".draft.htm\">draft</a>\r\n"
                "<a href=\"//cdn.example.org/lib.htm\">cdn</a>\r\n");
  WriteFile(s + "About Us.htm", "<a href=\"/Index.HTM\">Home</a>");
  WriteFile(s + "Products/index.htm", "<a href=\"Item One.html\">One</a> <a href=\"/About Us.htm\">Us</a>");
  WriteFile(s + "Products/Item One.html", "<img src=\"/imgs/Logo.GIF\"><a href=\"../Index.HTM\">Home</a>");
  WriteFile(s + "imgs/Logo.GIF", "GIF89a\0\x01"s);
  WriteFile(s + ".draft.htm", "draft");
  WriteFile(s + ".git/HEAD.htm", "ref");
  ASSERT_EQ(::mkfifo((s + "pipe.htm").c_str(), 0600), 0);
  fs::create_directory_symlink(s, s + "Loop");
  fs::create_directory_symlink(outside.path(), s + "outside");
  fs::create_symlink(outside.path() + "secret.htm", s + "secret.htm");

  EXPECT_EQ(Run(), RunOutcome::Finished);

  const std::string n = NewSitePath();
  for (const char* rel : {"Index.HTM", "About Us.htm", "Products/index.htm", "Products/Item One.html"})
    EXPECT_TRUE(fs::is_regular_file(n + rel)) << rel;
  EXPECT_EQ(ReadFile(n + "imgs/Logo.GIF"), "GIF89a\0\x01"s);
  for (const char* rel : {".draft.htm", ".git", "pipe.htm", "Loop", "outside", "secret.htm"})
    EXPECT_FALSE(fs::exists(n + rel)) << rel;
  for (const auto& [rel, bytes] : Snapshot(n)) EXPECT_FALSE(StartsWith(bytes, "SECRET")) << rel;
  EXPECT_TRUE(StartsWith(ReadFile(n + "Products/Item One.html"), "<img src=\"../imgs/Logo.GIF\">"));
  EXPECT_EQ(Counters().FilesCnt, 4u);
  EXPECT_EQ(Counters().LinksExternalCnt, 1u);  // the protocol-relative link
  ExpectLinksResolve({"secret.htm", "pipe.htm", ".draft.htm"});
}

// The new site keeps the site's own names: a link written in another letter
// case than the disk's reaches its file in the new site, and names that
// differ only in case stay two files, each linked by its own name.
TEST_F(RunIntegrationTest, NamesKeepTheirLetterCaseAndEveryLinkResolves) {
  AppVars.KeywordsPerFilename = 2;
  frmLists.lstKeywords = {"men's shoes", "50% off"};
  const std::string s = site.path();
  const std::string home = "<A HREF=\"sub/page.htm\">Sub</A> <a href=Docs/a.htm>a</a> <a href='Docs/A.htm'>A</a>\r\n"
                           "<a href=\"Lib/x.htm\">Lib</a> <a href=\"lib/x.htm\">lib</a>\r\n"
                           "<script>var X = document.getElementById('Nav'); X.href = \"Docs/a.htm\";</script>\r\n";
  WriteFile(s + "Index.htm", home);
  WriteFile(s + "Sub/Page.HTM", "<a href=\"../docs/A.htm\">Up</a> <a href=\"/Index.htm\">Home</a>");
  WriteFile(s + "Docs/a.htm", "small a");
  WriteFile(s + "Docs/A.htm", "<p>Big A</p>");
  WriteFile(s + "Lib/x.htm", "in Lib");
  WriteFile(s + "lib/x.htm", "in lib");

  EXPECT_EQ(Run(), RunOutcome::Finished);
  EXPECT_EQ(Counters().PagesAdded, 7u);
  EXPECT_EQ(Counters().WriteErrors, 0u);

  const std::string n = NewSitePath();
  EXPECT_EQ(ReadFile(n + "Docs/a.htm"), "small a\r\n");
  EXPECT_EQ(ReadFile(n + "Docs/A.htm"), "<p>Big A</p>\r\n");
  EXPECT_FALSE(fs::exists(n + "docs"));
  EXPECT_FALSE(fs::exists(n + "sub"));
  // Each link reaches a copy of the very file it names.
  const std::string page = ReadFile(n + "Index.htm");
  const auto links = Hrefs(page);
  ASSERT_EQ(links.size(), 5u);
  EXPECT_TRUE(StartsWith(links[0], "Sub/")) << links[0];
  EXPECT_EQ(ReadFile(n + DecodePercent(links[1])), "small a\r\n");  // routed, as every page is
  EXPECT_EQ(ReadFile(n + DecodePercent(links[2])), "<p>Big A</p>\r\n");
  EXPECT_EQ(ReadFile(n + DecodePercent(links[3])), "in Lib\r\n");
  EXPECT_EQ(ReadFile(n + DecodePercent(links[4])), "in lib\r\n");
  // The script is code: left as it is.
  EXPECT_NE(page.find("var X = document.getElementById('Nav'); X.href = \"Docs/a.htm\";"), std::string::npos);
  EXPECT_NE(ReadFile(n + "Sub/Page.HTM").find("Up</a>"), std::string::npos);
  // The copies keep the site's bytes: their links in another letter case
  // than the disk's did not resolve in the site on this disk either.
  ExpectLinksResolve({"sub/page.htm", "docs/A.htm"});
}

}  // namespace
}  // namespace tovalin::test
