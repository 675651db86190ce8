/*
 * Test folders and file helpers: TestDir makes a unique folder under the system temp directory
 * with mkdtemp and removes it with its contents on destruction, and TestAppDir also copies the
 * data folder into it. WriteFile and ReadFile move raw bytes; PathExists and RemoveAll swallow
 * filesystem errors.
 */
#include "common/test_dirs.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace tovalin::test {

TestDir::TestDir(std::string_view label) {
  std::string pattern = (fs::temp_directory_path() / (std::string(label) + "-XXXXXX")).string();
  // mkdtemp rewrites the XXXXXX in place, so it needs a writable, NUL-terminated buffer.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
  // Canonical, so that paths built by the program compare equal to ours.
  path_ = fs::canonical(buffer.data()).string() + "/";
}

TestDir::~TestDir() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

TestAppDir::TestAppDir() : TestDir("tovalin-app") {
  const fs::path data(TOVALIN_DATA_DIR);
  // Without a data folder the copy is skipped and <App> starts empty.
  if (fs::is_directory(data)) fs::copy(data, Path(), fs::copy_options::recursive);
}

void WriteFile(const std::string& path, std::string_view bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool PathExists(const std::string& path) {
  std::error_code ignored;
  // symlink_status makes a dangling link count as existing.
  return fs::exists(fs::symlink_status(path, ignored));
}

void RemoveAll(const std::string& path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

}  // namespace tovalin::test
