// The plainest disk steps the file services and their copy writer share:
// what stands at a path, a folder's entries, opens, and a whole write.
//
// Confinement: while a Confinement is alive, every path at or below one of
// its roots is resolved beneath an open handle on that root, and a symbolic
// link in any component (also one that took a folder's place a moment ago)
// ends the resolution. Paths outside every root are reached as they are, with
// only their last component kept from being a link.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/disk/file_services.h"

namespace tovalin::disk {

class Confinement {
 public:
  // Roots that are not real folders (missing, or a link) are left out and
  // named by Missing(). Below the roots named in followLinksIn too, a read
  // follows a symbolic link whose every step stays beneath that root (a
  // web server's site folder); writes there still refuse every link.
  explicit Confinement(const std::vector<std::string>& roots, const std::vector<std::string>& followLinksIn = {});
  ~Confinement();
  Confinement(const Confinement&) = delete;
  Confinement& operator=(const Confinement&) = delete;
  const std::vector<std::string>& Missing() const { return missing_; }

 private:
  std::vector<int> ids_;
  std::vector<std::string> missing_;
};

// Moves every root named path (a folder made afresh in its place, say) to
// the folder open as fd. What can fail, a copy of fd for each such root, is
// done first, so that once Ready() the move itself (Do) cannot: a caller
// renames the folders between the two. Handles kept below the roots are
// dropped when they move; copies not used are closed.
class RootSwitch {
 public:
  RootSwitch(const std::string& path, int fd);
  ~RootSwitch();
  RootSwitch(const RootSwitch&) = delete;
  RootSwitch& operator=(const RootSwitch&) = delete;
  // False when a copy could not be made (errno says why).
  bool Ready() const { return ready_; }
  // How many roots it moves.
  std::size_t Roots() const { return copies_.size(); }
  void Do() noexcept;

 private:
  std::vector<std::pair<int, int>> copies_;  // a root's id, its new handle
  bool ready_ = false;
};

// The mount the folder open as fd lies on (a bind mount of a folder of the
// same file system is a mount of its own); its device where the kernel does
// not tell mounts apart.
std::optional<std::uint64_t> MountOf(int fd);

// Folders looked in lately are looked in again through kept handles; this
// drops them in every thread (a walk does at each folder it enters).
void ForgetFolderHandles();
// Moves each time they are dropped: a thread that keeps handles of its own
// drops them when it has moved.
std::uint64_t FolderHandlesEpoch();
// How many folder handles a set of the run's lookups may keep: enough for
// every folder of a big site where the process may hold 4,096 open files
// (the limit is raised to that when the system allows it), and a quarter of
// that where a desktop's usual 1,024 is all there is.
std::size_t LookupHandles();

// For tests: resolve component by component, as on a kernel without openat2.
void ForceComponentWalk(bool on);

// open(2) of path, confined as above; O_CLOEXEC is added. -1 and errno.
int Open(const std::string& path, int flags, mode_t mode = 0666);

// Link: a symbolic link, as a listing names it (KindOf never says Link).
enum class Kind { None, File, Folder, Other, Link };

// What stands at path itself (a symbolic link is Other, except below a root
// that follows links, where it is what it reaches; a trailing '/' is
// ignored), with lstat's answer.
Kind KindOf(const std::string& path, struct stat& st);
Kind KindOf(const std::string& path);

bool MakeFolder(const std::string& path);
// Removes a file or a link; with folder, an empty folder instead.
bool Unlink(const std::string& path, bool folder = false);
// Removes everything inside folder, the folder itself staying, through
// handles of each folder in turn: a link is removed as a link and never
// followed, a folder swapped for a link meanwhile is not entered, and
// neither is a folder on another mount than folder's. What was removed and
// what stayed go to out (see EmptyFolder).
void RemoveContents(const std::string& folder, const std::function<bool()>& stop, FolderEmptying& out);
// The same for the folder open as dir (which it closes), named folder in out.
void RemoveContentsAt(int dir, const std::string& folder, const std::function<bool()>& stop, FolderEmptying& out);
// The mount points strictly below folder (ending in '/') in the text of
// /proc/self/mountinfo.
std::vector<std::string> MountsIn(std::string_view mountinfo, std::string_view folder);
// Renames from to to (replacing a file there).
bool Rename(const std::string& from, const std::string& to);

// A new file at path that appears under its name only once it is whole:
// write bytes through a hidden file, then give it the name. Fails with errno
// EEXIST, leaving the other file alone, when the name is taken.
bool WriteNewFile(const std::string& path, std::string_view bytes);
// The same, with the content written by fill (true when it wrote all).
// copied: the size of what fill copies from another file, which the disk's
// reserve counts before the file is made (WriteAll counts its own bytes);
// what it wrote past that counts before the file gets its name.
bool MakeNewFile(const std::string& path, const std::function<bool(int fd)>& fill,
                 std::optional<std::uint64_t> copied = std::nullopt);

// MakeNewFile in the open folder dir; path names it for the fault seam.
bool MakeNewFileAt(int dir, const char* name, const std::function<bool(int fd)>& fill, std::string_view path,
                   std::optional<std::uint64_t> copied = std::nullopt);

// Whether text is a number of 1 to 18 decimal digits.
bool IsNumberText(std::string_view text);
// The process id that text names (IsNumberText, and within a pid's range);
// 0 when it names none.
long ProcessIdText(std::string_view text);
// No process with this id runs any more.
bool ProcessGone(long pid);

// The process that made name, when it is one of the program's own hidden
// temporaries (".tovalin-" or ".tovalin-copy-", its maker's process id, '-'
// and a serial number); 0 for any other name.
long TemporaryOwner(std::string_view name);
// A temporary of the program whose maker is gone: nothing will finish it.
bool IsLeftOverTemporary(std::string_view name);

struct Entry {
  std::string name;
  Kind kind;
};
// Entries of folder, "." and ".." left out; all kinds, from the listing's own
// type where the file system gives it (None: one that could not be looked
// at). nullopt when the folder cannot be read (errno says why).
std::optional<std::vector<Entry>> ListEntries(const std::string& folder);

// Writes all of bytes to fd, going on after short writes and interruptions.
// path names the file for the fault seam below.
bool WriteAll(int fd, std::string_view bytes, std::string_view path = {});

// For tests: how many bytes a write to path may put on the disk before the
// disk is "full" (ENOSPC); std::string::npos for no limit. Also asked when a
// file or folder is made (0 there fails it). Empty function: no faults.
using WriteFault = std::function<std::size_t(std::string_view path)>;
void SetWriteFault(WriteFault fault);
// For tests: whether reading path (a file opened to be read, a folder
// listed) fails as if its permissions forbade it (EACCES).
using ReadFault = std::function<bool(std::string_view path)>;
void SetReadFault(ReadFault fault);
// For tests: whether looking at what stands at path (no trailing '/') fails
// as if its folder could not be searched (EACCES).
void SetStatFault(ReadFault fault);

// For tests: the errno with which removing path fails (0: it does not).
using RemoveFault = std::function<int(std::string_view path)>;
void SetRemoveFault(RemoveFault fault);
// The errno the fault set for path gives its removal; 0 when none.
int RemoveFails(const std::string& path);

// For tests: the errno with which a step of setting the new site aside
// fails for path (0: it does not). Make: mkdirat of the fresh folder; Open:
// its open; Copy: the copy of its handle for a root (RootSwitch); Exchange:
// renameat2 of the fresh folder with the new site.
enum class AsideStep { Make, Open, Copy, Exchange };
using AsideFault = std::function<int(AsideStep step, std::string_view path)>;
void SetAsideFault(AsideFault fault);
// The errno the fault set gives step at path (errno is set to it too); 0
// when none.
int AsideFails(AsideStep step, std::string_view path);

// npos, or what the seam allows for path.
std::size_t FaultLimit(std::string_view path);

}  // namespace tovalin::disk
