// Whole runs (walk, page expansion, copies written routed) on real folders.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/base/app_vars.h"
#include "core/base/random.h"
#include "core/base/strings.h"
#include "core/disk/disk_entries.h"
#include "core/disk/file_services.h"
#include "core/disk/kept_bytes.h"
#include "core/disk/run_lock.h"
#include "core/driver/run_driver.h"
#include "core/driver/run_ending.h"
#include "core/links/link_checks.h"
#include "core/links/link_records.h"
#include "core/project/startup.h"
#include "core/run/page_expansion.h"
#include "core/run/routing_pass.h"
#include "core/run/run_control.h"
#include "core/run/run_counters.h"
#include "core/run/run_sequence.h"
#include "site_generator.h"
#include "support/expansion_fixture.h"
#include "support/open_counter.h"
#include "support/temp_dir.h"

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

// What a file of the new site at rel holds once routed.
std::string Routed(const std::string& bytes, const std::string& rel) {
  const std::string prefix = DepthPrefix(NewSitePath(), NewSitePath() + rel);
  return RoutedIfChanged(bytes, AppVars.DomainName, prefix).value_or(bytes);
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
        EXPECT_EQ(rel.find("/.tovalin"), std::string::npos) << "left over: " << rel;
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
        if (!only.empty() && !(name.size() > 7 && name[6] == '-' && name.find_first_not_of("0123456789") == 6))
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

// The desktop's pages may change the shared project state while a run goes
// on; the walk, the names (the dictionary too) and the report step keep to
// what the run took at its start.
TEST_F(RunIntegrationTest, ARunKeepsTheSettingsItTookAtItsStart) {
  for (const char* page : {"a.htm", "b.htm"})
    WriteFile(site.path() + page, "<a href=\"http://www.example.com/c.htm\">c</a> <a href=\"pic.gif\">p</a>");
  WriteFile(site.path() + "c.htm", "C");
  WriteFile(site.path() + "index.htm", "home");
  WriteFile(site.path() + "pic.gif", "GIF");
  frmLists.lstKeywords = {"rates"};
  frmLists.lstMediaExtensions = {"gif"};
  AppVars.KeywordsPerFilename = 1;
  AppVars.UsingCorvane = true;
  WriteFile(fx.app.path() + "dictionary.lst", "rates\r\nalpha\r\n");  // "rates" is a keyword: never drawn
  TempDir otherApp;
  WriteFile(otherApp.path() + "dictionary.lst", "changed\r\n");
  WriteFile(otherApp.path() + "report_template.html", "changed");
  const std::string store = StorePath();
  const std::string newSite = NewSitePath();
  RunSteps steps;
  steps.ExpandPage = [&](RunContext& run, const std::string& folder, const std::string& name, RunControls& c) {
    AppVars.AppPath = otherApp.path();
    AppVars.ProjNum = "0002";
    AppVars.ProjectName = "Changed";
    AppVars.DomainName = "other.org";
    AppVars.SiteDir = "/nowhere/";
    AppVars.UsingCorvane = false;
    frmLists.lstKeywords = {"changed"};
    frmLists.lstMediaExtensions = {"htm"};
    frmLists.ListIndexes.clear();
    do_the_file(run, folder, name, c);
  };
  {
    RunDriver driver(controls, steps);
    driver.StartWalk();
    ASSERT_EQ(driver.WaitWalk(), RunOutcome::Finished);
    ReportProgress progress;
    ASSERT_TRUE(driver.StartReport(progress));
    EXPECT_TRUE(driver.WaitReport());
  }
  const auto counts = Counters().Snapshot();
  EXPECT_EQ(counts.FilesCnt, 4u);
  EXPECT_EQ(counts.PagesAdded, 2u);
  EXPECT_EQ(counts.LinksExternalCnt, 0u);
  EXPECT_EQ(counts.LinksMedia, 2u);
  EXPECT_EQ(counts.MediaFilesFound, 1u);
  for (const char* page : {"a.htm", "b.htm"}) {
    const std::string bytes = ReadFile(newSite + page);
    EXPECT_TRUE(std::regex_search(bytes, std::regex("href=\"http://www\\.example\\.com/[0-9]{6}-alpha\\.htm\"")))
        << page << ": " << bytes;
  }
  // The summary names the run's project, domain and site folder, and the new
  // site's index page as the run's lists find it; the media report counts
  // the run's media extensions.
  const std::string summary = ReadFile(store + "report.html");
  for (const std::string& field :
       {"<td>Test</td>"s, "<td>example.com</td>"s, "<td>" + site.path() + "</td>"s, "0001/index.htm\">"s})
    EXPECT_NE(summary.find(field), std::string::npos) << field;
  EXPECT_EQ(summary.find("incomplete"), std::string::npos);
  EXPECT_EQ(summary.find("Changed"), std::string::npos);
  const std::string media = ReadFile(store + "report_media.html");
  EXPECT_TRUE(std::regex_search(media, std::regex("gif\\s*</TD>\\s*<TD>\\s*1\\s*</TD>\\s*<TD>\\s*2\\s")));
  EXPECT_FALSE(fs::exists(otherApp.path() + "0002_store"));
}

TEST_F(RunIntegrationTest, CancelAfterTheNthPageLeavesAConsistentPartialSite) {
  sitegen::SiteSpec spec;
  spec.pages = 40;
  spec.pagesPerFolder = 10;
  spec.pageBytes = 800;
  sitegen::GenerateSite(site.path(), spec);

  std::vector<std::string> handled;
  RunHooks hooks;
  hooks.ExpandPage = [&](RunContext& run, const std::string& folder, const std::string& name, RunControls& c) {
    handled.push_back(folder + name);
    do_the_file(run, folder, name, c);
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
            "<a href=\"/Products/\">All</a> <a href=\"../" +
                fs::path(outside.path()).parent_path().filename().string() +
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
  // A hidden file goes as it is; version control, devices and links that
  // loop or lead out do not.
  EXPECT_TRUE(fs::is_regular_file(n + ".draft.htm"));
  for (const char* rel : {".git", "pipe.htm", "Loop", "outside", "secret.htm"})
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
  const std::string home =
      "<A HREF=\"sub/page.htm\">Sub</A> <a href=Docs/a.htm>a</a> <a href='Docs/A.htm'>A</a>\r\n"
      "<a href=\"Lib/x.htm\">Lib</a> <a href=\"lib/x.htm\">lib</a>\r\n"
      "<script>var X = document.getElementById('Nav'); X.href = \"Docs/a.htm\";</script>\r\n";
  WriteFile(s + "Index.htm", home);
  WriteFile(s + "Sub/Page.HTM", "<a href=\"../docs/A.htm\">Up</a> <a href=\"/Index.htm\">Home</a>");
  WriteFile(s + "Docs/a.htm", "small a");
  WriteFile(s + "Docs/A.htm", "<p>Big A</p>");
  WriteFile(s + "Lib/x.htm", "in Lib");
  WriteFile(s + "lib/x.htm", "in lib");
  MakeFolders(s + "Empty/");
  MakeFolders(s + "empty/");
  MakeFolders(s + "v2#draft/");

  EXPECT_EQ(Run(), RunOutcome::Finished);
  EXPECT_EQ(Counters().PagesAdded, 7u);
  EXPECT_EQ(Counters().WriteErrors, 0u);

  const std::string n = NewSitePath();
  EXPECT_EQ(ReadFile(n + "Docs/a.htm"), "small a\r\n");
  EXPECT_EQ(ReadFile(n + "Docs/A.htm"), "<p>Big A</p>\r\n");
  EXPECT_FALSE(fs::exists(n + "docs"));
  EXPECT_FALSE(fs::exists(n + "sub"));
  EXPECT_TRUE(fs::is_directory(n + "Empty"));
  EXPECT_TRUE(fs::is_directory(n + "empty"));
  EXPECT_TRUE(fs::is_directory(n + "v2#draft"));
  EXPECT_FALSE(fs::exists(n + "v2"));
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

namespace tovalin::test {
namespace {

// Keyworded copies below folder: six digits and '-' start their names.
std::size_t KeywordedCopies(const std::string& folder) {
  std::size_t n = 0;
  for (const auto& [rel, bytes] : Snapshot(folder)) {
    const std::string name = rel.substr(rel.find_last_of('/') + 1);
    if (name.size() > 7 && name[6] == '-' && name.find_first_not_of("0123456789") == 6) ++n;
  }
  return n;
}

struct FaultsOff {
  ~FaultsOff() {
    disk::SetWriteFault({});
    disk::SetReadFault({});
    disk::SetStatFault({});
    disk::ForceComponentWalk(false);
  }
};

// With openat2 and with the component-by-component walk of older kernels.
class ConfinementTest : public RunIntegrationTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ConfinementTest, NoLinkInAnyComponentIsFollowedAlsoOneThatAppearsDuringTheRun) {
  FaultsOff off;
  disk::ForceComponentWalk(GetParam());
  TempDir outside, moved;
  WriteFile(outside.path() + "c/page.htm", "OUTSIDE <a href=\"page.htm\">x</a>");
  WriteFile(outside.path() + "keep.htm", "KEEP");
  MakeFolders(outside.path() + "written/");
  const std::string s = site.path();
  WriteFile(s + "index.htm", "<a href=\"b/c/page.htm\">b</a> <a href=\"a/x.htm\">a</a>");
  WriteFile(s + "a/x.htm",
            "<a href=\"../b/c/page.htm\">b</a> <a href=\"../index.htm\">home</a> <a href=\"gone.htm\">g</a>");
  WriteFile(s + "b/c/page.htm", "INSIDE <a href=\"../../index.htm\">home</a>");
  const std::string n = NewSitePath();
  // Links placed in the new site before the run: a folder and a page.
  fs::create_directory_symlink(outside.path() + "written", n + "a");
  fs::create_symlink(outside.path() + "keep.htm", n + "index.htm");

  RunHooks hooks;
  hooks.ExpandPage = [&](RunContext& run, const std::string& folder, const std::string& name, RunControls& c) {
    if (name == "x.htm") {
      // Between two pages: the site's folder b, whose page was looked up and
      // copied already, becomes a link to a folder outside, and a record file
      // of the store becomes a link to a file outside.
      fs::rename(s + "b", moved.path() + "b");
      fs::create_directory_symlink(outside.path(), s + "b");
      fs::create_symlink(outside.path() + "keep.htm", StorePath() + "BrokenLinksFiles.sav");
    }
    do_the_file(run, folder, name, c);
  };
  RunExpansion(controls, hooks);
  fs::remove(s + "b");
  fs::rename(moved.path() + "b", s + "b");

  for (const auto& [rel, bytes] : Snapshot(n)) EXPECT_EQ(bytes.find("outside"), std::string::npos) << rel;
  EXPECT_EQ(ReadFile(outside.path() + "keep.htm"), "KEEP");
  EXPECT_EQ(ReadFile(outside.path() + "c/page.htm"), "OUTSIDE <a href=\"page.htm\">x</a>");
  EXPECT_TRUE(Snapshot(outside.path() + "written/").empty());
  // The page of index.htm replaced the link with a file of its own.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(n + "index.htm")));
  EXPECT_NE(ReadFile(n + "index.htm").find("b/c/"), std::string::npos);
  // a/x.htm's broken link could not be recorded through the link. Its link
  // to b/ stands as the run found it before the swap: the copies of
  // b/page.htm hold the bytes read inside, or failed when their source could
  // not be read through the link.
  const CounterValues v = Counters().Snapshot();
  EXPECT_GE(v.WriteErrors, 1u);
  EXPECT_GE(v.LinksBrokenCnt, 1u);
  EXPECT_LE(KeywordedCopies(n + "b/c/"), 2u);
  for (const auto& [rel, bytes] : Snapshot(n + "b/c/")) EXPECT_EQ(bytes.find("INSIDE"), 0u) << rel;
}

INSTANTIATE_TEST_SUITE_P(OpenAt2AndWalk, ConfinementTest, ::testing::Bool());

// A folder mounted inside the new site while the run goes on receives
// nothing: what the run would have written there is named with its cause.
TEST_F(RunIntegrationTest, AMountMadeInTheNewSiteDuringTheRunReceivesNothing) {
  WriteFile(site.path() + "index.htm", "<a href=\"sub/a.htm\">a</a>");
  WriteFile(site.path() + "sub/a.htm", "<a href=\"b.htm\">b</a>");
  WriteFile(site.path() + "sub/b.htm", "b");
  TempDir elsewhere;
  struct Unmount {
    std::string at;
    ~Unmount() {
      if (!at.empty()) ::umount2(at.c_str(), MNT_DETACH);
    }
  } unmount;
  bool mounted = false;
  RunHooks hooks;
  hooks.ExpandPage = [&](RunContext& run, const std::string& folder, const std::string& name, RunControls& ctl) {
    if (name == "index.htm") {
      MakeFolders(NewSitePath() + "sub");
      mounted = ::mount(elsewhere.path().c_str(), (NewSitePath() + "sub").c_str(), nullptr, MS_BIND, nullptr) == 0;
      if (mounted) unmount.at = NewSitePath() + "sub";
    }
    do_the_file(run, folder, name, ctl);
  };
  ASSERT_EQ(RunExpansion(controls, hooks), RunOutcome::Finished);
  if (!mounted) GTEST_SKIP() << "mounting is not allowed here";
  EXPECT_TRUE(Snapshot(elsewhere.path()).empty());
  EXPECT_NE(RunProblemSummary("").find("mounted in the way"), std::string::npos) << RunProblemSummary("");
}

TEST_F(RunIntegrationTest, ACopyThatCannotBeWrittenIsNeitherCountedNorLinked) {
  FaultsOff off;
  struct Case {
    const char* what;
    std::function<bool(std::string_view)> fails;
  };
  auto keyworded = [](std::string_view path) {
    const std::string_view name = path.substr(path.find_last_of('/') + 1);
    return name.size() > 7 && name[6] == '-' && name.find_first_not_of("0123456789") == 6;
  };
  const std::string n = NewSitePath();
  const Case cases[] = {
      {"a full disk for about a third of the copies",
       [&](std::string_view path) { return keyworded(path) && std::hash<std::string_view>{}(path) % 3 == 0; }},
      {"a new site where nothing may be written", [&](std::string_view path) { return StartsWith(path, n); }},
  };
  sitegen::SiteSpec spec;
  spec.pages = 40;
  spec.pagesPerFolder = 10;
  spec.pageBytes = 800;
  sitegen::GenerateSite(site.path(), spec);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RemoveAll(n);
    MakeFolders(n);
    fx.ui.messages.clear();
    std::atomic<std::size_t> refused{0};
    disk::SetWriteFault([&](std::string_view path) -> std::size_t {
      if (!c.fails(path)) return std::string::npos;
      ++refused;
      return 0;
    });
    Run();
    disk::SetWriteFault({});

    const CounterValues v = Counters().Snapshot();
    EXPECT_GT(refused.load(), 0u);
    EXPECT_EQ(v.PagesAdded, KeywordedCopies(n));
    EXPECT_EQ(v.LinksInternalCnt, v.PagesAdded);
    EXPECT_GE(v.WriteErrors, 1u);
    EXPECT_NE(RunProblemSummary().find("could not be written"), std::string::npos);
    if (v.PagesAdded > 0) ExpectLinksResolve({"missing-"});
  }
}

TEST_F(RunIntegrationTest, RecordFilesAreCutBackTogetherAfterAFailedAppend) {
  FaultsOff off;
  ASSERT_TRUE(
      AppendRecordPairs(StorePath(), kExternalLinksFiles, kExternalLinksLinks, "/site/a.htm[]", "<a href=x>[]"));
  const std::string files = StorePath() + kExternalLinksFiles;
  const std::string links = StorePath() + kExternalLinksLinks;
  const std::string filesBefore = ReadFile(files), linksBefore = ReadFile(links);
  struct Case {
    const char* failing;
    std::size_t room;  // bytes the disk takes before it is full
  };
  for (const Case& c : {Case{kExternalLinksFiles, 7}, Case{kExternalLinksLinks, 5}, Case{kExternalLinksLinks, 0}}) {
    SCOPED_TRACE(std::string(c.failing) + " " + std::to_string(c.room));
    disk::SetWriteFault([&](std::string_view path) { return EndsWith(path, c.failing) ? c.room : std::string::npos; });
    EXPECT_FALSE(AppendRecordPairs(StorePath(), kExternalLinksFiles, kExternalLinksLinks,
                                   "/site/b.htm[]\r\n/site/b.htm[]", "<a href=y>[]\r\n<a href=z>[]"));
    disk::SetWriteFault({});
    EXPECT_EQ(ReadFile(files), filesBefore);
    EXPECT_EQ(ReadFile(links), linksBefore);
  }
  ASSERT_TRUE(
      AppendRecordPairs(StorePath(), kExternalLinksFiles, kExternalLinksLinks, "/site/c.htm[]", "<a href=w>[]"));
  EXPECT_EQ(ReadRecords(files).size(), 2u);
  EXPECT_EQ(ReadRecords(links), (std::vector<std::string>{"<a href=x>", "<a href=w>"}));
}

TEST_F(RunIntegrationTest, ASecondRunOfTheProjectIsRefusedAndWritesNothing) {
  WriteFile(site.path() + "index.htm", "<a href=\"b.htm\">b</a>");
  WriteFile(site.path() + "b.htm", "b");
  WriteFile(StorePath() + "report.html", "earlier report");
  // Another process's run holds the lock (an open file description of its own).
  const int other = ::open((StorePath() + kRunLockName).c_str(), O_RDWR | O_CREAT, 0666);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  const Files storeBefore = Snapshot(StorePath());

  EXPECT_EQ(RunExpansion(controls), RunOutcome::Refused);
  EXPECT_TRUE(controls.WasRefused());
  ASSERT_EQ(fx.ui.messages.size(), 1u);
  EXPECT_NE(fx.ui.messages[0].text.find("another run"), std::string::npos);
  EXPECT_TRUE(Snapshot(NewSitePath()).empty());
  EXPECT_EQ(Snapshot(StorePath()), storeBefore);
  ::close(other);

  // Once that run has ended, a run goes ahead and leaves no lock behind.
  RunControls again;
  EXPECT_EQ(RunExpansion(again), RunOutcome::Finished);
  EXPECT_TRUE(fs::exists(NewSitePath() + "index.htm"));
  EXPECT_FALSE(PathExists(StorePath() + kRunLockName));
}

// A second run in the same process, of this project or another, is refused
// as it starts: it shares the first one's copy writer, counters and trust,
// and would empty the new site under it. The first run loses nothing.
TEST_F(RunIntegrationTest, ASecondRunInTheSameProcessIsRefusedAndTheFirstLosesNoCopy) {
  sitegen::GenerateSite(site.path(), {.pages = 30, .internalLinks = 6, .pageBytes = 800, .pagesPerFolder = 10});
  const std::size_t siteFiles = Snapshot(site.path()).size();
  RunOutcome second = RunOutcome::Finished;
  RunHooks hooks;
  hooks.ExpandPage = [&](RunContext& run, const std::string& folder, const std::string& name, RunControls& ctl) {
    // Halfway, with copies queued: from this thread, then from another.
    if (Counters().FilesCnt == 15) {
      RunControls other;
      second = RunExpansion(other);
      EXPECT_TRUE(other.WasRefused());
      std::thread([&] {
        RunControls third;
        EXPECT_EQ(RunExpansion(third), RunOutcome::Refused);
      }).join();
    }
    do_the_file(run, folder, name, ctl);
  };
  ASSERT_EQ(Run(hooks), RunOutcome::Finished);
  EXPECT_EQ(second, RunOutcome::Refused);
  ASSERT_EQ(fx.ui.messages.size(), 2u);
  EXPECT_NE(fx.ui.messages[0].text.find("Project 0001 is being expanded in this window"), std::string::npos)
      << fx.ui.messages[0].text;
  EXPECT_EQ(Counters().WriteErrors, 0u);
  EXPECT_EQ(Snapshot(NewSitePath()).size(), siteFiles + Counters().PagesAdded);
  ExpectLinksResolve({"missing-"});
  // Once it has ended, the next run goes ahead.
  RunControls next;
  EXPECT_EQ(RunExpansion(next), RunOutcome::Finished);
}

// Every refusal at the start of a run: the reason is shown, nothing of the
// site or of the last new site changes, and no run lock is left behind.
TEST_F(RunIntegrationTest, ARefusedRunSaysWhyAndLeavesTheSiteTheNewSiteAndNoLock) {
  WriteFile(site.path() + "index.htm", "<a href=\"b.htm\">b</a>");
  WriteFile(site.path() + "b.htm", "b");
  ASSERT_EQ(Run(), RunOutcome::Finished);  // the last run's new site
  TempDir outside;
  WriteFile(outside.path() + "keep.htm", "keep");
  const std::string siteFolder = AppVars.SiteDir;
  const std::string store = StorePath();
  const std::string newSite = NewSitePath();
  const std::string lock = store + kRunLockName;
  int other = -1;  // another process's run lock
  struct Case {
    const char* what;
    std::vector<std::string> words;  // the message holds them, in any letter case
    std::function<void()> arrange, undo;
  };
  const Case cases[] = {
      {"the site folder is missing",
       {"site folder", "cannot be found"},
       [&] { AppVars.SiteDir = site.path() + "gone/"; },
       [&] { AppVars.SiteDir = siteFolder; }},
      {"the site folder holds the program's folder",
       {"site folder", "Tovalin's own folder"},
       [&] { AppVars.SiteDir = fs::path(fx.app.path()).parent_path().parent_path().string() + "/"; },
       [&] { AppVars.SiteDir = siteFolder; }},
      {"the new site is a link to another place",
       {"missing", "link"},
       [&] {
         fs::rename(newSite, newSite.substr(0, newSite.size() - 1) + "-aside");
         fs::create_directory_symlink(outside.path(), newSite.substr(0, newSite.size() - 1));
       },
       [&] {
         fs::remove(newSite.substr(0, newSite.size() - 1));
         fs::rename(newSite.substr(0, newSite.size() - 1) + "-aside", newSite);
       }},
      {"another run holds the lock",
       {"another run"},
       [&] {
         other = ::open(lock.c_str(), O_RDWR | O_CREAT, 0666);
         ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
       },
       [&] {
         ::close(other);
         fs::remove(lock);
       }},
      {"the store cannot be used",
       {"store", "cannot be used"},
       [&] { MakeFolders(lock + "/x"); },
       [&] { fs::remove_all(lock); }},
      {"the link records cannot be removed",
       {"link records", "cleared"},
       [&] { MakeFolders(store + kBrokenLinksFiles + "/x"); },
       [&] { fs::remove_all(store + kBrokenLinksFiles); }},
      {"the new site cannot be emptied",
       {"new site", "removed"},
       [&] {
         disk::SetReadFault([&](std::string_view path) { return StartsWith(AddSlash(std::string(path)), newSite); });
       },
       [&] { disk::SetReadFault({}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fx.ui.messages.clear();
    const Files siteBefore = Snapshot(site.path());
    const Files newSiteBefore = Snapshot(newSite);
    c.arrange();
    const bool lockThere = PathExists(lock);
    RunControls refused;
    {
      RunDriver driver(refused);
      driver.StartWalk();
      EXPECT_EQ(driver.WaitWalk(), RunOutcome::Refused);
      ReportProgress progress;
      EXPECT_FALSE(driver.StartReport(progress));  // nothing to report on
    }
    EXPECT_TRUE(refused.WasRefused());
    EXPECT_EQ(PathExists(lock), lockThere);
    EXPECT_FALSE(lockThere && fs::is_regular_file(lock) && fs::file_size(lock) > 0) << "a run's mark is left";
    c.undo();
    ASSERT_FALSE(fx.ui.messages.empty());
    const std::string said = LowerAscii(fx.ui.messages.back().text);
    for (const auto& word : c.words) EXPECT_NE(said.find(LowerAscii(word)), std::string::npos) << said;
    EXPECT_EQ(Snapshot(site.path()), siteBefore);
    EXPECT_EQ(Snapshot(newSite), newSiteBefore);
    EXPECT_EQ(ReadFile(outside.path() + "keep.htm"), "keep");
    EXPECT_FALSE(PathExists(lock));
  }
  // With every cause gone, the next run goes ahead.
  EXPECT_EQ(Run(), RunOutcome::Finished);
}

TEST_F(RunIntegrationTest, ARunCutShortIsToldAtTheNextRunWhichRemovesWhatItLeft) {
  WriteFile(site.path() + "index.htm", "<a href=\"b.htm\">b</a>");
  WriteFile(site.path() + "b.htm", "b");
  // What a run killed on its way leaves: its mark, its temporaries, its report.
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string pid = std::to_string(gone);
  WriteFile(StorePath() + kRunLockName, "running " + pid + "\r\n");
  WriteFile(NewSitePath() + "sub/.tovalin-" + pid + "-7", "half");
  WriteFile(StorePath() + ".tovalin-" + pid + "-8", "half");
  WriteFile(StorePath() + "report.html", "the report of the run before");

  RunHooks hooks;
  hooks.ReportStep = [] {};
  EXPECT_EQ(Run(hooks), RunOutcome::Finished);
  ASSERT_FALSE(fx.ui.messages.empty());
  EXPECT_NE(fx.ui.messages[0].text.find("did not finish"), std::string::npos);
  // The store's is counted; the new site's goes with the new site.
  EXPECT_NE(fx.ui.messages[0].text.find("1 unfinished temporary files"), std::string::npos);
  EXPECT_FALSE(PathExists(NewSitePath() + "sub/.tovalin-" + pid + "-7"));
  EXPECT_FALSE(PathExists(StorePath() + ".tovalin-" + pid + "-8"));
  EXPECT_FALSE(PathExists(StorePath() + kRunLockName));
  // An old report is never left to pass for this run's.
  EXPECT_FALSE(PathExists(StorePath() + "report.html"));
}

TEST_F(RunIntegrationTest, FoldersAndPagesThatCannotBeReadAreReportedAndCounted) {
  FaultsOff off;
  const std::string s = site.path();
  WriteFile(s + "index.htm", "<a href=\"a/x.htm\">x</a>");
  WriteFile(s + "a/x.htm", "x");
  WriteFile(s + "locked/y.htm", "y");
  WriteFile(s + "secret.htm", "z");
  disk::SetReadFault([&](std::string_view path) { return path == s + "locked/" || path == s + "secret.htm"; });
  Run();
  const CounterValues v = Counters().Snapshot();
  EXPECT_EQ(v.ReadErrors, 2u);
  EXPECT_EQ(v.FilesCnt, 2u);
  std::string shown;
  for (const auto& m : fx.ui.messages) shown += m.text + "\n";
  EXPECT_NE(shown.find("Unable to read folder:"), std::string::npos);
  EXPECT_NE(shown.find(s + "locked/"), std::string::npos);
  EXPECT_NE(shown.find(s + "secret.htm"), std::string::npos);
  // Each failure with its own cause.
  const std::string summary = RunProblemSummary();
  EXPECT_NE(summary.find("files or folders of the site that could not be read: 1 (Permission denied)"),
            std::string::npos)
      << summary;
  EXPECT_NE(summary.find("pages of the site that could not be read: 1 (Permission denied)"), std::string::npos)
      << summary;
  EXPECT_EQ(summary.find("could not be written"), std::string::npos) << summary;
}

// What the walk lists but cannot read, enter or look at is missing from the
// new site: it is named with the system's cause, the run ends with status 1
// and its report says the new site is incomplete.
TEST_F(RunIntegrationTest, EveryWalkFailureIsNamedWithItsCauseAndMakesTheRunIncomplete) {
  FaultsOff off;
  const std::string s = site.path();
  struct Case {
    const char* name;
    std::function<void()> before;                    // the site is a/x.htm, b/a.htm, b/z.css
    std::function<void(const std::string&)> onPage;  // with each page's path below the site
    const char* named;                               // in the summary; nullptr: nothing fails
    std::size_t failures = 1;
  };
  const std::vector<Case> cases = {
      {"a whole site", {}, {}, nullptr},
      {"a file that cannot be read after the listing",
       [&] { disk::SetReadFault([&](std::string_view p) { return p == s + "b/z.css"; }); },
       {},
       "a file that could not be read: b/z.css (Permission denied)"},
      {"a page that cannot be read",
       [&] { disk::SetReadFault([&](std::string_view p) { return p == s + "b/a.htm"; }); },
       {},
       "a page that could not be read: b/a.htm (Permission denied)"},
      {"a folder that can be listed but not searched",
       [&] { disk::SetStatFault([&](std::string_view p) { return StartsWith(p, s + "b/"); }); },
       {},
       "a file or folder that could not be read: b/z.css (Permission denied)",
       2},  // b/a.htm too
      {"a folder that cannot be listed",
       [&] { disk::SetReadFault([&](std::string_view p) { return p == s + "b/"; }); },
       {},
       "a folder that could not be read: b/ (Permission denied)"},
      {"a folder removed while the walk is elsewhere",
       {},
       [&](const std::string& page) {
         if (page == "a/x.htm") RemoveAll(s + "b");
       },
       "a folder that could not be read: b/ (No such file or directory)"},
      {"a file removed after the listing",
       {},
       [&](const std::string& page) {
         if (page == "b/a.htm") fs::remove(s + "b/z.css");
       },
       "went away while the run read the site: b/z.css (No such file or directory)"},
      {"a pipe",
       [&] { ::mkfifo((s + "b/pipe.htm").c_str(), 0600); },
       {},
       "pipe, device or socket that could not be copied: b/pipe.htm (not a regular file or folder)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RemoveAll(s + "a");
    RemoveAll(s + "b");
    WriteFile(s + "a/x.htm", "x");
    WriteFile(s + "b/a.htm", "a");
    WriteFile(s + "b/z.css", "z");
    if (c.before) c.before();
    RunHooks hooks;
    hooks.ReportStep = [] {};
    hooks.ExpandPage = [&](RunContext& run, const std::string& folder, const std::string& name, RunControls& rc) {
      if (c.onPage) c.onPage(folder.substr(s.size()) + name);
      do_the_file(run, folder, name, rc);
    };
    ::testing::internal::CaptureStderr();
    const RunOutcome outcome = RunExpansion(controls, hooks);
    ReportProgress progress;
    const bool reported = RunReportStep(CurrentRunSettings(), outcome != RunOutcome::Finished, progress);
    ::testing::internal::GetCapturedStderr();
    disk::SetReadFault({});
    disk::SetStatFault({});
    const std::string summary = RunProblemSummary("");
    const std::string report = ReadFile(StorePath() + "report.html");
    EXPECT_EQ(outcome, RunOutcome::Finished);
    EXPECT_TRUE(reported);
    EXPECT_TRUE(PathExists(NewSitePath() + "a/x.htm"));  // the walk went on
    if (!c.named) {
      EXPECT_EQ(Counters().ReadErrors, 0u);
      EXPECT_EQ(summary, "");
      EXPECT_EQ(EndOfRun(outcome, reported, 0).status, 0);
      EXPECT_EQ(report.find("incomplete"), std::string::npos);
      continue;
    }
    EXPECT_EQ(Counters().ReadErrors, c.failures);
    EXPECT_NE(summary.find(c.named), std::string::npos) << summary;
    EXPECT_NE(summary.find("The new site is incomplete"), std::string::npos) << summary;
    EXPECT_EQ(EndOfRun(outcome, reported, 0).status, 1);
    EXPECT_NE(report.find("incomplete: files or folders of the site could not be read"), std::string::npos);
  }
}

TEST_F(RunIntegrationTest, ExitDuringARunFinishesItsQueuedCopiesFirst) {
  sitegen::SiteSpec spec;
  spec.pages = 300;
  spec.pagesPerFolder = 50;
  spec.pageBytes = 3000;
  sitegen::GenerateSite(site.path(), spec);
  std::atomic<bool> exited{false};
  std::size_t copiesAtExit = 0, addedAtExit = 0;
  std::thread exiting;
  RunHooks hooks;
  hooks.ReportStep = [] {};
  std::set<std::string> handled;
  hooks.ExpandPage = [&](RunContext& run, const std::string& folder, const std::string& name, RunControls& c) {
    do_the_file(run, folder, name, c);
    if (!c.IsCancelled()) handled.insert(LowerAscii((folder + name).substr(site.path().size())));
    // File > Exit from another thread while copies are queued.
    if (handled.size() == 20 && !exiting.joinable())
      exiting = std::thread([&] {
        FinishRunBeforeExit();
        // What the process would leave if it ended here.
        copiesAtExit = KeywordedCopies(NewSitePath());
        addedAtExit = Counters().PagesAdded;
        exited = true;
      });
  };
  EXPECT_EQ(Run(hooks), RunOutcome::Cancelled);
  exiting.join();
  EXPECT_TRUE(exited);
  EXPECT_GT(copiesAtExit, 0u);
  EXPECT_EQ(copiesAtExit, addedAtExit);
  EXPECT_EQ(Counters().PagesAdded, KeywordedCopies(NewSitePath()));
  // Every page written links only to copies that are there.
  ExpectLinksResolve({"missing-"}, handled);
}

TEST_F(RunIntegrationTest, LargeFilesAreCopiedWhole) {
  std::string big(3 * 1024 * 1024 + 17, 'x');
  for (std::size_t i = 0; i < big.size(); i += 4096) big[i] = static_cast<char>('a' + i / 4096 % 26);
  WriteFile(site.path() + "big.htm", big);
  const auto found = ResolveFile(site.path() + "big.htm");
  ASSERT_TRUE(found);
  ASSERT_EQ(CopyFoundFileToFreeName(*found, NewSitePath() + "copy.htm"), 0);
  EXPECT_EQ(ReadFile(NewSitePath() + "copy.htm"), big);
}

}  // namespace
}  // namespace tovalin::test

namespace tovalin::test {
namespace {

// A folder deeper than the system's path limit is reported, not skipped
// without a word. The levels are made and removed through handles, since
// their paths are too long to name.
TEST_F(RunIntegrationTest, AFolderPastThePathLimitIsReportedAndCounted) {
  WriteFile(site.path() + "index.htm", "x");
  const std::string level(250, 'd');
  const int levels = PATH_MAX / 251 + 2;
  std::vector<int> fds{::open(site.path().c_str(), O_DIRECTORY | O_CLOEXEC)};
  for (int i = 0; i < levels; ++i) {
    ASSERT_EQ(::mkdirat(fds.back(), level.c_str(), 0777), 0);
    fds.push_back(::openat(fds.back(), level.c_str(), O_DIRECTORY | O_CLOEXEC));
    ASSERT_GE(fds.back(), 0);
  }
  const int page = ::openat(fds.back(), "deep.htm", O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  ASSERT_GE(page, 0);
  ::close(page);

  RunHooks hooks;
  hooks.ReportStep = [] {};
  RunExpansion(controls, hooks);
  const CounterValues v = Counters().Snapshot();
  EXPECT_GE(v.ReadErrors, 1u);
  EXPECT_EQ(v.FilesCnt, 1u);
  bool told = false;
  for (const auto& m : fx.ui.messages) told = told || m.text.find("Unable to read") != std::string::npos;
  EXPECT_TRUE(told);

  ::unlinkat(fds.back(), "deep.htm", 0);
  for (int i = levels; i > 0; --i) {
    ::close(fds[static_cast<std::size_t>(i)]);
    ::unlinkat(fds[static_cast<std::size_t>(i) - 1], level.c_str(), AT_REMOVEDIR);
  }
  ::close(fds[0]);
  // The new site's copy of the levels it could make.
  RemoveAll(NewSitePath());
}

TEST_F(RunIntegrationTest, HiddenFilesEmptyFoldersAndLinksThatStayInTheSiteReachTheNewSite) {
  TempDir outside;
  WriteFile(outside.path() + "mark.htm", "OUTSIDE-MARK");
  const std::string s = site.path();
  WriteFile(s + "index.htm", "<a href=\"alias.htm\">a</a> <a href=\"latest/p.htm\">p</a> <a href=\"v2/p.htm\">v</a>");
  WriteFile(s + "real.htm", "real");
  WriteFile(s + "v2/p.htm", "<a href=\"/index.htm\">home</a>");
  WriteFile(s + ".htaccess", "Options -Indexes\n");
  WriteFile(s + ".well-known/security.txt", "Contact: x\n");
  WriteFile(s + ".git/HEAD", "ref: main\n");
  fs::create_directory(s + "empty");
  fs::create_symlink("real.htm", s + "alias.htm");
  fs::create_directory_symlink("v2", s + "latest");
  fs::create_directory_symlink(fs::relative(outside.path(), s), s + "out");
  fs::create_symlink("gone.htm", s + "dangling.htm");
  fs::create_directory_symlink(".", s + "v2/up");

  EXPECT_EQ(Run(), RunOutcome::Finished);

  const std::string n = NewSitePath();
  EXPECT_EQ(ReadFile(n + ".htaccess"), "Options -Indexes\n");
  EXPECT_EQ(ReadFile(n + ".well-known/security.txt"), "Contact: x\n");
  EXPECT_TRUE(fs::is_directory(n + "empty"));
  EXPECT_TRUE(fs::is_regular_file(n + "alias.htm"));
  EXPECT_TRUE(fs::is_regular_file(n + "latest/p.htm"));
  for (const char* rel : {".git", "out", "dangling.htm", "v2/up"}) EXPECT_FALSE(fs::exists(n + rel)) << rel;
  for (const auto& [rel, bytes] : Snapshot(fx.app.path()))
    EXPECT_EQ(bytes.find("OUTSIDE-MARK"), std::string::npos) << rel;
  // Links to the link targets got copies, which are there (the index's three,
  // and one from each of v2/p.htm and its twin latest/p.htm).
  EXPECT_EQ(Counters().PagesAdded, 5u);
  EXPECT_EQ(Counters().LinksBrokenCnt, 0u);
  ExpectLinksResolve({});
  const std::string summary = RunProblemSummary();
  for (const char* named : {".git", "out", "dangling.htm", "v2/up"})
    EXPECT_NE(summary.find(named), std::string::npos) << named << " in " << summary;
}

TEST_F(RunIntegrationTest, APageInAHiddenFolderIsLinkedAsItIsAndNeverGetsACopy) {
  const std::string s = site.path();
  const std::string hidden = "<a href=\"/index.htm\">home</a> <a href=\"http://example.com/p.htm\">p</a>";
  WriteFile(s + "index.htm",
            "<a href=\".well-known/x.htm\">x</a> <a href=\"/.well-known/deep/y.htm\">y</a> <a href=\"p.htm\">p</a> "
            "<a href=\".htaccess\">h</a>");
  WriteFile(s + "p.htm", "<a href=\"http://www.example.com/.well-known/x.htm\">x</a>");
  WriteFile(s + ".htaccess", "Options -Indexes\n");
  WriteFile(s + ".well-known/x.htm", hidden);
  WriteFile(s + ".well-known/deep/y.htm", hidden);

  EXPECT_EQ(Run(), RunOutcome::Finished);

  const std::string n = NewSitePath();
  // Neither expanded nor routed: byte for byte the site's, and alone there.
  std::set<std::string> inHidden;
  for (const auto& [rel, bytes] : Snapshot(n + ".well-known/")) {
    inHidden.insert(rel);
    EXPECT_EQ(bytes, hidden) << rel;
  }
  EXPECT_EQ(inHidden, (std::set<std::string>{"x.htm", "deep/y.htm"}));
  EXPECT_EQ(ReadFile(n + ".htaccess"), "Options -Indexes\n");
  // Only p.htm got a copy; the links into the hidden folder stayed and reach it.
  EXPECT_EQ(Counters().PagesAdded, 1u);
  EXPECT_EQ(Counters().LinksBrokenCnt, 0u);
  const std::string index = ReadFile(n + "index.htm");
  EXPECT_NE(index.find("\".well-known/x.htm\""), std::string::npos) << index;
  EXPECT_NE(index.find("/deep/y.htm\""), std::string::npos) << index;
  EXPECT_NE(index.find("\".htaccess\""), std::string::npos) << index;
  ExpectLinksResolve({});
}

// A hidden picture is published and reached as any other: counted as the
// links to it are, so the two counts agree.
TEST_F(RunIntegrationTest, HiddenMediaFilesAreCountedAsTheLinksToThemAre) {
  const std::string s = site.path();
  WriteFile(s + "index.htm",
            "<a href=\".b.gif\">b</a> <a href=\".pics/c.jpg\">c</a> <a href=\"sub/.d.png\">d</a> "
            "<a href=\"e.gif\">e</a>");
  for (const char* picture : {".b.gif", ".pics/c.jpg", "sub/.d.png", "e.gif"}) WriteFile(s + picture, "picture");

  EXPECT_EQ(Run(), RunOutcome::Finished);

  const CounterValues v = Counters().Snapshot();
  EXPECT_EQ(v.LinksMedia, 4u);
  EXPECT_EQ(v.MediaFilesFound, 4u);
  EXPECT_EQ(v.LinksBrokenCnt, 0u);
  ExpectLinksResolve({});
}

TEST_F(RunIntegrationTest, EachRunWritesANewSiteOfItsOwnAndASeedRepeatsIt) {
  sitegen::SiteSpec spec;
  spec.pages = 30;
  spec.pagesPerFolder = 10;
  spec.pageBytes = 600;
  sitegen::GenerateSite(site.path(), spec);
  std::set<std::string> siteFiles;
  for (const auto& [rel, bytes] : Snapshot(site.path())) siteFiles.insert(rel);
  // A file of an older run and one a killed run left.
  WriteFile(NewSitePath() + "gone-from-the-site.htm", "old");
  WriteFile(NewSitePath() + ".tovalin-99999-1", "half");

  std::vector<Files> runs;
  for (const auto& keywords : std::vector<std::vector<std::string>>{{"rates", "mortgage", "home", "refinance"},
                                                                    {"alpha", "beta", "gamma"},
                                                                    {"rates", "mortgage", "home", "refinance"}}) {
    frmLists.lstKeywords = keywords;
    SeedRandom(7);
    ASSERT_EQ(Run(), RunOutcome::Finished);
    runs.push_back(Snapshot(NewSitePath()));
    std::size_t copies = 0;
    for (const auto& [rel, bytes] : runs.back()) {
      const std::string name = rel.substr(rel.find_last_of('/') + 1);
      if (siteFiles.count(rel)) continue;
      ++copies;
      EXPECT_TRUE(name.size() > 7 && name[6] == '-') << "not of this run: " << rel;
    }
    EXPECT_EQ(copies, Counters().PagesAdded);
  }
  EXPECT_EQ(runs[2], runs[0]);
  EXPECT_NE(runs[1], runs[0]);
}

// Linked pages that do not fit in the bytes a run keeps: a page linked from
// all over the site is still opened a bounded number of times, and the run
// writes what a run that keeps them all writes.
TEST_F(RunIntegrationTest, PagesBeyondTheKeptBytesAreEachReadABoundedNumberOfTimes) {
  const auto generated = sitegen::GenerateSite(site.path(), {.pages = 150, .pageBytes = 2000, .pagesPerFolder = 15});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // still long enough to be kept
  SeedRandom(7);
  ASSERT_EQ(Run(), RunOutcome::Finished);
  const Files keptAll = Snapshot(NewSitePath());

  struct KeepLittle {
    KeepLittle() { disk::Kept().SetMaxTotal(16 * 1024); }  // about eight pages
    ~KeepLittle() { disk::Kept().SetMaxTotal(disk::KeptBytes::kDefaultMaxTotal); }
  } keepLittle;
  OpenCounter opens;
  SeedRandom(7);
  ASSERT_EQ(Run(), RunOutcome::Finished);
  EXPECT_EQ(Snapshot(NewSitePath()), keptAll);
  EXPECT_GT(Counters().PagesAdded, 150u * 10);
  // Once to be expanded, once for its first copy: later ones, in any
  // folder, are made from that one.
  for (const auto& page : generated.pages) {
    EXPECT_GE(opens.Of(site.path() + page), 1) << page;
    EXPECT_LE(opens.Of(site.path() + page), 2) << page;
  }
}

// A copy never takes a name the site's own folder holds, in any letter
// case: the walk would write that file over the copy, and the link would
// reach another page. The site below holds the name the first copy draws.
TEST_F(RunIntegrationTest, ACopyNeverTakesANameTheSiteHolds) {
  AppVars.KeywordsPerFilename = 0;  // names are the number alone
  for (const bool sameCase : {true, false}) {
    SCOPED_TRACE(sameCase ? "the same name" : "the name in capitals");
    fs::remove_all(site.path());
    WriteFile(site.path() + "a/index.htm", "<a href=\"../b/page.htm\">b</a>");
    WriteFile(site.path() + "b/page.htm", "the linked page");
    const std::string drawn = TokensFromSeed(1, 7)[0];
    const std::string held = drawn + (sameCase ? ".htm" : ".HTM");
    WriteFile(site.path() + "b/" + held, "a page of the site's own");
    SeedRandom(7);
    ASSERT_EQ(Run(), RunOutcome::Finished);
    EXPECT_EQ(Counters().PagesAdded, 1u);
    EXPECT_EQ(ReadFile(NewSitePath() + "b/" + held), "a page of the site's own\r\n");
    const auto links = Hrefs(ReadFile(NewSitePath() + "a/index.htm"));
    ASSERT_EQ(links.size(), 1u);
    const auto target = Reach("a/index.htm", links[0], "example.com");
    ASSERT_TRUE(target);
    EXPECT_NE(LowerAscii(*target), LowerAscii("b/" + held));
    EXPECT_EQ(ReadFile(NewSitePath() + *target), "the linked page\r\n");
  }
}

// A site that is itself an expanded one, expanded again with the same seed:
// the copies draw the names its folders hold, and each still gets one of
// its own.
TEST_F(RunIntegrationTest, AnExpandedSiteExpandedAgainKeepsEveryCopy) {
  sitegen::GenerateSite(site.path(), {.pages = 40, .internalLinks = 6, .pageBytes = 1000, .pagesPerFolder = 8});
  SeedRandom(7);
  ASSERT_EQ(Run(), RunOutcome::Finished);
  fs::remove_all(site.path());
  fs::copy(NewSitePath(), site.path(), fs::copy_options::recursive);
  const std::size_t siteFiles = Snapshot(site.path()).size();
  SeedRandom(7);
  ASSERT_EQ(Run(), RunOutcome::Finished);
  EXPECT_GT(Counters().PagesAdded, 1000u);
  EXPECT_EQ(Snapshot(NewSitePath()).size(), siteFiles + Counters().PagesAdded);
  ExpectLinksResolve({"missing-"});
}

// A linked page changed while the run goes on, its mtime put back: every
// copy made after the change has it, whichever way the copy is made (from
// bytes kept in memory, from its first copy, the plain way). A first copy
// changed the same way is no longer copied from.
TEST_F(RunIntegrationTest, ACopyMadeAfterAChangeHasTheChange) {
  AppVars.KeywordsPerFilename = 0;
  const std::string one = "version one " + std::string(500, '1'), two = "version two " + std::string(500, '2');
  ASSERT_EQ(one.size(), two.size());
  struct Case {
    const char* name;
    bool shortcuts;
    std::size_t kept;
    bool firstCopy;  // the first copy changes, not the page
  };
  const Case cases[] = {
      {"kept bytes", true, disk::KeptBytes::kDefaultMaxTotal, false},
      {"first copies", true, 0, false},
      {"plain", false, disk::KeptBytes::kDefaultMaxTotal, false},
      {"the first copy changed", true, 0, true},
  };
  struct Restore {
    ~Restore() {
      SetRunShortcuts(true);
      disk::Kept().SetMaxTotal(disk::KeptBytes::kDefaultMaxTotal);
    }
  } restore;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(site.path());
    for (int i = 0; i < 8; ++i) WriteFile(site.path() + "p" + std::to_string(i) + ".htm", "<a href=\"t.htm\">t</a>");
    WriteFile(site.path() + "t.htm", one);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // long enough unchanged to be kept
    SetRunShortcuts(c.shortcuts);
    disk::Kept().SetMaxTotal(c.kept);
    // Same size, same mtime: only the ctime tells.
    auto change = [&](const std::string& path, const std::string& bytes) {
      struct stat before;
      ASSERT_EQ(::stat(path.c_str(), &before), 0);
      const int fd = ::open(path.c_str(), O_WRONLY);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
      const timespec times[2] = {before.st_atim, before.st_mtim};
      ::futimens(fd, times);
      ::close(fd);
    };
    RunHooks hooks;
    hooks.ExpandPage = [&](RunContext& run, const std::string& folder, const std::string& name, RunControls& ctl) {
      if (name == "p4.htm") {
        ResolveCase(NewSitePath() + "t.htm");  // once the copies queued so far are written
        if (c.firstCopy) {
          const auto first = Reach("p0.htm", Hrefs(ReadFile(NewSitePath() + "p0.htm")).at(0), "example.com");
          change(NewSitePath() + first.value_or("?"), two);
        } else {
          change(site.path() + "t.htm", two);
        }
      }
      do_the_file(run, folder, name, ctl);
    };
    ASSERT_EQ(RunExpansion(controls, hooks), RunOutcome::Finished);  // the site changes on purpose
    EXPECT_EQ(Counters().PagesAdded, 8u);
    for (int i = 4; i < 8; ++i) {
      const std::string page = "p" + std::to_string(i) + ".htm";
      const auto copy = Reach(page, Hrefs(ReadFile(NewSitePath() + page)).at(0), "example.com");
      ASSERT_TRUE(copy) << page;
      EXPECT_EQ(ReadFile(NewSitePath() + *copy).substr(0, 11), c.firstCopy ? "version one" : "version two") << page;
    }
  }
}

// What a run wrote: the new site and the link records.
std::pair<Files, Files> Written() {
  Files records;
  for (const char* name : {kExternalLinksFiles, kExternalLinksLinks, kBrokenLinksFiles, kBrokenLinksLinks})
    records.emplace_back(name, fs::exists(StorePath() + name) ? ReadFile(StorePath() + name) : "(none)");
  return {Snapshot(NewSitePath()), records};
}

// The run's shortcuts write what the plain way writes, byte for byte: with
// every linked page kept in memory, with few kept (later copies made from a
// first copy), and on a site that is itself an expanded one, whose names the
// copies may draw again.
TEST_F(RunIntegrationTest, TheShortcutsWriteWhatThePlainWayWrites) {
  sitegen::GenerateSite(site.path(), {.pages = 40, .internalLinks = 6, .pageBytes = 2000, .pagesPerFolder = 8});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // long enough unchanged to be kept
  struct ShortcutsBackOn {
    ~ShortcutsBackOn() {
      SetRunShortcuts(true);
      disk::Kept().SetMaxTotal(disk::KeptBytes::kDefaultMaxTotal);
    }
  } backOn;
  auto run = [&](bool shortcuts, std::size_t kept) {
    SetRunShortcuts(shortcuts);
    disk::Kept().SetMaxTotal(kept);
    SeedRandom(7);
    EXPECT_EQ(Run(), RunOutcome::Finished);
    EXPECT_EQ(Counters().Snapshot().WriteErrors, 0u);
    return Written();
  };
  for (const bool expandedSite : {false, true}) {
    SCOPED_TRACE(expandedSite ? "an expanded site" : "a generated site");
    if (expandedSite) {
      // The last new site as the site: its keyworded names stand in the
      // folders the copies go to.
      fs::remove_all(site.path());
      fs::copy(NewSitePath(), site.path(), fs::copy_options::recursive);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    const auto plain = run(false, disk::KeptBytes::kDefaultMaxTotal);
    EXPECT_GE(Counters().PagesAdded, 40u * 5);
    EXPECT_EQ(run(true, disk::KeptBytes::kDefaultMaxTotal), plain);
    EXPECT_EQ(run(true, 16 * 1024), plain);
  }
}

TEST_F(RunIntegrationTest, AFullDiskWhileFilesAreWrittenLeavesNoFileCutShort) {
  FaultsOff off;
  sitegen::SiteSpec spec;
  spec.pages = 30;
  spec.pagesPerFolder = 10;
  spec.pageBytes = 3000;
  sitegen::GenerateSite(site.path(), spec);
  // The disk fills part-way through about half the files (every page is
  // longer than the limit).
  auto cut = [](std::string_view path) { return std::hash<std::string_view>{}(path) % 2 == 1; };
  disk::SetWriteFault([&](std::string_view path) -> std::size_t { return cut(path) ? 1000 : std::string::npos; });
  SeedRandom(7);
  Run();
  disk::SetWriteFault({});
  EXPECT_GT(Counters().WriteErrors, 0u);
  std::size_t pages = 0;
  for (const auto& [rel, bytes] : Snapshot(NewSitePath())) {
    if (!EndsWith(rel, ".htm") && !EndsWith(rel, ".html")) continue;
    // A torn page would hold just the bytes the disk took; whole ones end so.
    if (cut(NewSitePath() + rel)) {
      EXPECT_LT(bytes.size(), 1000u) << "cut short yet there: " << rel;
    }
    ++pages;
    EXPECT_NE(bytes.find("</body></HTML>", bytes.size() > 40 ? bytes.size() - 40 : 0), std::string::npos) << rel;
  }
  EXPECT_GT(pages, 0u);
}

// Runs work in a child process that the write-fault seam kills (SIGKILL) as
// it is about to write the nth file below folder (other threads may be
// writing theirs); true when it died so. Only files below folder count: the
// record appends of a slow walk could run far ahead of the copy writer.
bool KilledAtWrite(int nth, const std::string& folder, const std::function<void()>& work) {
  const pid_t child = ::fork();
  if (child == 0) {
    std::atomic<int> writes{0};
    disk::SetWriteFault([&](std::string_view path) -> std::size_t {
      if (path.starts_with(folder) && ++writes == nth) ::raise(SIGKILL);
      return std::string::npos;
    });
    work();
    ::_exit(0);
  }
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

TEST_F(RunIntegrationTest, KilledWhileWritingEveryPageIsWholeAndRouted) {
  FaultsOff off;
  sitegen::SiteSpec spec;
  spec.pages = 60;
  spec.pagesPerFolder = 10;
  spec.pageBytes = 20000;
  sitegen::GenerateSite(site.path(), spec);

  // A run routes as it writes: killed part-way, each page and copy there is
  // whole and routed; the next run replaces them all.
  for (const int nth : {40, 400}) {
    SCOPED_TRACE(nth);
    ASSERT_TRUE(KilledAtWrite(nth, NewSitePath(), [&] { RunExpansion(controls, {}); }));
    std::size_t pages = 0;
    for (const auto& [rel, bytes] : Snapshot(NewSitePath())) {
      if (!EndsWith(rel, ".htm")) continue;
      ++pages;
      EXPECT_NE(bytes.find("</body></HTML>", bytes.size() > 40 ? bytes.size() - 40 : 0), std::string::npos)
          << "cut short: " << rel;
      EXPECT_EQ(Routed(bytes, rel), bytes) << "not routed: " << rel;
    }
    EXPECT_GT(pages, 0u);
    EXPECT_EQ(Run(), RunOutcome::Finished);
    EXPECT_EQ(KeywordedCopies(NewSitePath()), Counters().PagesAdded);
    ExpectLinksResolve({"missing-"});
  }
}

// A big page linked from every page is routed once for all its copies, but
// never past a change of the page during the run.
TEST_F(RunIntegrationTest, CopiesOfABigPageAreRoutedAsItIsWhenEachIsMade) {
  const std::string s = site.path();
  const auto big = [](const char* mark) {
    return "<a href=\"/index.htm\">" + std::string(mark) + "</a>" + std::string(300 * 1024, 'x') + "</body></HTML>";
  };
  for (const char* page : {"a.htm", "b.htm", "c.htm", "d.htm"}) WriteFile(s + page, "<a href=\"big.htm\">big</a>");
  WriteFile(s + "big.htm", big("OLD"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // old enough to be kept
  RunHooks hooks;
  hooks.ExpandPage = [&](RunContext& run, const std::string& folder, const std::string& name, RunControls& c) {
    if (name == "c.htm") {
      WriteFile(s + "big.htm.new", big("NEW"));
      fs::rename(s + "big.htm.new", s + "big.htm");
    }
    do_the_file(run, folder, name, c);
  };
  const RunOutcome outcome = RunExpansion(controls, hooks);
  ASSERT_EQ(outcome, RunOutcome::Finished);
  std::map<std::string, std::string> copies;  // the page that links to it -> its copy's bytes
  for (const char* page : {"a.htm", "b.htm", "c.htm", "d.htm"}) {
    const std::string text = ReadFile(NewSitePath() + page);
    const auto links = Hrefs(text);
    ASSERT_EQ(links.size(), 1u) << text;
    copies[page] = ReadFile(NewSitePath() + links[0]);
  }
  EXPECT_EQ(copies["a.htm"], Routed(big("OLD"), "big.htm"));
  EXPECT_EQ(copies["b.htm"], copies["a.htm"]);
  EXPECT_EQ(copies["c.htm"], Routed(big("NEW"), "big.htm"));
  EXPECT_EQ(copies["d.htm"], copies["c.htm"]);
}

TEST_F(RunIntegrationTest, AFileWithAnotherHardLinkIsReplacedNeverWrittenThrough) {
  TempDir backup;
  const std::string s = site.path();
  WriteFile(s + "index.htm", "<a href=\"/a/p.htm\">p</a>");
  WriteFile(s + "a/p.htm", "<a href=\"http://example.com/index.htm\">home</a> <a href=\"http://other.org/\">o</a>");
  ASSERT_EQ(Run(), RunOutcome::Finished);
  // A backup of the project made with hard links (cp -al).
  const std::string n = NewSitePath();
  for (const std::string& folder : {n, StorePath()})
    for (const auto& [rel, bytes] : Snapshot(folder)) {
      const std::string to = backup.path() + folder.substr(fx.app.path().size()) + rel;
      MakeFolders(to.substr(0, to.find_last_of('/') + 1));
      fs::create_hard_link(folder + rel, to);
    }
  const Files saved = Snapshot(backup.path());
  ASSERT_GT(saved.size(), 5u);

  // A run removes the last new site and writes records and reports anew.
  frmLists.lstKeywords = {"alpha", "beta"};
  ASSERT_EQ(Run(), RunOutcome::Finished);
  EXPECT_EQ(Snapshot(backup.path()), saved);
  // Records appended to a file that another name shares.
  const std::string record = StorePath() + kExternalLinksFiles;
  ASSERT_TRUE(fs::exists(record));
  fs::create_hard_link(record, backup.path() + "shared.sav");
  const std::string before = ReadFile(record);
  ASSERT_TRUE(AppendRecordPairs(StorePath(), kExternalLinksFiles, kExternalLinksLinks, "x.htm[]", "<a href=x>[]"));
  EXPECT_EQ(ReadFile(backup.path() + "shared.sav"), before);
  EXPECT_GT(ReadFile(record).size(), before.size());
}

TEST_F(RunIntegrationTest, TheStoreSwappedForALinkNeverLetsTheRunRemoveFilesElsewhere) {
  TempDir other;
  const std::string record = std::string(kExternalLinksFiles);
  WriteFile(other.path() + record, "keep");
  WriteFile(other.path() + "report.html", "keep");
  WriteFile(StorePath() + record, "old");
  const std::string store = StorePath().substr(0, StorePath().size() - 1);
  {
    ConfineRun confine({AppVars.SiteDir, NewSitePath(), StorePath()});
    fs::rename(store, store + "-aside");
    fs::create_directory_symlink(other.path(), store);
    EXPECT_TRUE(DeleteLinkRecords(StorePath()));
    RemoveFile(StorePath() + "report.html");
  }
  EXPECT_EQ(ReadFile(other.path() + record), "keep");
  EXPECT_EQ(ReadFile(other.path() + "report.html"), "keep");
  // The records went from the store itself, wherever it now is.
  EXPECT_FALSE(fs::exists(store + "-aside/" + record));
  fs::remove(store);
  fs::rename(store + "-aside", store);
}

}  // namespace
}  // namespace tovalin::test
