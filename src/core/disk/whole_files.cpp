#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <functional>

#include "core/disk/copy_queue.h"
#include "core/disk/disk_entries.h"
#include "core/disk/file_services.h"
#include "core/disk/lookup.h"
#include "core/disk/space_reserve.h"
#include "core/disk/writes_now.h"

namespace tovalin {

using disk::Kind;
using disk::Resolve;
using disk::WriteAll;

namespace {

// What fill writes as the file at target, through a hidden file renamed over
// it: the name holds the old file or the new one, never a part of either.
bool ReplaceWhole(const std::string& target, const std::function<bool(int fd)>& fill) {
  static std::atomic<unsigned> serial{0};
  const std::size_t slash = target.find_last_of('/');
  // A short hidden name: the target's own name may already be near the 255-byte limit.
  const std::string temp =
      target.substr(0, slash + 1) + ".tovalin-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
  int fd = disk::Open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
  if (fd < 0) return false;
  bool ok = false;
  try {
    ok = fill(fd);
  } catch (...) {
    ::close(fd);
    disk::Unlink(temp);
    throw;
  }
  ok = (::close(fd) == 0) && ok;
  if (ok && ExactFolderExists(target)) ok = false;
  if (ok) ok = disk::Rename(temp, target);
  if (!ok) disk::Unlink(temp);
  return ok;
}

}  // namespace

namespace disk {

bool WriteWholeFileNow(std::string_view path, std::string_view bytes) {
  const std::string target(path);
  std::size_t slash = target.find_last_of('/');
  if (slash == std::string::npos || slash + 1 == target.size()) return false;
  // Nothing there yet, so no old file to keep: the new file gets its name
  // once it is whole (a run writes thousands of new pages).
  if (disk::WriteNewFile(target, bytes)) return true;
  if (errno != EEXIST) return false;
  return ReplaceWhole(target, [&](int fd) { return WriteAll(fd, bytes, target); });
}

}  // namespace disk

namespace {

// Buffers what is put and writes it in pieces of a fixed size; the first
// failed write ends the writing.
class BufferedSink final : public FileSink {
 public:
  BufferedSink(int fd, const std::string& path) : fd_(fd), path_(path) { buffer_.reserve(kPiece); }
  void Put(std::string_view bytes) override {
    if (!ok_) return;
    if (buffer_.size() + bytes.size() > kPiece) {
      Flush();
      if (bytes.size() >= kPiece) {
        Write(bytes);
        return;
      }
    }
    buffer_.append(bytes);
  }
  bool Flush() {
    Write(buffer_);
    buffer_.clear();
    return ok_;
  }

 private:
  static constexpr std::size_t kPiece = 64 * 1024;
  void Write(std::string_view bytes) {
    if (!ok_) return;
    // The test seam's limit is on the whole file, not on one piece.
    const std::size_t limit = disk::FaultLimit(path_);
    if (limit != std::string::npos && bytes.size() > (limit > written_ ? limit - written_ : 0)) {
      WriteAll(fd_, bytes.substr(0, limit > written_ ? limit - written_ : 0));
      errno = ENOSPC;
      ok_ = false;
      return;
    }
    ok_ = disk::RoomFor(path_, bytes.size()) && WriteAll(fd_, bytes);
    written_ += bytes.size();
  }
  int fd_;
  const std::string& path_;
  std::string buffer_;
  std::size_t written_ = 0;
  bool ok_ = true;
};

}  // namespace

bool WriteWholeFile(std::string_view path, std::string_view bytes) {
  copy_queue::WaitIfPendingAt(path);
  return disk::WriteWholeFileNow(path, bytes);
}

bool WriteFileInPieces(std::string_view path, const std::function<bool(FileSink&)>& fill) {
  copy_queue::WaitIfPendingAt(path);
  const std::string target(path);
  const std::size_t slash = target.find_last_of('/');
  if (slash == std::string::npos || slash + 1 == target.size()) return false;
  return ReplaceWhole(target, [&](int fd) {
    BufferedSink sink(fd, target);
    return fill(sink) && sink.Flush();
  });
}

FileSource::~FileSource() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileSource::Open(std::string_view path) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  auto real = Resolve(path);
  if (!real || real->kind != Kind::File) return false;
  // Never waits on a pipe that took the file's place since the lookup.
  fd_ = disk::Open(real->path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  return fd_ >= 0;
}

std::size_t FileSource::Read(char* buf, std::size_t size) {
  if (fd_ < 0) return 0;
  for (;;) {
    const ssize_t n = ::read(fd_, buf, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return 0;
  }
}

int WhyUnreadable(std::string_view path) {
  const int fd = disk::Open(std::string(path), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return errno ? errno : EIO;
  ::close(fd);
  return 0;
}

std::optional<std::string> LoadFile(std::string_view path) {
  auto real = Resolve(path);
  if (!real || real->kind != Kind::File) return std::nullopt;
  // Never waits on a pipe that took the file's place since the lookup.
  int fd = disk::Open(real->path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  std::string data;
  if (real->st.st_size > 0 && real->st.st_size < (1 << 30)) {
    // One read for the whole file, sized as the lookup saw it: a read that
    // comes short ends a regular file.
    const auto size = static_cast<std::size_t>(real->st.st_size);
    data.resize(size + 1);
    ssize_t n;
    do n = ::read(fd, data.data(), size + 1);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    data.resize(static_cast<std::size_t>(n));
    if (static_cast<std::size_t>(n) <= size) {
      ::close(fd);
      return data;
    }
  }
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    data.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return data;
}

int AppendText(std::string_view fileName, std::string_view folder, std::string_view text) {
  const std::string path = AddSlash(folder) + std::string(fileName);
  copy_queue::WaitIfPendingAt(path);
  // Only a regular file is appended to; opening checks that without a lookup
  // of its own (a record file grows by two lines per link).
  int fd = disk::Open(path, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return 1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return 1;
  }
  std::string line(text);
  line += "\r\n";
  if (st.st_nlink > 1) {
    // Another name shares this file (a backup made with hard links): the
    // record is replaced by a file of its own, never written through.
    ::close(fd);
    auto old = LoadFile(path);
    if (!old) return 1;
    return ReplaceWhole(path, [&](int out) { return WriteAll(out, *old + line, path); }) ? 0 : 1;
  }
  bool ok = WriteAll(fd, line, path);
  ok = (::close(fd) == 0) && ok;
  return ok ? 0 : 1;
}

std::optional<long long> FileSizeAt(std::string_view path) {
  struct stat st;
  const Kind kind = disk::KindOf(std::string(path), st);
  if (kind == Kind::None) return 0;
  if (kind != Kind::File) return std::nullopt;
  return static_cast<long long>(st.st_size);
}

bool CutFileBack(std::string_view path, long long size) {
  const int fd = disk::Open(std::string(path), O_WRONLY | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return size == 0 && errno == ENOENT;
  const bool ok = ::ftruncate(fd, static_cast<off_t>(size)) == 0;
  return (::close(fd) == 0) && ok;
}

}  // namespace tovalin
