/*
 * Tests GenerateReport, which writes the summary report.html and three detail reports for external
 * links, broken links and media into the project store. Each report is built by filling a template
 * from the application folder. Progress goes to a ReportProgress as started, stage marks 1 to 5,
 * then finished or failed. The fixture sets the project fields of AppVars, creates the store and
 * new-site folders, resets the shared Counters, and writes small templates that mark where values
 * and rows land. Further tests cover HalfCount, FillPlaceholders, BuildMediaRows, WriteTheReport
 * and the ScanForAnIndexFile hook.
 */
#include "core/report/report_generation.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/base/app_vars.h"
#include "core/disk/disk_entries.h"
#include "core/disk/file_services.h"
#include "core/report/html_text.h"
#include "core/run/run_counters.h"
#include "support/temp_dir.h"

namespace tovalin::test {
namespace {

// Records each callback as a string, so the whole sequence of a run can be compared with one
// vector; stage marks appear as their enum value.
class RecordingProgress : public ReportProgress {
 public:
  std::vector<std::string> events;
  void Started() override { events.push_back("started"); }
  void StageDone(ReportStage stage) override { events.push_back("stage " + std::to_string(static_cast<int>(stage))); }
  void Finished() override { events.push_back("finished"); }
  void Failed(const std::string& why) override { events.push_back("failed: " + why); }
};

// A complete run: started, five stage marks in order, and finished, with no failure.
const std::vector<std::string> kAllStagesFinished = {"started", "stage 1", "stage 2", "stage 3",
                                                     "stage 4", "stage 5", "finished"};

// Every summary placeholder, one per line, so that each value can be read
// back by its line.
const char* const kSummaryTemplate =
    "bg=<*thebackground*>\n"
    "title=<*report_title*>\n"
    "details=<*reportdetails_title*>\n"
    "exp=<*expdetails_title*>\n"
    "name=<!--lblProjectName-->\n"
    "domain=<!--lblDomainName-->\n"
    "local=<!--lblLocalSite-->\n"
    "new=<!--lblNewSite-->\n"
    "files=<!--lblFilesProcessedCnt-->\n"
    "pages=<!--lblPagesAddedCnt-->\n"
    "half=<!--lblKeywordsAddedCntHalf-->\n"
    "keywords=<!--lblKeywordsAddedCnt-->\n"
    "media=<!--lblMediaFilesCnt-->\n"
    "internal=<!--lblLinksInternalCnt-->\n"
    "external=<!--lblLinksExternalCnt-->\n"
    "broken=<!--lblLinksBrokenCnt-->\n"
    "medialinks=<!--lblLinksMediaCnt-->\n"
    "brokendetails=<!--LinksBrokenDetails-->\n"
    "externaldetails=<!--LinksExternalDetails-->\n"
    "mediadetails=<!--MediaDetails-->\n";

// The value on the line "key=..." of a written summary.
std::string Field(const std::string& report, const std::string& key) {
  // A "\n" is prepended so that the first line matches too. The index found in the longer string,
  // plus the key length, lands on the value in the original. For "bg=x\n" and key "bg", start is
  // "\nbg=", at becomes 0+4-1=3, and the result is "x". A last line runs to the end of the text
  // and keeps any "\r".
  const std::string start = "\n" + key + "=";
  std::size_t at = ("\n" + report).find(start);
  // Gives back a marker no real value equals, so a missing key fails the comparison and shows
  // which key it was.
  if (at == std::string::npos) return "<no " + key + ">";
  at += start.size() - 1;
  return report.substr(at, report.find('\n', at) - at);
}

class ReportStepTest : public ::testing::Test {
 protected:
  ReportStepTest() {
    AppVars.ProjNum = "0001";
    AppVars.ProjectName = "Mortgages";
    AppVars.DomainName = "example.com";
    AppVars.SiteDir = fx.app.path() + "site/";
    store = StorePath();
    MakeFolders(store);
    MakeFolders(NewSitePath());
    // Counters is shared by all tests, so it is reset both here and in the destructor to stop
    // counts leaking between tests.
    Counters().Reset();
    WriteFile(fx.app.path() + "report_template.html", kSummaryTemplate);
    // Each detail template puts its rows placeholder between fixed text, so the output shows
    // exactly where the rows went.
    WriteFile(fx.app.path() + "report_linksexternal_template.html", "ext:<!--|||***ExternalLinks***|||-->:end");
    WriteFile(fx.app.path() + "report_linksbroken_template.html", "brk:<!--|||***BrokenLinks***|||-->:end");
    WriteFile(fx.app.path() + "report_media_template.html", "med:<!--|||***MediaContent***|||-->:end");
  }
  ~ReportStepTest() override { Counters().Reset(); }

  // The step for the project as AppVars and frmLists hold it now.
  bool Generate() { return GenerateReport(CurrentRunSettings(), progress, hooks); }
  std::string Summary() const { return ReadFile(store + "report.html"); }

  AppFixture fx;
  std::string store;
  RecordingProgress progress;
  ReportStepHooks hooks;
};

// Media files and links counted for each row, as the walk counts them.
void CountMedia(const std::vector<std::size_t>& files, const std::vector<std::size_t>& links) {
  // The row index is a position in frmLists.lstMediaExtensions; each count is made by calling the
  // counter that many times, as the walk would.
  for (std::size_t row = 0; row < files.size(); ++row)
    for (std::size_t i = 0; i < files[row]; ++i) Counters().CountMediaFile(row);
  for (std::size_t row = 0; row < links.size(); ++row)
    for (std::size_t i = 0; i < links[row]; ++i) Counters().CountMediaLink(row);
}

TEST_F(ReportStepTest, WritesTheFourReports) {
  Counters().FilesCnt = 5;
  Counters().PagesAdded = 9;
  Counters().KeywordsAdded = 7;
  Counters().LinksInternalCnt = 11;
  Counters().LinksExternalCnt = 12;
  Counters().LinksBrokenCnt = 1;
  WriteFile(store + "ExternalLinksFiles.sav", "/s/a.htm[]\r\n");
  WriteFile(store + "ExternalLinksLinks.sav", "<a href=\"http://x.example/\">[]\r\n");
  WriteFile(store + "BrokenLinksFiles.sav", "/s/b.htm[]\r\n");
  WriteFile(store + "BrokenLinksLinks.sav", "<a href=\"gone.htm\">[]\r\n");
  frmLists.lstMediaExtensions = {"jpg"};
  // Row 0, "jpg", gets 4 media files and 3 media links. These reach the media report and the
  // "media" and "medialinks" summary fields.
  CountMedia({4}, {3});

  EXPECT_TRUE(Generate());
  EXPECT_EQ(progress.events, kAllStagesFinished);

  // The writer adds CR LF after the filled template, so each detail report ends in ":end\r\n".
  EXPECT_EQ(ReadFile(store + "report_linksexternal.html"),
            "ext:  <TR>\r\n    <TD>\r\n      /s/a.htm\r\n    </TD>\r\n  </TR>\r\n"
            "  <TR>\r\n    <TD>\r\n      &nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&lt;a href=&quot;http://x.example/&quot;&gt;"
            "\r\n\r\n    </TD>\r\n  </TR>\r\n:end\r\n");
  EXPECT_EQ(ReadFile(store + "report_linksbroken.html"),
            "brk:  <TR>\r\n    <TD>\r\n      /s/b.htm\r\n    </TD>\r\n  </TR>\r\n"
            "  <TR>\r\n    <TD>\r\n      &nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&lt;a href=&quot;gone.htm&quot;&gt;"
            "\r\n\r\n    </TD>\r\n  </TR>\r\n:end\r\n");
  EXPECT_EQ(ReadFile(store + "report_media.html"),
            "med:  <TR>\r\n    <TD>\r\n      jpg\r\n    </TD>\r\n    <TD>\r\n      4\r\n    </TD>\r\n"
            "    <TD>\r\n      3\r\n    </TD>\r\n  </TR>\r\n:end\r\n");

  const std::string summary = Summary();
  ASSERT_TRUE(summary.ends_with("\r\n"));
  // "half" is KeywordsAdded divided by two, 7 / 2 = 3.5. The three details links appear because
  // the broken and external counts are above zero and the media template exists. "new" is the
  // application path followed by the project number.
  const std::vector<std::pair<std::string, std::string>> fields = {
      {"bg", "../imgs/bg_report01.jpg"},
      {"title", "../imgs/report_title01.png"},
      {"details", "../imgs/title_project_details.png"},
      {"exp", "../imgs/title_exp_summary.png"},
      {"name", "Mortgages"},
      {"domain", "example.com"},
      {"local", fx.app.path() + "site/"},
      {"new", fx.app.path() + "0001/"},
      {"files", "5"},
      {"pages", "9"},
      {"half", "3.5"},
      {"keywords", "7"},
      {"media", "4"},
      {"internal", "11"},
      {"external", "12"},
      {"broken", "1"},
      {"medialinks", "3"},
      {"brokendetails", "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp; <a href=\"report_linksbroken.html\">details</A>"},
      {"externaldetails", "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp; <a href=\"report_linksexternal.html\">details</A>"},
      {"mediadetails", "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp; <a href=\"report_media.html\">details</A>"},
  };
  for (const auto& [key, value] : fields) EXPECT_EQ(Field(summary, key), value) << key;
}

// With every count at zero, neither link report is rewritten, so the files from an earlier run
// keep their text. Their details fields are empty, and "half" is "0".
TEST_F(ReportStepTest, LinkReportsOnlyForCountsAboveZero) {
  // Older reports of an earlier run stay when their count is 0.
  WriteFile(store + "report_linksexternal.html", "old external");
  WriteFile(store + "report_linksbroken.html", "old broken");

  EXPECT_TRUE(Generate());
  EXPECT_EQ(progress.events, kAllStagesFinished);
  EXPECT_EQ(ReadFile(store + "report_linksexternal.html"), "old external");
  EXPECT_EQ(ReadFile(store + "report_linksbroken.html"), "old broken");
  EXPECT_EQ(Field(Summary(), "externaldetails"), "");
  EXPECT_EQ(Field(Summary(), "brokendetails"), "");
  EXPECT_EQ(Field(Summary(), "half"), "0");
}

// A missing detail template only skips that report: the stage is still marked and the step still
// finishes. The error goes to stderr, and the UI gets nothing.
TEST_F(ReportStepTest, MissingTemplatesSkipTheirReportButNotTheirStage) {
  Counters().LinksExternalCnt = 2;
  std::remove((fx.app.path() + "report_linksexternal_template.html").c_str());
  std::remove((fx.app.path() + "report_media_template.html").c_str());

  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(Generate());
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(progress.events, kAllStagesFinished);
  EXPECT_FALSE(FileExists(store + "report_linksexternal.html"));
  EXPECT_FALSE(FileExists(store + "report_media.html"));
  // The external details link stays; the media one goes with its template.
  EXPECT_EQ(Field(Summary(), "externaldetails"),
            "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp; <a href=\"report_linksexternal.html\">details</A>");
  EXPECT_EQ(Field(Summary(), "mediadetails"), "");
  // The external message ends with "ExternalLinks-GenerateReport.frmProcess", while the media
  // message ends with plain "GenerateReport.frmProcess".
  EXPECT_NE(err.find("\r\nThe report template couldn't be found for project #0001.\r\n" + fx.app.path() +
                     "report_linksexternal_template.html\r\nExternalLinks-GenerateReport.frmProcess\r\n"),
            std::string::npos);
  EXPECT_NE(err.find(fx.app.path() + "report_media_template.html\r\nGenerateReport.frmProcess\r\n"), std::string::npos);
  EXPECT_TRUE(fx.ui.messages.empty());

  // Without the summary template there is no summary, and still five marks.
  std::remove((fx.app.path() + "report_template.html").c_str());
  // The old summary is deleted so that its absence afterwards proves nothing was written.
  std::remove((store + "report.html").c_str());
  progress.events.clear();
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(Generate());
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(progress.events, kAllStagesFinished);
  EXPECT_FALSE(FileExists(store + "report.html"));
}

TEST_F(ReportStepTest, MediaRows) {
  // A "---" entry becomes a horizontal rule spanning all three columns. Names are escaped. A row
  // with no link count, like "<mp3>" here, shows 0 links.
  frmLists.lstMediaExtensions = {"gif", "---", "<mp3>"};
  CountMedia({2, 0, 1}, {5});
  EXPECT_EQ(BuildMediaRows(CurrentRunSettings()),
            "  <TR>\r\n    <TD>\r\n      gif\r\n    </TD>\r\n    <TD>\r\n      2\r\n    </TD>\r\n"
            "    <TD>\r\n      5\r\n    </TD>\r\n  </TR>\r\n"
            "  <TR>\r\n    <TD COLSPAN=3>\r\n      <HR WIDTH=100%>\r\n    </TD>\r\n  </TR>\r\n"
            "  <TR>\r\n    <TD>\r\n      &lt;mp3&gt;\r\n    </TD>\r\n    <TD>\r\n      1\r\n    </TD>\r\n"
            "    <TD>\r\n      0\r\n    </TD>\r\n  </TR>\r\n");
  frmLists.lstMediaExtensions.clear();
  // An empty extension list gives empty text, not an empty table.
  EXPECT_EQ(BuildMediaRows(CurrentRunSettings()), "");
}

// The text is built from the integer: n / 2, plus ".5" when n is odd. For SIZE_MAX =
// 18446744073709551615 that gives 9223372036854775807 with remainder 1, which a double could not
// hold exactly; the static_assert ties this to a 64-bit size_t.
TEST(HalfCount, ExactAndWithAPoint) {
  EXPECT_EQ(HalfCount(0), "0");
  EXPECT_EQ(HalfCount(1), "0.5");
  EXPECT_EQ(HalfCount(7), "3.5");
  EXPECT_EQ(HalfCount(8), "4");
  // Beyond what a double holds exactly.
  static_assert(SIZE_MAX == 18446744073709551615ULL);
  EXPECT_EQ(HalfCount(SIZE_MAX), "9223372036854775807.5");
}

// Values are HTML-escaped and written once; the text put in is never searched for placeholders
// again. The project name therefore keeps "<!--lblDomainName-->" as literal escaped text.
TEST_F(ReportStepTest, ValuesAreEscapedAndNeverReplacedAgain) {
  AppVars.ProjectName = "<!--lblDomainName--> & <b>Tom's \"best\"</b>";
  AppVars.DomainName = "<*thebackground*>";
  AppVars.SiteDir = "/home/u/R&D/<site>/";
  WriteFile(fx.app.path() + "report_template.html",
            "a=<!--lblProjectName-->\nb=<!--lblDomainName-->\nc=<!--lblLocalSite-->\n"
            "d=<!--LBLPROJECTNAME--><!--lblKeywordsAddedCnt--><!--lblKeywordsAddedCnt-->");
  Counters().KeywordsAdded = 4;
  EXPECT_TRUE(Generate());
  const std::string summary = Summary();
  EXPECT_EQ(Field(summary, "a"), "&lt;!--lblDomainName--&gt; &amp; &lt;b&gt;Tom&#39;s &quot;best&quot;&lt;/b&gt;");
  EXPECT_EQ(Field(summary, "b"), "&lt;*thebackground*&gt;");
  EXPECT_EQ(Field(summary, "c"), "/home/u/R&amp;D/&lt;site&gt;/");
  // Another letter case stays; a placeholder that occurs twice is replaced twice.
  EXPECT_EQ(Field(summary, "d"), "<!--LBLPROJECTNAME-->44\r");
}

// Gathers the pieces FillPlaceholders emits into one string.
std::string Filled(std::string_view text, const std::vector<Placeholder>& table) {
  std::string out;
  FillPlaceholders(text, table, [&out](std::string_view piece) { out += piece; });
  return out;
}

TEST(FillPlaceholders, OnePassOverTheTemplate) {
  const std::vector<Placeholder> table = {{"<!--a-->", "<!--b-->"}, {"<!--b-->", "B"}, {"<x", "X"}};
  // One left-to-right pass: "<!--a-->" becomes "<!--b-->" and is not replaced again. "<!--a" has
  // no match. In "<<!--b-->" the first "<" matches nothing, so the search resumes at the next
  // character and finds "<!--b-->".
  EXPECT_EQ(Filled("<!--a-->|<!--b-->|<!--a|<<!--b-->|<x", table), "<!--b-->|B|<!--a|<B|X");
  EXPECT_EQ(Filled("", table), "");
  // A value put in pieces goes in at every occurrence, and is not searched
  // either.
  int calls = 0;
  // A value can be a function that writes through PutBytes; it is called once per occurrence, and
  // what it writes is not searched either.
  const std::vector<Placeholder> pieces = {{"<!--rows-->", [&calls](const PutBytes& put) {
                                              ++calls;
                                              put("<!--");
                                              put("rows-->");
                                            }}};
  EXPECT_EQ(Filled("a<!--rows-->b<!--rows-->", pieces), "a<!--rows-->b<!--rows-->");
  EXPECT_EQ(calls, 2);
}

TEST_F(ReportStepTest, NewSiteEntry) {
  // A folder name that needs escaping in the caption and encoding in the URL.
  AppVars.ProjNum = "0002";
  // Changing AppPath moves the templates and the new site folder under a name that needs both
  // escaping and URL encoding.
  AppVars.AppPath = fx.app.path() + "my app&co/";
  MakeFolders(StorePath());
  WriteFile(AppVars.AppPath + "report_template.html", "new=<!--lblNewSite-->");
  const std::string newSite = AppVars.AppPath + "0002/";
  const std::string caption = HtmlEscape(newSite);
  const std::string url = "file://" + fx.app.path() + "my%20app%26co/0002/index%23%201.htm";

  struct Case {
    IndexFile scan;
    std::string entry;
  };
  const std::vector<Case> cases = {
      {{IndexFile::Found::NoPage, ""}, caption},
      {{IndexFile::Found::NoFolder, ""}, caption},
      {{IndexFile::Found::Page, newSite + "index# 1.htm"}, "<A HREF=\"" + url + "\">" + caption + "</A>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scan.path);
    std::vector<std::string> asked;
    // The hook is replaced for each case and records every folder it is asked about, to check it
    // is asked once, for the new site folder.
    hooks.ScanForAnIndexFile = [&](const std::string& folder) {
      asked.push_back(folder);
      return c.scan;
    };
    ::testing::internal::CaptureStderr();  // the other templates are missing here
    EXPECT_TRUE(Generate());
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(asked, std::vector<std::string>{newSite});
    EXPECT_EQ(ReadFile(StorePath() + "report.html"), "new=" + c.entry + "\r\n");
  }
  EXPECT_EQ(caption, fx.app.path() + "my app&amp;co/0002/");
}

TEST_F(ReportStepTest, WriteTheReport) {
  // Writes name + ".html" into the project store, replacing any earlier file, with the text the
  // callback puts. The result is true only if the whole write succeeded.
  const auto WriteTheReport = [](std::string_view name, std::string text) {
    return tovalin::WriteTheReport(CurrentRunSettings(), name, [&](const PutBytes& put) {
      put(text);
      put("\r\n");
    });
  };
  EXPECT_TRUE(WriteTheReport("report", "first"));
  EXPECT_TRUE(WriteTheReport("report", "second"));
  EXPECT_EQ(ReadFile(store + "report.html"), "second\r\n");

  // Not written: false, no half-written or temporary file left behind.
  MakeFolders(store + "report_media.html");
  EXPECT_FALSE(WriteTheReport("report_media", "text"));
  const auto files = Snapshot(store);
  // Only the earlier report.html remains, so the failed write left neither a partial file nor a
  // temporary one.
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].first, "report.html");

  // No store folder: false and a silent report.
  AppVars.ProjNum = "0009";
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(WriteTheReport("report", "text"));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "\r\nThe project storage directory couldn't be found for project #0009.\r\n" + fx.app.path() +
                "0009_store/\r\nGenerateReport.frmProcess\r\n");
  EXPECT_TRUE(fx.ui.messages.empty());
}

// A link report is put together while it is written, in many pieces: a disk
// that fills part-way leaves the older report whole, and a rows placeholder
// that occurs twice gets the whole table twice.
TEST_F(ReportStepTest, ABigLinkReportIsWrittenWholeOrNotAtAll) {
  // 5000 links make more than 300000 bytes of rows, and the template holds the rows placeholder
  // twice, so the report is written in many pieces.
  const std::size_t n = 5000;
  std::string pages, links, rows = "  <TR>\r\n    <TD>\r\n      /s/p.htm\r\n    </TD>\r\n  </TR>\r\n";
  for (std::size_t i = 0; i < n; ++i) {
    const std::string host = "http://x" + std::to_string(i) + ".example/";
    pages += "/s/p.htm[]\r\n";
    links += "<a href=\"" + host + "\">[]\r\n";
    rows += "  <TR>\r\n    <TD>\r\n      &nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&lt;a href=&quot;" + host +
            "&quot;&gt;\r\n\r\n    </TD>\r\n  </TR>\r\n";
  }
  WriteFile(store + "ExternalLinksFiles.sav", pages);
  WriteFile(store + "ExternalLinksLinks.sav", links);
  WriteFile(fx.app.path() + "report_linksexternal_template.html",
            "ext:<!--|||***ExternalLinks***|||-->|<!--|||***ExternalLinks***|||-->:end");
  WriteFile(store + "report_linksexternal.html", "old external");
  Counters().LinksExternalCnt = n;
  const std::string report = store + "report_linksexternal.html";
  ASSERT_GT(rows.size(), 300000u);

  // The fault hook returns 200000 for the external report's path and npos for every other path, so
  // only that one file's write fails, part-way through.
  disk::SetWriteFault([&](std::string_view path) { return path == report ? 200000 : std::string::npos; });
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(Generate());
  ::testing::internal::GetCapturedStderr();
  // Clearing the fault lets the second run write the same report in full.
  disk::SetWriteFault({});
  EXPECT_EQ(ReadFile(report), "old external");
  // No name beginning with a dot may remain in the store after the failed run.
  for (const auto& [name, bytes] : Snapshot(store)) EXPECT_FALSE(name.starts_with(".")) << name;

  progress.events.clear();
  EXPECT_TRUE(Generate());
  EXPECT_EQ(ReadFile(report), "ext:" + rows + "|" + rows + ":end\r\n");
}

TEST_F(ReportStepTest, AFailedStepIsReportedAndCanRunAgain) {
  // A hook that throws ends the step: the marks after it stay pending.
  hooks.ScanForAnIndexFile = [](const std::string&) -> IndexFile { throw std::runtime_error("disk gone"); };
  // The throwing hook ends the step after started and three stage marks; the failure message then
  // carries the exception text.
  EXPECT_FALSE(Generate());
  EXPECT_EQ(progress.events.size(), 5u);
  EXPECT_EQ(progress.events.back(), "failed: The report could not be finished: disk gone");

  // A report that cannot be written: every stage still runs, then the step
  // fails instead of finishing.
  progress.events.clear();
  hooks.ScanForAnIndexFile = nullptr;
  std::remove((store + "report.html").c_str());
  // A folder at the summary's path makes its write fail. All five stages still run, and the
  // failure names the report's path.
  MakeFolders(store + "report.html");
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(Generate());
  ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(progress.events.size(), 7u);
  EXPECT_EQ(progress.events[5], "stage 5");
  EXPECT_EQ(progress.events[6], "failed: The report " + store + "report.html could not be written.");

  // Once the cause is gone, running the step again finishes it.
  std::filesystem::remove(store + "report.html");
  progress.events.clear();
  EXPECT_TRUE(Generate());
  EXPECT_EQ(progress.events, kAllStagesFinished);
  EXPECT_TRUE(Summary().starts_with("bg=../imgs/"));
}

// Uses the shipped templates and pictures. No report may keep any of the placeholder marks, and
// each detail report must show its rows.
TEST_F(ReportStepTest, ShippedTemplatesLeaveNoPlaceholderUnfilled) {
  fx.CopyShippedData();
  Counters().LinksExternalCnt = 1;
  Counters().LinksBrokenCnt = 1;
  frmLists.lstMediaExtensions = {"jpg", "---", "mp3"};
  CountMedia({1, 0, 2}, {3, 0, 4});
  WriteFile(store + "ExternalLinksFiles.sav", "/s/a.htm[]\r\n");
  WriteFile(store + "ExternalLinksLinks.sav", "<a href=\"http://x.example/\">[]\r\n");
  WriteFile(store + "BrokenLinksFiles.sav", "/s/b.htm[]\r\n");
  WriteFile(store + "BrokenLinksLinks.sav", "<a href=\"gone.htm\">[]\r\n");
  EXPECT_TRUE(Generate());

  for (const char* name : {"report", "report_linksexternal", "report_linksbroken", "report_media"}) {
    SCOPED_TRACE(name);
    const std::string report = ReadFile(store + name + ".html");
    ASSERT_NE(report, "<missing>");
    // Each mark is a prefix or suffix shared by one family of placeholders, so a single search
    // covers all of that family.
    for (const char* mark : {"<*", "<!--lbl", "<!--|||", "Details-->"})
      EXPECT_EQ(report.find(mark), std::string::npos) << mark;
  }
  EXPECT_NE(ReadFile(store + "report_linksexternal.html").find("http://x.example/"), std::string::npos);
  EXPECT_NE(ReadFile(store + "report_linksbroken.html").find("gone.htm"), std::string::npos);
  EXPECT_NE(ReadFile(store + "report_media.html").find("<HR WIDTH=100%>"), std::string::npos);
  // The pictures that the summary names lie in <App>/imgs/.
  for (const char* picture :
       {"bg_report01.jpg", "report_title01.png", "title_project_details.png", "title_exp_summary.png"}) {
    EXPECT_NE(Summary().find(std::string("../imgs/") + picture), std::string::npos) << picture;
    EXPECT_TRUE(FileExists(fx.app.path() + "imgs/" + picture)) << picture;
  }
}

TEST_F(ReportStepTest, MissingStoreFolderFailsTheStep) {
  std::filesystem::remove_all(store);
  ::testing::internal::CaptureStderr();
  // With the store folder gone, every stage still runs; the last event is a failure, and the
  // missing store is named on stderr.
  EXPECT_FALSE(Generate());
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("The project storage directory couldn't be found for project #0001."), std::string::npos);
  ASSERT_EQ(progress.events.size(), 7u);
  EXPECT_TRUE(progress.events[6].starts_with("failed: ")) << progress.events[6];
}

}  // namespace
}  // namespace tovalin::test
