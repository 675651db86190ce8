/*
 * Holds the link values one page had rewritten to point at keyworded copies, and ties each one to
 * the copy ticket queued for it. WritePage hands the page, these splices and a build step to the
 * writer, which runs once the copies are done. Values whose copy failed are put back to their
 * original bytes, and Uncount takes back what they added to the counters. Without WritePage, the
 * destructor still waits on the copies and uncounts the failed ones.
 */
#include "core/run/page_copies.h"

#include <algorithm>
#include <cerrno>

#include "core/base/error_report.h"
#include "core/disk/file_services.h"
#include "core/run/run_counters.h"

namespace tovalin {

namespace {

bool Lost(const FailedTickets& failed, std::uint64_t ticket) {
  return std::find(failed.begin(), failed.end(), ticket) != failed.end();
}

}  // namespace

// Splices must come in rising start order, because the rebuild in WritePage walks them once with a
// cursor that only moves forward.
void PageCopies::Add(std::size_t start, std::size_t end, std::string text, std::string original, std::size_t keywords) {
  // Ticket 0: a copy made at once, which is there.
  splices_.push_back({start, end, std::move(text), std::move(original), LastQueuedCopy(), keywords});
  if (splices_.back().ticket) ++queued_;
}

std::vector<std::uint64_t> PageCopies::Tickets() const {
  std::vector<std::uint64_t> tickets;
  for (const Splice& s : splices_)
    if (s.ticket) tickets.push_back(s.ticket);
  return tickets;
}

// Undoes exactly what MakeCopy and Splice added for each failed copy: one page, one internal link
// and its keywords.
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
  // The splices move into the callback because it may run after this object is gone.
  AfterQueuedCopies(std::move(tickets), [splices = std::move(splices_)](const FailedTickets& failed) {
    if (!failed.empty()) Uncount(splices, failed);
  });
}

void PageCopies::WritePage(const std::string& target, std::string page, Finish finish) {
  handed_ = true;
  // Taken before page moves into the lambda.
  const std::size_t holds = page.size();
  std::vector<std::uint64_t> tickets = Tickets();
  // With no queued copies no splice is moved, so the rebuild loop has nothing to put back and the
  // page goes out unchanged.
  auto build = [page = std::move(page), splices = queued_ ? std::move(splices_) : std::vector<Splice>{},
                finish = std::move(finish)](const FailedTickets& failed) mutable -> std::string {
    if (!failed.empty()) {
      Uncount(splices, failed);
      // The values of the failed copies as the page had them.
      std::string rebuilt;
      std::size_t cursor = 0;    // in page
      // For example, a raw [10,20) replaced by 15 bytes of text fills page bytes 10 to 25 and
      // makes shift +5, so the next splice, at raw 40, is found at page byte 45.
      std::ptrdiff_t shift = 0;  // where page's bytes stand against the raw page's
      for (const Splice& s : splices) {
        const std::size_t at = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(s.start) + shift);
        rebuilt.append(page, cursor, at - cursor);
        rebuilt.append(s.ticket && Lost(failed, s.ticket) ? s.original : s.text);
        cursor = at + s.text.size();
        shift += static_cast<std::ptrdiff_t>(s.text.size()) - static_cast<std::ptrdiff_t>(s.end - s.start);
      }
      rebuilt.append(page, cursor, std::string::npos);
      page = std::move(rebuilt);
    }
    // Runs after the rebuild, so the splice offsets still match the page before it is finished.
    finish(page);
    return std::move(page);
  };
  WriteWholeFileAfterCopies(target, std::move(tickets), holds, std::move(build), [target](bool written) {
    if (written) return;
    Counters().CountFailure(true, "files that could not be written", errno);
    ReportError({"Unable to write file:", target, "", "do_the_file.frmProcess"});
  });
}

}  // namespace tovalin
