// Folder and file services: the only way the program reaches the disk.
//
// Paths are native absolute paths with '/'. Names are found without regard to
// ASCII case (an exact match first; among names that differ only in case, the
// smallest in byte order). Hidden names (leading '.') and anything that is not
// a regular file or folder are left out of listings and are not found as files.
// Symbolic links are never followed; while a run holds a ConfineRun, none in
// any component below the site folder, the new site or the store.
#pragma once

#include <cerrno>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovalin {

// The path with a trailing '/'; "" gives "/".
std::string AddSlash(std::string_view path);

// The existing entry named by path, with the letter case it has on disk;
// nullopt when it is missing or the path passes through a symbolic link.
std::optional<std::string> ResolveCase(std::string_view path);

// A regular, non-hidden file at exactly this path (letter case aside).
bool FileExists(std::string_view path);
// FileExists and ResolveCase in one lookup: the file's path with the letter
// case it has on disk; nullopt when FileExists would be false. With hidden, a
// hidden file is found too (the run publishes them, so links reach them).
std::optional<std::string> ResolveFile(std::string_view path, bool hidden = false);
// A folder (a trailing '/' is allowed).
bool ifDirExists(std::string_view path);
// A folder at exactly this path: letter case as given, and the path itself
// not a symbolic link.
bool ExactFolderExists(std::string_view path);
// What the folder ExactFolderExists finds is on disk: its device and inode;
// nullopt when there is none.
std::optional<std::pair<std::uint64_t, std::uint64_t>> FolderIdOf(std::string_view path);

// What tells one version of a file from another.
struct FileStamp {
  long long size = 0;
  long long mtimeSec = 0;
  long long mtimeNsec = 0;
  unsigned long long inode = 0;
  bool operator==(const FileStamp&) const = default;
};
// The stamp of the entry that ResolveCase finds; nullopt when it finds none.
std::optional<FileStamp> StampOf(std::string_view path);

// Makes one folder; false when it was not made (also when it existed).
bool MakeDirLevel(std::string_view folder);
// Makes the folder part of path level by level: a path ending in '/' is a
// folder, a last segment with a '.' is a file name and is left out, any other
// last segment is a folder. Text from the first '?' (or else '#') is cut off.
// True when the folder exists afterwards.
bool MakeDir(std::string_view path);
// The folder part that MakeDir would make, ending in '/'.
std::string FolderPart(std::string_view path);

// Copies source to destination (replacing it), making the destination's
// folder. 0 when copied; 1 when not: a missing source is not reported, a
// failed copy shows the copy error report.
int CopyFile(std::string_view source, std::string_view destination);
// CopyFile, from a file that ResolveFile has just given, to a name that is not
// taken: as CopyFile, but 2 (nothing written, nothing reported) when a regular
// file has that name already, which spares a lookup before every copy to a new
// name. The source is opened as it is named, without another lookup.
// transform, when given, makes the copy's bytes from the source's (nullopt:
// the source's bytes as they are). Transforms of one key make the same bytes
// of the same source, so a source copied many times is transformed once
// while its bytes are kept.
struct CopyTransform {
  std::function<std::optional<std::string>(std::string_view bytes)> make;
  std::string key;
  explicit operator bool() const { return static_cast<bool>(make); }
  std::optional<std::string> operator()(std::string_view bytes) const { return make(bytes); }
};
int CopyFoundFileToFreeName(std::string_view found, std::string_view destination, const CopyTransform& transform = {});

// A bulk run's copies to free names: between BeginDeferredCopies and
// FinishDeferredCopies, CopyFoundFileToFreeName takes the name at once (and
// says 2 for a name taken, as ever) and a writer thread makes the file while
// the caller goes on. Every file service that reaches a path with a copy
// still pending waits for the copies first. FinishDeferredCopies returns once
// every copy is written. A copy that could not be written is not reported by
// the services: TakeFailedCopies hands those over, to be reported.
void BeginDeferredCopies();
void FinishDeferredCopies();
struct FailedCopy {
  std::string source, destination;
  int error = 0;  // errno: why it failed, or kVanishedSource
};
// A failed copy's error when its source went or changed after it was found.
inline constexpr int kVanishedSource = -1;
std::vector<FailedCopy> TakeFailedCopies();
// A failure on a thread of the file services (memory ran out while a page
// was written, say), or the disk reserve reached, that must stop the run:
// its text, then empty until the next one. The run asks after each file.
std::string TakeWorkerFailure();

// Lookups reuse handles of the folders they looked in lately; a walk calls
// this as it enters a folder, so what another program changed meanwhile is
// seen from then on.
void LookAfresh();
// A number that moves with each LookAfresh.
std::uint64_t LookEpoch();

// A run reads its site folder and writes nothing there: from TrustSiteFolder
// until ForgetSiteFolder, a file or folder that a lookup found beneath folder
// is taken as there again without a look, and a name that a folder's listing
// taken meanwhile lacks as missing. What was found before is dropped first.
// Another program that changes the site meanwhile is not seen: a file it
// removes fails to be read rather than counting as missing, one it adds is
// missing.
void TrustSiteFolder(std::string_view folder);
void ForgetSiteFolder();

// The run's shortcuts: the bytes of linked pages kept in memory with what
// routing made of them, copies made from the first copy of their source,
// lookups that take what they found in the site folder as there again, and
// copy names known free in the new site the run emptied. Each writes what
// the plain way writes; off, every copy and lookup takes the plain way
// (tovalin-run --no-shortcuts, and the tests that hold the two side by
// side). On until said otherwise; set between runs.
void SetRunShortcuts(bool on);

// While alive, every path below these folders is resolved beneath a handle on
// its folder, with no symbolic link in any component (also one that appears
// while the run goes on). Folders that are not there are left out.
class ConfineRun {
 public:
  // Below the roots also named in followLinksIn, reads follow a symbolic link
  // whose every step stays beneath that root, as a web server does in its
  // site folder; every other link is refused there too.
  explicit ConfineRun(const std::vector<std::string>& roots, const std::vector<std::string>& followLinksIn = {});
  ~ConfineRun();
  // The roots that were not there (missing, or a symbolic link).
  const std::vector<std::string>& Missing() const;
  ConfineRun(const ConfineRun&) = delete;
  ConfineRun& operator=(const ConfineRun&) = delete;

 private:
  struct Impl;
  Impl* impl_;
};

// The ticket of the copy that CopyFoundFileToFreeName queued last on this
// thread (0 when it made its copy at once or made none).
std::uint64_t LastQueuedCopy();

// Writes a whole file (as WriteWholeFile) once every copy queued before is
// written. build gets the tickets (of those the caller names) whose copies
// could not be written and gives the bytes; done hears whether the file was
// written. Without queued copies both run now, on this thread; otherwise on
// the writer's, in order. holds: about how many bytes build keeps meanwhile.
using FailedTickets = std::vector<std::uint64_t>;
void WriteWholeFileAfterCopies(std::string path, std::vector<std::uint64_t> tickets, std::size_t holds,
                               std::function<std::string(const FailedTickets&)> build,
                               std::function<void(bool written)> done);

// Runs step once every copy queued before is written (on the writer's
// thread, in order; now when nothing is queued), with the tickets (of those
// named) whose copies failed.
void AfterQueuedCopies(std::vector<std::uint64_t> tickets, std::function<void(const FailedTickets&)> step);

// While alive, writes below folder (the new site) stop short of a reserve
// kept free on its disk, DiskReserveFor its size, so a run never fills the
// disk other programs need: the first write refused stops the run
// (TakeWorkerFailure says why), and it and every later write below folder
// fail with kReserveReached.
class KeepDiskReserve {
 public:
  explicit KeepDiskReserve(const std::string& folder);
  ~KeepDiskReserve();
  KeepDiskReserve(const KeepDiskReserve&) = delete;
  KeepDiskReserve& operator=(const KeepDiskReserve&) = delete;
};
inline constexpr std::uint64_t kMaxDiskReserve = std::uint64_t{1} << 30;
// The smaller of 1 GiB and 5 % of size.
std::uint64_t DiskReserveFor(std::uint64_t size);

// Appends text and CR LF to AddSlash(folder) + fileName; 0 done, 1 failed.
int AppendText(std::string_view fileName, std::string_view folder, std::string_view text);

// The whole file as bytes; nullopt when it is missing or unreadable.
std::optional<std::string> LoadFile(std::string_view path);
// 0 when the file at exactly path opens to be read; otherwise why not (its
// errno: ENOENT when it is gone).
int WhyUnreadable(std::string_view path);

// Writes bytes as the whole new content of path through a temporary file that
// is renamed into place, so a failed write leaves the old file (a new file is
// written in place, and removed when the write fails). The folder must exist.
// True on success.
bool WriteWholeFile(std::string_view path, std::string_view bytes);

// The size of the regular file at exactly path (a link there is not
// followed): 0 when nothing is there, nullopt when something else is.
std::optional<long long> FileSizeAt(std::string_view path);
// Cuts the regular file at exactly path back to size bytes; true when done,
// also when nothing is there and size is 0.
bool CutFileBack(std::string_view path, long long size);

// A file read a piece at a time, for files that need not be held whole.
class FileSource {
 public:
  FileSource() = default;
  ~FileSource();
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  // Opens path, found as LoadFile finds it; false when it is missing or
  // cannot be opened.
  bool Open(std::string_view path);
  // Up to size bytes into buf; 0 at the end of the file or on a read error.
  std::size_t Read(char* buf, std::size_t size);

 private:
  int fd_ = -1;
};

// Where WriteFileInPieces puts its bytes: they are buffered and written as
// they come, so a file can be made that is never held whole.
class FileSink {
 public:
  virtual void Put(std::string_view bytes) = 0;

 protected:
  ~FileSink() = default;
};

// WriteWholeFile of what fill puts, written as it comes: the old file is
// replaced only once the new one is whole, and stays when fill returns false
// or a write fails. True on success.
bool WriteFileInPieces(std::string_view path, const std::function<bool(FileSink&)>& fill);

// Removes the file at exactly path (a link there as a link); true when it is
// gone, also when it was not there. errno tells why not.
bool RemoveFile(std::string_view path);
// What emptying a folder did.
struct FolderEmptying {
  std::size_t files = 0, folders = 0;  // removed
  // What stayed, by its path below the folder (a folder ending in '/') and
  // the errno of its removal: the first few, and how many in all. A folder
  // that stayed because something in it stayed is not named again.
  std::vector<std::pair<std::string, int>> stayed;
  std::size_t stayedCount = 0;
  bool stopped = false;  // ended early because stop said so
  bool Empty() const { return stayedCount == 0 && !stopped; }
};
// errno of a folder that EmptyFolder left because it lies on another mount.
inline constexpr int kOtherMount = EXDEV;
// Removes everything inside folder, which stays; a link is removed, never
// followed, and a folder on another mount (a bind mount too) is never
// entered: it stays, with kOtherMount. stop is asked between entries; when
// it says so, the emptying ends at once.
FolderEmptying EmptyFolder(std::string_view folder, const std::function<bool()>& stop = {});
// Empties folder for a run as EmptyFolder does, without waiting for the
// disk: an empty folder is made beside it under a hidden name and the two
// are swapped in one step, the run's confined root moving to the empty one,
// and threads of low priority remove what the old one held (handle by
// handle, no link followed, no other mount entered), together with what an
// earlier process cut short left set aside there. Where the folders cannot
// be swapped (a mount point, a file system without the exchange, no handle
// to spare), nothing has changed and the folder is emptied in place;
// InPlace() says what that did. stop ends the removal too: the rest stays hidden, for the
// next run. The destructor waits for the removal.
class EmptyingAside {
 public:
  EmptyingAside(std::string_view folder, std::function<bool()> stop);
  ~EmptyingAside();
  EmptyingAside(const EmptyingAside&) = delete;
  EmptyingAside& operator=(const EmptyingAside&) = delete;
  const FolderEmptying& InPlace() const { return inPlace_; }
  // Waits for the removal; what it could not remove, named by its path in
  // the hidden folder (a stop's leftovers are not named: the next run goes on).
  FolderEmptying Finish();

 private:
  struct Removal;
  FolderEmptying inPlace_;
  std::unique_ptr<Removal> removal_;
};
// Waits until every removal of an EmptyingAside has ended; false at once
// when none goes on. Room freed on the disk shows after it.
bool WaitForRemovalsAside();
// The hidden name of a folder set aside is ".tovalin-old-", the process that
// set it aside, '-', a serial number, '-' and the folder's own name: the
// process that set name aside for the folder named site; 0 for any other.
long SetAsideOwner(std::string_view name, std::string_view site);
// The mount points strictly below folder (its real path), as the system
// names them; empty when there are none or the system does not say.
std::vector<std::string> MountsBelow(std::string_view folder);
// Removes the empty folder at exactly path; true when it is gone, also when
// it was not there. errno tells why not.
bool RemoveEmptyFolder(std::string_view folder);

// Every entry of folder, hidden ones too, in name order: what a walk that
// copies a whole folder sees. A symbolic link is what it reaches (where
// reads follow links, see ConfineRun), or Unreachable when it dangles, loops
// or leads where reads may not go. Other: a pipe, a device, a socket.
// Unreadable: listed, but what it is could not be found out (error says why:
// a folder that cannot be searched, an entry gone since the listing).
struct FolderEntry {
  enum class Kind { File, Folder, Unreachable, Other, Unreadable };
  std::string name;
  Kind kind;
  bool link = false;
  std::uint64_t dev = 0, ino = 0;  // what it is on disk
  int error = 0;                   // Unreadable: errno
};
// *unreadable tells a folder that could not be listed, also one that is no
// longer there (errno says why).
std::vector<FolderEntry> ListFolderEntries(std::string_view folder, bool* unreadable = nullptr);

// Names (without folder) of the regular, non-hidden files in folder, in name
// order; empty when the folder is missing. *unreadable tells a folder that is
// there but could not be read (permissions, a path too long).
std::vector<std::string> ListFiles(std::string_view folder, bool* unreadable = nullptr);
// Full paths (no trailing '/') of the non-hidden subfolders, in name order.
std::vector<std::string> ListFolders(std::string_view folder, bool* unreadable = nullptr);

// Whether this user can list folder and reach what it holds.
bool CanListFolder(std::string_view folder);

bool IsHiddenName(std::string_view name);

// Lexical clean-up of an absolute path: repeated '/', "." and ".." resolved.
// nullopt when ".." climbs above '/' or the path is not absolute. A trailing
// '/' is kept.
std::optional<std::string> NormalizePath(std::string_view path);
// Whether path, cleaned lexically, is root itself or lies below it.
bool IsInsideRoot(std::string_view root, std::string_view path);

// The absolute, symlink-free form of an existing folder, ending in '/';
// nullopt when it is not a folder.
std::optional<std::string> CanonicalFolder(std::string_view path);

}  // namespace tovalin
