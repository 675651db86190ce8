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
#include <string>

#include "support/temp_dir.h"
#include "support/test_project.h"

namespace tovalin::test {

class UiTest : public ::testing::Test {
 protected:
  UiTest();
  void SetUp() override;
  void TearDown() override;

  std::string App() const { return app_.path(); }
  // The start values with this test's <App>, as the splash gives them.
  void StartUp();
  // Writes small pictures under <App>/imgs/, one colour each.
  void WritePictures(const QStringList& names);
  void RemovePictures();
  void WriteGlobalSetting(const std::string& name, const std::string& value);
  // Makes a project's two folders and its name and domain files.
  void MakeProject(const std::string& number, const std::string& name, const std::string& domain);
  // The project's two folders and the parts that are set, in this test's
  // <App>.
  void MakeProject(const TestProject& project);

  // A new page of that kind, shown.
  template <class Page>
  Page* Open() {
    auto* page = new Page;
    page->show();
    return page;
  }
  // The one visible window of that name, as a Page; nullptr when there is
  // none (or several).
  template <class Page>
  static Page* Shown(const char* objectName) {
    Settle();
    return qobject_cast<Page*>(OnlyWindow(objectName));
  }

  // Lines logged by the picture loader since the test began.
  QStringList PictureLog() const;

  // Visible top-level windows with this object name.
  static QList<QWidget*> Windows(const QString& objectName);
  static QWidget* OnlyWindow(const QString& objectName);
  // Runs posted events, deferred deletions included.
  static void Settle();
  static void Click(QWidget* widget);

  RecordingUI ui_;

 private:
  // A copy of the shipped data files.
  TempDir app_{"tovalin-app"};
};

}  // namespace tovalin::test
