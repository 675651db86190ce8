/*
 * Test helpers for temporary folders, files and the program's shared state. TempDir makes a unique
 * folder under the system temp directory and, when destroyed, gives back write permission and
 * removes the whole tree. The file helpers read and write bytes exactly, and Snapshot gives a
 * whole tree in an order that stays the same between runs. AppFixture resets AppVars and frmLists,
 * points AppPath at its own TempDir and installs its RecordingUI, then undoes both. GonePid gives
 * a process id that belongs to no live process.
 */
#include "support/temp_dir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>

#include "core/base/app_vars.h"
#include "core/links/link_records.h"

namespace fs = std::filesystem;

namespace tovalin::test {

TempDir::TempDir(std::string_view label) {
  // mkdtemp replaces the trailing XXXXXX in place, so the template must be a writable buffer that
  // ends in exactly those six characters.
  std::string tmpl = (fs::temp_directory_path() / (std::string(label) + "-XXXXXX")).string();
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  // canonical resolves any symlinked temp root, and the trailing '/' lets callers append relative
  // names directly.
  path_ = fs::canonical(tmpl).string() + "/";
}

TempDir::~TempDir() {
  // Every call here takes an error_code, so the destructor never throws, even when the tree is
  // already gone.
  std::error_code ec;
  // Give back write permission that a test took away, so removal works.
  for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Links are skipped because fs::permissions follows them and would change their targets; only
    // real folders get owner rights back.
    if (it->is_directory(ec) && !it->is_symlink(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  // The iterator never yields the root itself, so its rights are restored separately.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

void MakeFolders(const std::string& path) { fs::create_directories(path); }

void WriteFile(const std::string& path, std::string_view bytes) {
  fs::create_directories(fs::path(path).parent_path());
  // trunc replaces any earlier content, so the file holds exactly these bytes.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // An unreadable file yields the marker rather than an exception, while an empty file yields "".
  if (!in) return "<missing>";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> ReadRecords(const std::string& path) {
  RecordReader reader;
  reader.Open(path);
  std::vector<std::string> records;
  std::string text;
  while (reader.Next(text)) records.push_back(text);
  return records;
}

bool PathExists(const std::string& path) {
  std::error_code ignored;
  // symlink_status does not follow links, so a dangling link still counts as existing.
  return fs::exists(fs::symlink_status(path, ignored));
}

void RemoveAll(const std::string& path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

std::vector<std::pair<std::string, std::string>> Snapshot(const std::string& root) {
  std::vector<std::pair<std::string, std::string>> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    // is_regular_file follows links, so the symlink test is what keeps linked files out.
    if (it->is_regular_file(ec) && !it->is_symlink(ec))
      files.emplace_back(fs::relative(it->path(), root).string(), ReadFile(it->path().string()));
  }
  // Sorting by relative path makes the result independent of directory iteration order.
  std::sort(files.begin(), files.end());
  return files;
}

void ResetAppVars() {
  AppVars = AppVarsData{};
  frmLists = ListsForm{};
}

AppFixture::AppFixture() {
  // Resetting first keeps the AppPath set on the next line from being wiped.
  ResetAppVars();
  AppVars.AppPath = app.path();
  AppVars.AskBeforeExit = true;
  SetUserInterface(&ui);
}

AppFixture::~AppFixture() {
  SetUserInterface(nullptr);
  ResetAppVars();
}

void CopyShippedData(const std::string& folder) {
  // TOVALIN_DATA_DIR comes from the build, and overwrite_existing lets a second copy replace
  // earlier files.
  fs::copy(TOVALIN_DATA_DIR, folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

void AppFixture::CopyShippedData() { test::CopyShippedData(app.path()); }

long GonePid() {
  const pid_t child = ::fork();
  // The child ends at once, and waitpid reaps it, so no zombie still holds the id.
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

}  // namespace tovalin::test
