// Test helpers shared by the core and the window tests: a temporary folder
// that removes itself, byte-exact file I/O, and a user interface that records
// what would have been shown. Qt-free, so both test programs can use them.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/user_interface.h"

namespace tovalin::test {

class TempDir {
 public:
  explicit TempDir(std::string_view label = "tovalin-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // Absolute, symlink-free, ending in '/'.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Writes bytes as the whole file, making its folders.
void WriteFile(const std::string& path, std::string_view bytes);
// The file's bytes; "<missing>" when it cannot be read.
std::string ReadFile(const std::string& path);
// The decoded records of a link record file, in order.
std::vector<std::string> ReadRecords(const std::string& path);
void MakeFolders(const std::string& path);
// Whether anything stands at path; a link counts, whatever it points at.
bool PathExists(const std::string& path);
void RemoveAll(const std::string& path);
// Every regular file below root, as "relative/path" -> bytes, sorted.
std::vector<std::pair<std::string, std::string>> Snapshot(const std::string& root);
// Copies the shipped data files (the source data/ folder) into folder.
void CopyShippedData(const std::string& folder);

// Records what the core asks, from any thread: the members are guarded while
// threads may call; read them once those threads are done.
class RecordingUI : public UserInterface {
 public:
  struct Message {
    std::string title, text;
    MessageIcon icon = MessageIcon::None;
  };
  std::vector<Message> messages;
  std::vector<Message> questions;
  // AskYesNo's answers in turn; once they are used up, `answer`.
  std::deque<bool> answers;
  bool answer = false;
  int beeps = 0;
  int ends = 0;
  // Runs as each question waits for its answer (as a window's events do
  // while a message box waits); set from the thread that asks.
  std::function<void()> whileAsking;

  void ShowMessage(const std::string& title, const std::string& text, MessageIcon icon = MessageIcon::None) override {
    std::lock_guard<std::mutex> lock(mutex_);
    messages.push_back({title, text, icon});
  }
  bool AskYesNo(const std::string& title, const std::string& text, MessageIcon icon = MessageIcon::Stop) override {
    if (whileAsking) whileAsking();
    std::lock_guard<std::mutex> lock(mutex_);
    questions.push_back({title, text, icon});
    if (answers.empty()) return answer;
    const bool next = answers.front();
    answers.pop_front();
    return next;
  }
  void Beep() override {
    std::lock_guard<std::mutex> lock(mutex_);
    ++beeps;
  }
  void EndProgram() override {
    std::lock_guard<std::mutex> lock(mutex_);
    ++ends;
  }

 private:
  std::mutex mutex_;
};

// The shared state (AppVars, frmLists) back to its values before start-up.
void ResetAppVars();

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

// A process id that no process has: a child that has ended and been reaped.
long GonePid();

}  // namespace tovalin::test
