#include "core/report/link_tables.h"

#include <string>

#include "core/base/app_vars.h"
#include "core/base/error_report.h"
#include "core/links/link_records.h"

namespace tovalin {

namespace {

void OpenRecordFile(RecordReader& reader, const std::string& path) {
  if (reader.Open(path)) return;
  DebugReport({"",
               "The file containing the names of the files containing your site's external links "
               "couldn't be found for project #" +
                   AppVars.ProjNum + ".",
               path, "GenerateReport.frmProcess"});
}

}  // namespace

void TabulateLinks(std::string_view kind, const PutBytes& put) {
  const std::string store = StorePath();
  RecordReader pages;
  RecordReader links;
  OpenRecordFile(pages, store + std::string(kind) + "LinksFiles.sav");
  OpenRecordFile(links, store + std::string(kind) + "LinksLinks.sav");

  std::string page;  // the page of the current run of records
  std::string next;  // the page record just read
  std::string link;
  std::string row;
  bool first = true;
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
      page.swap(next);
      first = false;
    }
    if (!links.Next(link)) link.clear();
    row.assign("  <TR>\r\n    <TD>\r\n      &nbsp;&nbsp;&nbsp;&nbsp;&nbsp;");
    AppendHtmlEscaped(row, link);
    row += "\r\n\r\n    </TD>\r\n  </TR>\r\n";
    put(row);
  }
}

}  // namespace tovalin
