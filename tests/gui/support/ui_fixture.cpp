/*
 * Base of the window tests. The constructor copies the shipped data into a private <App>. SetUp
 * resets the shared state, installs the recording UI and sends tovalin.pictures log lines to a
 * locked list. TearDown deletes every parentless window, runs the event queue and then removes the
 * hooks.
 */
#include "gui/support/ui_fixture.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTest>
#include <mutex>

#include "core/base/app_vars.h"
#include "core/project/startup.h"
#include "gui/frame/window_openers.h"

namespace tovalin::test {
namespace {

// Guards g_picture_log, because Qt may call the message handler from any thread that logs.
std::mutex g_log_mutex;
QStringList g_picture_log;
// The handler that SetUp replaced. Other categories are passed on to it, and TearDown puts it
// back.
QtMessageHandler g_previous_handler = nullptr;

void CaptureMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (context.category && QByteArray(context.category) == "tovalin.pictures") {
    std::lock_guard<std::mutex> lock(g_log_mutex);
    g_picture_log << text;
    return;
  }
  if (g_previous_handler) g_previous_handler(type, context, text);
}

}  // namespace

UiTest::UiTest() { CopyShippedData(app_.path()); }

void UiTest::SetUp() {
  ResetAppVars();
  SetUserInterface(&ui_);
  {
    std::lock_guard<std::mutex> lock(g_log_mutex);
    g_picture_log.clear();
  }
  g_previous_handler = qInstallMessageHandler(CaptureMessages);
}

void UiTest::TearDown() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->parentWidget()) continue;  // menus go with their window
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->deleteLater();
  }
  // Runs the posted deletions while the openers, the handler and the user interface are still
  // installed.
  Settle();
  for (SideWindow w : {SideWindow::Filters, SideWindow::About, SideWindow::ErrorReporting})
    SetSideWindowOpener(w, nullptr);
  qInstallMessageHandler(g_previous_handler);
  SetUserInterface(nullptr);
  ResetAppVars();
}

void UiTest::StartUp() { Init_Vars(App()); }

void UiTest::WritePictures(const QStringList& names) {
  QDir().mkpath(QString::fromStdString(App()) + "imgs");
  int hue = 0;
  for (const QString& name : names) {
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(hue, 160, 220));
    // The hue steps 47 degrees and wraps at 360 (0, 47, … 329, then 16), so pictures next to each
    // other differ.
    hue = (hue + 47) % 360;
    // A failed save returns from this helper only, so the remaining names are not written.
    ASSERT_TRUE(image.save(QString::fromStdString(App()) + "imgs/" + name, "JPG")) << name.toStdString();
  }
}

void UiTest::RemovePictures() { RemoveAll(App() + "imgs"); }

void UiTest::WriteGlobalSetting(const std::string& name, const std::string& value) {
  // For example, (UsingCorvane, False) gives the single line |||UsingCorvane|||False\r\n.
  WriteFile(App() + "variables.sav", "|||" + name + "|||" + value + "\r\n");
}

void UiTest::MakeProject(const std::string& number, const std::string& name, const std::string& domain) {
  MakeProject({.number = number, .name = name, .domain = domain});
}

void UiTest::MakeProject(const TestProject& project) {
  // Before start-up the shared state may name no <App> yet.
  const std::string app = AppVars.AppPath;
  // MakeTestProject works under AppVars.AppPath, so the path names this test's <App> only for the
  // call.
  AppVars.AppPath = App();
  std::string failed;
  // EXPECT rather than ASSERT, so a failure is reported with its reason and the path is still
  // restored.
  EXPECT_TRUE(MakeTestProject(project, &failed)) << failed;
  AppVars.AppPath = app;
}

QStringList UiTest::PictureLog() const {
  std::lock_guard<std::mutex> lock(g_log_mutex);
  return g_picture_log;
}

QList<QWidget*> UiTest::Windows(const QString& objectName) {
  QList<QWidget*> found;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible() && window->objectName() == objectName) found << window;
  return found;
}

QWidget* UiTest::OnlyWindow(const QString& objectName) {
  const QList<QWidget*> found = Windows(objectName);
  return found.size() == 1 ? found.front() : nullptr;
}

void UiTest::Settle() {
  QCoreApplication::sendPostedEvents();
  // sendPostedEvents without a type does not deliver DeferredDelete, so the deletions are asked
  // for separately.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

void UiTest::Click(QWidget* widget) {
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

}  // namespace tovalin::test
