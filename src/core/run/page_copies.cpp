#include "core/run/page_copies.h"

#include <algorithm>
#include <memory>

#include "core/run/run_counters.h"
#include "core/base/error_report.h"
#include "core/disk/file_services.h"

namespace tovalin {

namespace {

bool Lost(const FailedTickets& failed, std::uint64_t ticket) {
  return std::find(failed.begin(), failed.end(), ticket) != failed.end();
}

}  // namespace

void PageCopies::Add(std::size_t start, std::size_t end, std::string text, std::size_t keywords) {
  // Ticket 0: a copy made at once, which is there.
  splices_.push_back({start, end, std::move(text), LastQueuedCopy(), keywords});
  if (splices_.back().ticket) ++queued_;
}

std::vector<std::uint64_t> PageCopies::Tickets() const {
  std::vector<std::uint64_t> tickets;
  for (const Splice& s : splices_)
    if (s.ticket) tickets.push_back(s.ticket);
  return tickets;
}

void PageCopies::Uncount(const std::vector<Splice>& splices, const FailedTickets& failed) {
  for (const Splice& s : splices) {
    if (!s.ticket || !Lost(failed, s.ticket)) continue;
    Counters().PagesAdded -= 1;
    Counters().LinksInternalCnt -= 1;
    Counters().KeywordsAdded -= s.keywords;
  }
}

PageCopies::~PageCopies() {
  // The page was not written (a cancel, a folder that could not be made):
  // its copies count only if they are there.
  if (handed_ || !queued_) return;
  std::vector<std::uint64_t> tickets = Tickets();
  AfterQueuedCopies(std::move(tickets), [splices = std::move(splices_)](const FailedTickets& failed) {
    if (!failed.empty()) Uncount(splices, failed);
  });
}

void PageCopies::WritePage(const std::string& target, std::string page, const std::string& raw, Finish finish) {
  handed_ = true;
  const std::size_t holds = page.size() + (queued_ ? raw.size() : 0);
  // The raw page is kept only while a copy it links to may still fail.
  auto kept = std::make_shared<const std::string>(queued_ ? raw : std::string());
  auto build = [page = std::move(page), kept, splices = queued_ ? splices_ : std::vector<Splice>{},
                finish = std::move(finish)](const FailedTickets& failed) -> std::string {
    if (failed.empty()) return page;
    Uncount(splices, failed);
    // Every tag as the page had it, those of the failed copies as found.
    std::string rebuilt;
    std::size_t cursor = 0;
    for (const Splice& s : splices) {
      rebuilt.append(*kept, cursor, s.start - cursor);
      if (s.ticket && Lost(failed, s.ticket))
        rebuilt.append(*kept, s.start, s.end - s.start);
      else
        rebuilt.append(s.text);
      cursor = s.end;
    }
    rebuilt.append(*kept, cursor, std::string::npos);
    finish(rebuilt);
    return rebuilt;
  };
  WriteWholeFileAfterCopies(target, Tickets(), holds, std::move(build), [target](bool written) {
    if (written) return;
    ++Counters().WriteErrors;
    ReportError({"Unable to write file:", target, "", "do_the_file.frmProcess"});
  });
}

}  // namespace tovalin
