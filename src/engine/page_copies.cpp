/*
 * Holds the tag rewrites of one page and writes the page once the copies they link to are made.
 * Add records each rewrite with the raw range it replaced and its copy's ticket. WritePage passes
 * those tickets and a build callback to WriteWholeFileAfterCopies; given the failed tickets, the
 * callback returns the text to write.
 */
#include "engine/page_copies.h"

#include <algorithm>
#include <memory>

#include "engine/run_counters.h"
#include "store/error_report.h"
#include "store/file_services.h"

namespace tovalin {

void PageCopies::Add(std::size_t start, std::size_t end, std::string text, std::size_t keywords) {
  // Ticket 0: a copy made at once, which is there.
  splices_.push_back({start, end, std::move(text), LastQueuedCopy(), keywords});
  // queued_ counts rewrites still waiting on a copy; while it is zero, WritePage keeps neither the
  // raw page nor the splices.
  if (splices_.back().ticket) ++queued_;
}

namespace {

void ReportUnwritten(const std::string& target) {
  ++Counters().WriteErrors;
  ReportError({"Unable to write file:", target, "", "do_the_file.frmProcess"});
}

}  // namespace

void PageCopies::WritePage(const std::string& target, std::string page, const std::string& raw, Finish finish) {
  std::vector<std::uint64_t> tickets;
  for (const Splice& s : splices_)
    if (s.ticket) tickets.push_back(s.ticket);
  const std::size_t holds = page.size() + (queued_ ? raw.size() : 0);
  // The raw page is kept only while a copy it links to may still fail.
  auto kept = std::make_shared<const std::string>(queued_ ? raw : std::string());
  auto build = [page = std::move(page), kept, splices = queued_ ? splices_ : std::vector<Splice>{},
                finish = std::move(finish)](
                   const FailedTickets& failed) -> std::string {
    if (failed.empty()) return page;
    // Every queued copy's tag as the page had it, the failed ones' as found.
    std::string rebuilt;
    std::size_t cursor = 0;
    // A failed copy's page, link and keywords were counted when its tag was rewritten, so they are
    // taken back here.
    for (const Splice& s : splices) {
      if (std::find(failed.begin(), failed.end(), s.ticket) == failed.end()) continue;
      Counters().PagesAdded -= 1;
      Counters().LinksInternalCnt -= 1;
      Counters().KeywordsAdded -= s.keywords;
    }
    for (const Splice& s : splices) {
      // Splices are added in page order, so the raw text between them is copied forward from
      // cursor, and a failed one keeps its raw tag.
      rebuilt.append(*kept, cursor, s.start - cursor);
      const bool lost = std::find(failed.begin(), failed.end(), s.ticket) != failed.end();
      if (lost)
        rebuilt.append(*kept, s.start, s.end - s.start);
      else
        rebuilt.append(s.text);
      cursor = s.end;
    }
    rebuilt.append(*kept, cursor, std::string::npos);
    // Rebuilt from raw text, so it needs the same lower-casing, passes and line end the built page
    // got.
    finish(rebuilt);
    return rebuilt;
  };
  WriteWholeFileAfterCopies(target, std::move(tickets), holds, std::move(build), [target](bool written) {
    if (!written) ReportUnwritten(target);
  });
}

}  // namespace tovalin
