// Test helpers: a temporary folder that removes itself, byte-exact file I/O,
// and a user interface that records what would have been shown.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "store/user_interface.h"

namespace tovalin::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // Absolute, symlink-free, ending in '/'.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Writes bytes to path, making its folders.
void WriteFile(const std::string& path, const std::string& bytes);
// The file's bytes; "<missing>" when it cannot be read.
std::string ReadFile(const std::string& path);
void MakeFolders(const std::string& path);
// Every regular file below root, as "relative/path" -> bytes, sorted.
std::vector<std::pair<std::string, std::string>> Snapshot(const std::string& root);

class RecordingUI : public UserInterface {
 public:
  struct Message {
    std::string title, text;
  };
  std::vector<Message> messages;
  std::vector<Message> questions;
  bool answer = false;
  int beeps = 0;
  int ends = 0;

  void ShowMessage(const std::string& title, const std::string& text) override { messages.push_back({title, text}); }
  bool AskYesNo(const std::string& title, const std::string& text) override {
    questions.push_back({title, text});
    return answer;
  }
  void Beep() override { ++beeps; }
  void EndProgram() override { ++ends; }
};

// Installs a RecordingUI and a fresh shared state with <App> in a temporary
// folder; undoes both at the end.
class AppFixture {
 public:
  AppFixture();
  ~AppFixture();
  TempDir app;
  RecordingUI ui;
  // Copies the shipped data files into <App>.
  void CopyShippedData();
};

}  // namespace tovalin::testing
