// Figures for the report step on a large project. Not part of the normal run:
//   build/bin/tovalin_micro_bench --gtest_filter='ReportBench.*'
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "core/base/app_vars.h"
#include "core/links/link_records.h"
#include "core/report/link_tables.h"
#include "core/report/report_generation.h"
#include "core/run/run_counters.h"
#include "support/temp_dir.h"

namespace tovalin::test {
namespace {

// Time elapsed since start on the steady clock, as fractional milliseconds.
double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Builds 100,000 external link record pairs, times TabulateLinks on its own and then the whole
// report step, and prints the sizes and times; perPage sets how many records share one page name.
void RunBench(std::size_t perPage) {
  AppFixture fx;
  AppVars.ProjNum = "0001";
  AppVars.ProjectName = "Bench";
  AppVars.DomainName = "example.com";
  AppVars.SiteDir = fx.app.path() + "site/";
  MakeFolders(StorePath());
  MakeFolders(NewSitePath());
  WriteFile(fx.app.path() + "report_linksexternal_template.html",
            "<table>\r\n<!--|||***ExternalLinks***|||-->\r\n</table>");

  const std::size_t records = 100000;
  std::string pages, links;
  for (std::size_t i = 0; i < records; ++i) {
    // Record i names page i / perPage: with 50, records 0 to 49 name page0 and 2,000 pages result;
    // with 1, each record has its own page, and every link differs.
    pages += EncodeRecordText(AppVars.SiteDir + "folder/page" + std::to_string(i / perPage) + ".htm") + "[]\r\n";
    links += EncodeRecordText("<a href=\"http://www.other-site" + std::to_string(i) +
                              ".example/path/to/page.htm?a=1&b[]=2\" title='x'>") +
             "[]\r\n";
  }
  WriteFile(StorePath() + "ExternalLinksFiles.sav", pages);
  WriteFile(StorePath() + "ExternalLinksLinks.sav", links);
  Counters().Reset();
  // Set after the reset to the number of records just written.
  Counters().LinksExternalCnt = records;

  auto start = std::chrono::steady_clock::now();
  std::size_t rows = 0;
  // rows adds up the bytes of each piece the callback receives; the pieces themselves are not
  // kept.
  TabulateLinks(CurrentRunSettings(), "External", [&rows](std::string_view piece) { rows += piece.size(); });
  const double tabulate = MillisecondsSince(start);

  ReportProgress progress;
  ::testing::internal::CaptureStderr();  // the other templates are not there
  start = std::chrono::steady_clock::now();
  const bool finished = GenerateReport(CurrentRunSettings(), progress, {});
  const double step = MillisecondsSince(start);
  ::testing::internal::GetCapturedStderr();
  // Counters are reset after the report step as well as before it.
  Counters().Reset();

  std::printf("records %zu (%zu pages): record files %.1f MB, rows %.1f MB\n", records, records / perPage,
              (pages.size() + links.size()) / 1e6, rows / 1e6);
  std::printf("TabulateLinks: %.1f ms; whole report step: %.1f ms\n", tabulate, step);
  EXPECT_TRUE(finished);
}

// 100,000 records: 50 links on each of 2,000 pages, and one link per page.
TEST(ReportBench, HundredThousandExternalLinks) {
  RunBench(50);
  RunBench(1);
}

}  // namespace
}  // namespace tovalin::test
