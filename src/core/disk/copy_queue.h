// Copies to free names written on a writer thread while the run goes on.
// Used by the file services only: their callers see BeginDeferredCopies and
// FinishDeferredCopies (file_services.h).
//
// A copy's name is taken the moment it is queued: a name is taken when a copy
// to it is still queued, or else when the disk has it. Only the queue's names
// are held, so memory does not grow with the site. Any service that reaches a
// folder with copies still pending, or a path in it, waits for the queue
// first, so what the disk shows is as if every copy had been made at once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tovalin::copy_queue {

// Whether copies are being queued now.
bool Active();

// What a name in folder (ending in '/') is, as far as copies are concerned;
// NoFolder when the folder cannot be opened. Asked from the thread that
// queues the copies.
enum class NameState { Free, File, Other, NoFolder };
NameState NameIn(std::string_view folder, std::string_view name);

// Which earlier copy a copy may be made from (see disk::CopyOrigins): key
// names the source and the transform (0: none), stamps the
// source as the run saw it (disk::StampsKey). A copy whose bytes are at hand
// anyway is not made from an earlier one (fromEarlier false), but can be one.
struct Origin {
  std::uint64_t key = 0, stamps = 0;
  bool fromEarlier = true;
};

// Queues bytes to be written as a new file folder + name (a free name).
// source is for the report should the write fail. bytes are those of the
// source with origin's stamps.
void Queue(std::string_view source, std::string_view folder, std::string_view name,
           std::shared_ptr<const std::string> bytes, Origin origin = {});
// The same, with bytes the writer reads when the copy's turn comes, unless
// an earlier copy of the same origin serves: fetch gives them, or nullptr
// when the source cannot be read (the copy fails), and sets asSeen when
// they are those of the source with origin's stamps. size: about how many
// bytes fetch will give.
using Fetch = std::function<std::shared_ptr<const std::string>(bool& asSeen)>;
void QueueFetched(std::string_view source, std::string_view folder, std::string_view name, std::size_t size,
                  Fetch fetch, Origin origin = {});

// The ticket of the copy this thread queued last (0 before any).
std::uint64_t LastTicket();

// Queues step, to run on the writer once every copy queued before it is
// written: a file at path that links to copies (a page), whose name is taken
// from now on as a queued copy's is; an empty path takes no name. step gets those of tickets whose copies
// failed. bytes: about how much memory step holds.
void QueueStep(std::string_view path, std::vector<std::uint64_t> tickets, std::size_t bytes,
               std::function<void(const std::vector<std::uint64_t>& failed)> step);

// Waits for every queued copy when path (a file or a folder, with or without
// a trailing '/') lies in a folder with copies pending or is such a folder:
// for lookups and listings, which can find a name in another letter case.
void WaitIfPendingIn(std::string_view path);
// Waits for every queued copy when a copy to exactly path is pending: for
// writes to one exact path.
void WaitIfPendingAt(std::string_view path);

void Begin();
void Finish();

struct Failed {
  std::string source, destination;
  int error = 0;  // errno
};
std::vector<Failed> TakeFailed();

// A failure on a writing thread that must stop the run (its text); the first
// one is kept until taken (empty when there was none).
void NoteWorkerFailure(const std::string& what);
std::string TakeWorkerFailure();

}  // namespace tovalin::copy_queue
