#include "core/report/link_tables.h"

#include <optional>

#include "core/base/app_vars.h"
#include "core/base/error_report.h"
#include "core/disk/file_services.h"
#include "core/links/folder_depth.h"
#include "core/links/link_records.h"
#include "core/report/html_text.h"

namespace tovalin {

namespace {

constexpr std::string_view kEndMark = "[]";
constexpr std::string_view kCrLf = "\r\n";

// Where the record after the one whose end mark is at mark begins.
std::size_t AfterEndMark(std::string_view text, std::size_t mark) {
  std::size_t next = mark + kEndMark.size();
  if (text.substr(next, kCrLf.size()) == kCrLf) next += kCrLf.size();
  return next;
}

// Whether the encoded record text decodes to exactly line, without building
// the decoded text (DecodeRecordText's rules).
bool DecodesTo(std::string_view encoded, std::string_view line) {
  std::size_t j = 0;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    std::string_view piece;
    if (encoded.substr(i, 3) == "%25") {
      piece = "%";
      i += 2;
    } else if (encoded.substr(i, 6) == "%5B%5D") {
      piece = "[]";
      i += 5;
    } else {
      piece = encoded.substr(i, 1);
    }
    if (line.substr(j, piece.size()) != piece) return false;
    j += piece.size();
  }
  return j == line.size();
}

std::string LoadRecordFile(const std::string& path) {
  std::optional<std::string> text;
  if (FileExists(path)) text = LoadFile(path);
  if (!text) {
    DebugReport({"",
                 "The file containing the names of the files containing your site's external links "
                 "couldn't be found for project #" + AppVars.ProjNum + ".",
                 path, "GenerateReport.frmProcess"});
    return {};
  }
  return std::move(*text);
}

}  // namespace

std::string GetLineFromText(std::size_t& pos, std::string_view text, int advance) {
  if (pos > text.size()) return {};
  const std::size_t mark = text.find(kEndMark, pos);
  if (mark == std::string_view::npos) return {};
  std::string line = DecodeRecordText(text.substr(pos, mark - pos));
  if (advance == 1) pos = AfterEndMark(text, mark);
  return line;
}

std::size_t GetRepeatingLines(std::size_t& pos, std::string_view text, std::string_view line) {
  std::size_t count = 0;
  while (pos <= text.size()) {
    const std::size_t mark = text.find(kEndMark, pos);
    if (mark == std::string_view::npos || !DecodesTo(text.substr(pos, mark - pos), line)) break;
    ++count;
    pos = AfterEndMark(text, mark);
  }
  return count;
}

std::string TabulateLinks(std::string_view kind) {
  const std::string store = StorePath();
  frmLists.rtbReportTemp = LoadRecordFile(store + std::string(kind) + "LinksFiles.sav");
  frmLists.rtbReportTemp2 = LoadRecordFile(store + std::string(kind) + "LinksLinks.sav");
  const std::string_view pages = frmLists.rtbReportTemp;
  const std::string_view links = frmLists.rtbReportTemp2;

  std::string rows;
  // Room for every record as a group of its own, so the rows are never
  // moved while they grow; room not written to costs no memory.
  rows.reserve(pages.size() + links.size() + 160 * (StrCount(links, "[]") + 1));
  std::size_t pagePos = 0;
  std::size_t linkPos = 0;
  for (;;) {
    const std::string page = GetLineFromText(pagePos, pages, 0);
    if (page.empty()) break;
    if (pagePos != 0) rows += "<TR><TD>&nbsp;</TD></TR>\r\n";
    rows += "  <TR>\r\n    <TD>\r\n      ";
    AppendHtmlEscaped(rows, page);
    rows += "\r\n    </TD>\r\n  </TR>\r\n";

    const std::size_t count = GetRepeatingLines(pagePos, pages, page);
    if (count == 0) break;  // cannot happen: the page is the record at pagePos
    for (std::size_t n = 0; n < count; ++n) {
      // Links pair with pages by record order alone; a short link file
      // gives empty links.
      const std::string link = GetLineFromText(linkPos, links, 1);
      rows += "  <TR>\r\n    <TD>\r\n      &nbsp;&nbsp;&nbsp;&nbsp;&nbsp;";
      AppendHtmlEscaped(rows, link);
      rows += "\r\n\r\n    </TD>\r\n  </TR>\r\n";
    }
  }
  frmLists.rtbReportTemp = std::string();
  frmLists.rtbReportTemp2 = std::string();
  return rows;
}

}  // namespace tovalin
