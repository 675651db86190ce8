/*
 * Makes up to four HTML reports in the run's store from templates in <App>: external links and
 * broken links (each only when its counter is above zero), media, and the summary. Progress gets
 * StageDone after every stage whether or not that stage wrote anything. Each report goes through
 * MakeReport, which loads the template, asks for its placeholder table and streams
 * FillPlaceholders through WriteTheReport into WriteFileInPieces. Counters are read once into a
 * snapshot, so all the reports show the same numbers. Failures are gathered as lines and passed to
 * progress.Failed joined by newlines.
 */
#include "core/report/report_generation.h"

#include <exception>
#include <optional>
#include <vector>

#include "core/base/error_report.h"
#include "core/disk/file_services.h"
#include "core/links/link_resolution.h"
#include "core/report/html_text.h"
#include "core/report/link_tables.h"
#include "core/links/walk_folder.h"
#include "core/run/run_counters.h"

namespace tovalin {

// A run stopped before the whole site was walked (Cancel, a signal) is not
// taken for a finished one.
constexpr const char* kIncompleteNote =
    " <b>(incomplete: the expansion was stopped before the whole site was expanded)</b>";
// Nor one that could not read all of the site.
constexpr const char* kUnreadNote =
    " <b>(incomplete: files or folders of the site could not be read; the run's messages name them)</b>";

namespace {

constexpr const char* kTrail = "GenerateReport.frmProcess";

// The href is only a file name, which works because every report, the summary included, is written
// into the same store folder.
std::string DetailsLink(std::string_view fileName) {
  return "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp; <a href=\"" + std::string(fileName) + "\">details</A>";
}

enum class Outcome { NoTemplate, Written, NotWritten };

// Builds one report from <App>/templateName and writes it as reportName, put
// together while it is written: a big site's link tables are never held
// whole. table is asked for only once the template is loaded.
// A missing template is the installation's business, not a failure of the
// step: it gets a silent report and the older report file stays.
Outcome MakeReport(const RunSettings& run, std::string_view templateName, std::string_view reportName,
                   std::string_view trail, const std::function<std::vector<Placeholder>()>& table,
                   std::vector<std::string>& problems) {
  const std::string path = run.appPath + std::string(templateName);
  // A missing template ends the report with NoTemplate and adds no problem. An unreadable one adds
  // a problem and returns NotWritten.
  if (!FileExists(path)) {
    DebugReport(
        {"", "The report template couldn't be found for project #" + run.project + ".", path, std::string(trail)});
    return Outcome::NoTemplate;
  }
  const std::optional<std::string> text = LoadFile(path);
  if (!text) {
    problems.push_back("The report template " + path + " could not be read.");
    return Outcome::NotWritten;
  }
  const std::vector<Placeholder> filled = table();
  const bool written = WriteTheReport(run, reportName, [&](const PutBytes& put) {
    FillPlaceholders(*text, filled, put);
    // One CR LF always follows the filled template.
    put("\r\n");
  });
  if (!written) {
    problems.push_back("The report " + run.store + std::string(reportName) + ".html could not be written.");
    return Outcome::NotWritten;
  }
  return Outcome::Written;
}

std::string NewSiteEntry(const RunSettings& run, const ReportStepHooks& hooks) {
  const std::string& newSite = run.newSite;
  const IndexFile index = hooks.ScanForAnIndexFile ? hooks.ScanForAnIndexFile(newSite) : IndexFile();
  // When no hook is set, or no index page is found, the new site is shown as plain escaped text.
  // Otherwise it becomes a link to the index page's file URL.
  if (index.found != IndexFile::Found::Page) return HtmlEscape(newSite);
  return "<A HREF=\"" + HtmlEscape(FileUrl(index.path)) + "\">" + HtmlEscape(newSite) + "</A>";
}

// The placeholder of a link report: its rows are read and put as the
// report is written.
std::vector<Placeholder> LinkTable(const RunSettings& run, std::string_view mark, std::string_view kind) {
  // The writer holds run by reference, so the table must not outlive the call that made it; here
  // it lives only within MakeReport. kind is a view, and the callers pass string literals.
  return {Placeholder(mark, [&run, kind](const PutBytes& put) { TabulateLinks(run, kind, put); })};
}

// What the summary says of a new site that lacks part of the site.
const char* IncompleteNote(const CounterValues& counts, bool stopped) {
  // A stopped run takes precedence over read errors: when both apply, only the stopped note is
  // shown.
  if (stopped) return kIncompleteNote;
  return counts.ReadErrors ? kUnreadNote : "";
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) {
    // Lines are separated by newlines, with none after the last.
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text;
}

}  // namespace

bool WriteTheReport(const RunSettings& run, std::string_view name, const std::function<void(const PutBytes&)>& fill) {
  const std::string& store = run.store;
  // When the store folder is missing, nothing is written; the function gives a silent debug report
  // and returns false.
  if (!ifDirExists(store)) {
    DebugReport(
        {"", "The project storage directory couldn't be found for project #" + run.project + ".", store, kTrail});
    return false;
  }
  const std::string path = store + std::string(name) + ".html";
  // The fill callback writes straight into the sink. The result depends only on whether
  // WriteFileInPieces reports success.
  const bool written = WriteFileInPieces(path, [&](FileSink& sink) {
    fill([&sink](std::string_view bytes) { sink.Put(bytes); });
    return true;
  });
  if (!written) {
    DebugReport({"", "The report couldn't be written for project #" + run.project + ".", path, kTrail});
    return false;
  }
  return true;
}

// Shows half of a count with one decimal only when it is odd: 7 gives "3.5", 8 gives "4".
std::string HalfCount(std::size_t count) { return std::to_string(count / 2) + (count % 2 ? ".5" : ""); }

std::string BuildMediaRows(const RunSettings& run) {
  const auto& extensions = run.lstMediaExtensions;
  // Both counters are asked for one value per extension, so files[i] and links[i] line up with
  // extensions[i].
  const std::vector<std::size_t> files = Counters().MediaFilesPerRow(extensions.size());
  const std::vector<std::size_t> links = Counters().MediaLinksPerRow(extensions.size());
  std::string rows;
  for (std::size_t i = 0; i < extensions.size(); ++i) {
    // An entry of "---" in the extension list becomes a horizontal rule spanning the table's three
    // columns, with no counts.
    if (extensions[i] == "---") {
      rows += "  <TR>\r\n    <TD COLSPAN=3>\r\n      <HR WIDTH=100%>\r\n    </TD>\r\n  </TR>\r\n";
      continue;
    }
    rows += "  <TR>\r\n    <TD>\r\n      ";
    AppendHtmlEscaped(rows, extensions[i]);
    rows += "\r\n    </TD>\r\n    <TD>\r\n      ";
    rows += std::to_string(files[i]);
    rows += "\r\n    </TD>\r\n    <TD>\r\n      ";
    rows += std::to_string(links[i]);
    rows += "\r\n    </TD>\r\n  </TR>\r\n";
  }
  return rows;
}

bool GenerateReport(const RunSettings& run, ReportProgress& progress, const ReportStepHooks& hooks) {
  progress.Started();
  std::vector<std::string> problems;
  // An exception from any stage ends the whole run. It is added to the problems already gathered
  // and reported with them.
  try {
    const CounterValues counts = Counters().Snapshot();
    std::string externalDetails;
    std::string brokenDetails;
    std::string mediaDetails;

    // With no external links, no report is written and the summary gets no details link. The stage
    // is still marked done.
    if (counts.LinksExternalCnt > 0) {
      externalDetails = DetailsLink("report_linksexternal.html");
      MakeReport(
          run, "report_linksexternal_template.html", "report_linksexternal", "ExternalLinks-GenerateReport.frmProcess",
          [&] { return LinkTable(run, "<!--|||***ExternalLinks***|||-->", "External"); }, problems);
    }
    progress.StageDone(ReportStage::LinksExt);

    if (counts.LinksBrokenCnt > 0) {
      brokenDetails = DetailsLink("report_linksbroken.html");
      MakeReport(
          run, "report_linksbroken_template.html", "report_linksbroken", "BrokenLinks-GenerateReport.frmProcess",
          [&] { return LinkTable(run, "<!--|||***BrokenLinks***|||-->", "Broken"); }, problems);
    }
    progress.StageDone(ReportStage::LinksBrk);

    // The media report is always tried. Its details link is added when a template exists, even if
    // writing the report failed.
    if (MakeReport(
            run, "report_media_template.html", "report_media", kTrail,
            [&] {
              return std::vector<Placeholder>{{"<!--|||***MediaContent***|||-->", BuildMediaRows(run)}};
            },
            problems) != Outcome::NoTemplate) {
      mediaDetails = DetailsLink("report_media.html");
    }
    progress.StageDone(ReportStage::MediaReport);

    // This is built before the summary template is loaded, so the index scan runs even when that
    // template is missing.
    const std::string newSiteEntry = NewSiteEntry(run, hooks);
    MakeReport(
        run, "report_template.html", "report", kTrail,
        [&] {
          return std::vector<Placeholder>{
              {"<*thebackground*>", "../imgs/bg_report01.jpg"},
              {"<*report_title*>", "../imgs/report_title01.png"},
              {"<*reportdetails_title*>", "../imgs/title_project_details.png"},
              {"<*expdetails_title*>", "../imgs/title_exp_summary.png"},
              {"<!--lblProjectName-->", HtmlEscape(run.projectName)},
              {"<!--lblDomainName-->", HtmlEscape(run.domain)},
              {"<!--lblLocalSite-->", HtmlEscape(run.siteDir)},
              {"<!--lblNewSite-->", newSiteEntry + IncompleteNote(counts, hooks.Incomplete)},
              {"<!--lblFilesProcessedCnt-->", std::to_string(counts.FilesCnt)},
              {"<!--lblPagesAddedCnt-->", std::to_string(counts.PagesAdded)},
              {"<!--lblKeywordsAddedCntHalf-->", HalfCount(counts.KeywordsAdded)},
              {"<!--lblKeywordsAddedCnt-->", std::to_string(counts.KeywordsAdded)},
              {"<!--lblMediaFilesCnt-->", std::to_string(counts.MediaFilesFound)},
              {"<!--lblLinksInternalCnt-->", std::to_string(counts.LinksInternalCnt)},
              {"<!--lblLinksExternalCnt-->", std::to_string(counts.LinksExternalCnt)},
              {"<!--lblLinksBrokenCnt-->", std::to_string(counts.LinksBrokenCnt)},
              {"<!--lblLinksMediaCnt-->", std::to_string(counts.LinksMedia)},
              {"<!--LinksBrokenDetails-->", brokenDetails},
              {"<!--LinksExternalDetails-->", externalDetails},
              {"<!--MediaDetails-->", mediaDetails},
          };
        },
        problems);
    progress.StageDone(ReportStage::StatGen);

    // The walk wrote every page and copy with its links made relative.
    progress.StageDone(ReportStage::RouteNav);
  } catch (const std::exception& e) {
    problems.push_back(std::string("The report could not be finished: ") + e.what());
    progress.Failed(Joined(problems));
    return false;
  }

  // Problems that came without an exception (an unreadable template, an unwritten report) still
  // make the step fail.
  if (!problems.empty()) {
    progress.Failed(Joined(problems));
    return false;
  }
  progress.Finished();
  return true;
}

ReportStepHooks RunReportStepHooks(const RunSettings& run, bool incomplete) {
  ReportStepHooks hooks;
  // The run is captured by copy, so the hook stays usable after the caller's RunSettings is gone.
  // The ReadLinksOf object is kept alive for the whole scan.
  hooks.ScanForAnIndexFile = [run](const std::string& folder) {
    const ReadLinksOf links(run);
    return ScanForAnIndexFile(folder);
  };
  hooks.Incomplete = incomplete;
  return hooks;
}

}  // namespace tovalin
