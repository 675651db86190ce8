// The broken-links report of an expanded page names each dead link by the tag
// the page holds, so that its owner finds it there.
#include <gtest/gtest.h>

#include <string>

#include "core/report/report_generation.h"
#include "core/run/page_expansion.h"
#include "support/expansion_fixture.h"

namespace tovalin::test {
namespace {

class BrokenReportTest : public ExpansionTest {};

TEST_F(BrokenReportTest, AMixedCaseRelativeLinkAppearsAsThePageHoldsIt) {
  fx.CopyShippedData();
  const std::string tag = "<A Class=\"Nav\" HREF=\"../Docs/Missing Page.HTM?Q=1&amp;Lang='EN'\">";
  WriteFile(sitePath("Sub/Page.htm"), "<p>See " + tag + "the Docs</A> &gt;&gt; next</p>");
  SetWalkFolder(sitePath("Sub"));
  do_the_file(Run(), sitePath("Sub"), "Page.htm", controls);
  ASSERT_EQ(Counters().Snapshot().LinksBrokenCnt, 1u);

  ReportProgress progress;
  EXPECT_TRUE(GenerateReport(Run().settings, progress, ReportStepHooks{}));
  const std::string report = ReadFile(store() + "report_linksbroken.html");
  // Shown, as a browser shows the report, exactly as the page holds it.
  EXPECT_NE(report.find("&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&lt;A Class=&quot;Nav&quot; HREF=&quot;../Docs/Missing "
                        "Page.HTM?Q=1&amp;amp;Lang=&#39;EN&#39;&quot;&gt;\r\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find(sitePath("Sub/Page.htm")), std::string::npos);
  EXPECT_EQ(report.find("docs/missing"), std::string::npos);
  EXPECT_EQ(report.find("example.com"), std::string::npos);
}

}  // namespace
}  // namespace tovalin::test
