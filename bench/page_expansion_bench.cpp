// Cost of expanding one page, printed, not checked. Run with
//   build/bin/tovalin_micro_bench --gtest_filter='PageExpansionBench.*'
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "support/expansion_fixture.h"
#include "core/run/page_expansion.h"

namespace tovalin::test {
namespace {

class PageExpansionBench : public ExpansionTest {
 protected:
  // A page of about 50 KB: filler text around count links built by link(i).
  template <typename LinkOf>
  std::string MakePage(int count, LinkOf link) {
    std::string page = "<html><head><title>Bench</title></head><body>\r\n";
    const std::string filler(50 * 1024 / count - 40, 'x');
    for (int i = 0; i < count; ++i) page += "<p>" + filler + "</p>\r\n" + link(i) + "\r\n";
    return page + "</body></html>\r\n";
  }

  // Microseconds per expansion of the page, over rounds expansions. The page
  // written is removed between rounds (untimed), as a run writes each page once.
  double Time(const std::string& name, int rounds) {
    std::chrono::duration<double, std::micro> took{0};
    RunContext& run = Run();
    for (int i = 0; i < rounds; ++i) {
      const auto start = std::chrono::steady_clock::now();
      do_the_file(run, siteDir(), name, controls);
      took += std::chrono::steady_clock::now() - start;
      std::filesystem::remove(newSite() + name);
    }
    return took.count() / rounds;
  }
};

// Pages of about 50 KB with 200 links each; 3 keywords per new name.
TEST_F(PageExpansionBench, LinksThatMakeNoCopy) {
  WriteFile(sitePath("pic.gif"), "GIF");
  // Anchors, media and trash links: judged and counted, nothing written.
  const std::string page = MakePage(200, [](int i) {
    switch (i % 4) {
      case 0: return "<a href=\"#s" + std::to_string(i) + "\">anchor</a>";
      case 1: return std::string("<img src=\"pic.gif\"><a href=\"pic.gif\">media</a>");
      case 2: return std::string("<a href=\"mailto:me@example.com\">mail</a>");
      default: return "<a href=\"/pic.gif?v=" + std::to_string(i) + "\">media</a>";
    }
  });
  WriteFile(sitePath("plain.htm"), page);
  std::printf("page of %zu bytes, 200 anchor, media and trash links: %8.1f us per page\n", page.size(),
              Time("plain.htm", 200));
}

TEST_F(PageExpansionBench, AnchorAndTrashLinks) {
  // Judged without touching the disk: what a page costs besides its reads,
  // existence tests, records and copies.
  WriteFile(sitePath("anchors.htm"), MakePage(200, [](int i) {
              return i % 2 ? "<a href=\"#s" + std::to_string(i) + "\">anchor</a>"
                           : std::string("<a href=\"javascript:go()\">script</a>");
            }));
  std::printf("200 anchor and trash links: %8.1f us per page\n", Time("anchors.htm", 200));
}

TEST_F(PageExpansionBench, ExternalLinks) {
  WriteFile(sitePath("external.htm"), MakePage(200, [](int i) {
              return "<a href=\"http://www.other" + std::to_string(i) + ".org/x.htm\">out</a>";
            }));
  std::printf("200 external links (a record pair each): %8.1f us per page\n", Time("external.htm", 100));
}

TEST_F(PageExpansionBench, InternalLinks) {
  AppVars.KeywordsPerFilename = 3;
  WriteFile(sitePath("target.htm"), std::string(4096, 't'));
  WriteFile(sitePath("internal.htm"), MakePage(200, [](int) { return std::string("<a href=\"target.htm\">in</a>"); }));
  const int rounds = 25;
  const double us = Time("internal.htm", rounds);
  std::printf(
      "200 internal links (a copy of 4 KB each, %d copies in one folder at the end): %8.1f us per page, "
      "%6.1f us per copy\n",
      200 * rounds, us, us / 200);
}

}  // namespace
}  // namespace tovalin::test
