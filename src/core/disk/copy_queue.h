// Copies to free names written on a writer thread while the run goes on.
// Used by the file services only: their callers see BeginDeferredCopies and
// FinishDeferredCopies (file_services.h).
//
// A copy's name is taken the moment it is queued: each folder copies go to is
// listed once, and every name queued or written since is added, so a name
// that is taken is known without asking the disk. Any service that reaches a
// folder with copies still pending, or a path in it, waits for the queue
// first, so what the disk shows is as if every copy had been made at once.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tovalin::copy_queue {

// Whether copies are being queued now.
bool Active();

// What a name in folder (ending in '/') is, as far as copies are concerned;
// NoFolder when the folder cannot be listed.
enum class NameState { Free, File, Other, NoFolder };
NameState NameIn(std::string_view folder, std::string_view name);
// A file written at folder + name by other means (while copies are queued).
void NoteWritten(std::string_view path);

// Queues bytes to be written as a new file folder + name (a free name).
// source is for the report should the write fail.
void Queue(std::string_view source, std::string_view folder, std::string_view name,
           std::shared_ptr<const std::string> bytes);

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
};
std::vector<Failed> TakeFailed();

}  // namespace tovalin::copy_queue
