// Folders for tests: a fresh temporary folder, and an <App> folder holding a
// copy of the program's data files. Both are removed when the test ends.
#pragma once

#include <string>
#include <string_view>

namespace tovalin::test {

class TestDir {
 public:
  explicit TestDir(std::string_view label = "tovalin-test");
  ~TestDir();
  TestDir(const TestDir&) = delete;
  TestDir& operator=(const TestDir&) = delete;

  // Absolute, ending in '/'.
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// <App>: a copy of the source data/ folder (whatever it holds so far).
class TestAppDir : public TestDir {
 public:
  TestAppDir();
};

// Writes bytes as the whole file, making its folders.
void WriteFile(const std::string& path, std::string_view bytes);
// The whole file; "" when it is missing.
std::string ReadFile(const std::string& path);
bool PathExists(const std::string& path);
void RemoveAll(const std::string& path);

}  // namespace tovalin::test
