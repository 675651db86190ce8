// Shared fixture of the window tests: an <App> folder of its own, the shared
// state reset, message boxes recorded instead of shown, log lines captured,
// and every window closed and deleted afterwards.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <deque>
#include <string>
#include <vector>

#include "common/test_dirs.h"
#include "store/user_interface.h"

namespace tovalin::test {

class RecordingUserInterface : public UserInterface {
 public:
  struct Message {
    std::string title;
    std::string text;
  };

  void ShowMessage(const std::string& title, const std::string& text) override {
    messages.push_back({title, text});
  }
  bool AskYesNo(const std::string& title, const std::string& text) override {
    questions.push_back({title, text});
    if (answers.empty()) return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void Beep() override { ++beeps; }
  void EndProgram() override { ++endings; }

  std::vector<Message> messages;
  std::vector<Message> questions;
  std::deque<bool> answers;  // for AskYesNo, in turn; No when none is left
  int beeps = 0;
  int endings = 0;
};

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string App() const { return app_.Path(); }
  // The start values with this test's <App>, as the splash gives them.
  void StartUp();
  // Writes small pictures under <App>/imgs/, one colour each.
  void WritePictures(const QStringList& names);
  void RemovePictures();
  void WriteGlobalSetting(const std::string& name, const std::string& value);

  // Lines logged by the picture loader since the test began.
  QStringList PictureLog() const;

  // Visible top-level windows with this object name.
  static QList<QWidget*> Windows(const QString& objectName);
  static QWidget* OnlyWindow(const QString& objectName);
  // Runs posted events, deferred deletions included.
  static void Settle();
  static void Click(QWidget* widget);

  RecordingUserInterface ui_;

 private:
  TestAppDir app_;
};

}  // namespace tovalin::test
