/*
 * Writes the HTML rows of the external- or broken-links table by reading two record files in step:
 * <Kind>LinksFiles.sav holds the page of each record and <Kind>LinksLinks.sav holds its link. Each
 * row is built in one reused string and put at once. A record file that cannot be opened gets only
 * a silent debug report, and the table is still attempted.
 */
#include "core/report/link_tables.h"

#include <string>

#include "core/base/error_report.h"
#include "core/links/link_records.h"

namespace tovalin {

namespace {

void OpenRecordFile(RecordReader& reader, const std::string& path, const std::string& project) {
  if (reader.Open(path)) return;
  DebugReport({"",
               "The file containing the names of the files containing your site's external links "
               "couldn't be found for project #" +
                   project + ".",
               path, "GenerateReport.frmProcess"});
}

}  // namespace

void TabulateLinks(const RunSettings& run, std::string_view kind, const PutBytes& put) {
  RecordReader pages;
  RecordReader links;
  OpenRecordFile(pages, run.store + std::string(kind) + "LinksFiles.sav", run.project);
  OpenRecordFile(links, run.store + std::string(kind) + "LinksLinks.sav", run.project);

  std::string page;  // the page of the current run of records
  std::string next;  // the page record just read
  std::string link;
  std::string row;
  bool first = true;
  // Records of one page must be consecutive to share a page row. Pages "a", "a", "b" give: page
  // row a, two link rows, a spacer, page row b, and one link row.
  while (pages.Next(next)) {
    if (first || next != page) {
      // An empty page record ends the table.
      if (next.empty()) break;
      row.clear();
      if (!first) row += "<TR><TD>&nbsp;</TD></TR>\r\n";
      row += "  <TR>\r\n    <TD>\r\n      ";
      AppendHtmlEscaped(row, next);
      row += "\r\n    </TD>\r\n  </TR>\r\n";
      put(row);
      // The swap keeps the new page name without a copy; next is overwritten by the following
      // read.
      page.swap(next);
      first = false;
    }
    // Each page record takes the next link record, so a link file that runs out gives rows with
    // empty links instead of stopping the table.
    if (!links.Next(link)) link.clear();
    row.assign("  <TR>\r\n    <TD>\r\n      &nbsp;&nbsp;&nbsp;&nbsp;&nbsp;");
    AppendHtmlEscaped(row, link);
    row += "\r\n\r\n    </TD>\r\n  </TR>\r\n";
    put(row);
  }
}

}  // namespace tovalin
