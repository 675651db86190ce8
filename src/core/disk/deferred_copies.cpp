/*
 * Routes whole-file writes and follow-up steps through the copy queue: copies between
 * BeginDeferredCopies and FinishDeferredCopies run on the queue's writer, and a step waits on the
 * tickets it names. When the queue is not active, each step runs at once with no failed tickets.
 * Finishing drops every kept byte cache once the queue is done.
 */
#include <malloc.h>

#include <cerrno>
#include <new>

#include "core/disk/copy_queue.h"
#include "core/disk/file_services.h"
#include "core/disk/kept_bytes.h"
#include "core/disk/space_reserve.h"
#include "core/disk/writes_now.h"

namespace tovalin {

using disk::Kept;
using disk::WriteWholeFileNow;

void BeginDeferredCopies() { copy_queue::Begin(); }

void FinishDeferredCopies() {
  copy_queue::Finish();
  Kept().Clear();  // a window may stay open long after the run
  disk::BigMade().Clear();
  disk::Origins().Clear();
  // What the walk freed goes back to the system before the report step.
  ::malloc_trim(0);
}

// A failure from the queue's worker comes first; the reserve's stop reason is given only when the
// worker recorded none.
std::string TakeWorkerFailure() {
  if (std::string failure = copy_queue::TakeWorkerFailure(); !failure.empty()) return failure;
  return disk::TakeReserveStop();
}

std::vector<FailedCopy> TakeFailedCopies() {
  std::vector<FailedCopy> out;
  for (auto& failed : copy_queue::TakeFailed())
    out.push_back({std::move(failed.source), std::move(failed.destination), failed.error});
  return out;
}

void WriteWholeFileAfterCopies(std::string path, std::vector<std::uint64_t> tickets, std::size_t holds,
                               std::function<std::string(const FailedTickets&)> build,
                               std::function<void(bool written)> done) {
  // The build runs with an empty failed set, and done is called before this returns.
  if (!copy_queue::Active()) {
    done(WriteWholeFile(path, build({})));
    return;
  }
  copy_queue::QueueStep(path, std::move(tickets), holds,
                        [path, build = std::move(build), done = std::move(done)](const FailedTickets& failed) {
                          bool written = false;
                          // An out-of-memory build is recorded as a worker failure, and done still
                          // runs with written false and errno ENOMEM.
                          try {
                            written = WriteWholeFileNow(path, build(failed));
                          } catch (const std::bad_alloc&) {
                            copy_queue::NoteWorkerFailure("out of memory while writing " + path);
                            errno = ENOMEM;
                          }
                          done(written);
                        });
}

void AfterQueuedCopies(std::vector<std::uint64_t> tickets, std::function<void(const FailedTickets&)> step) {
  if (!copy_queue::Active()) {
    step({});
    return;
  }
  // An empty path and zero holds: the step waits only on the tickets.
  copy_queue::QueueStep({}, std::move(tickets), 0, std::move(step));
}

}  // namespace tovalin
