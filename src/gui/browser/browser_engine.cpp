/*
 * Prepares Qt's web engine and reports its failures in message boxes: a render process that ends
 * abnormally names the page it showed, and a fatal Qt message is shown before the program ends.
 * ShowFatalErrors chains onto the message handler that was there before.
 */
#include "gui/browser/browser_engine.h"

#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <QWebEnginePage>

#include "core/base/user_interface.h"

namespace tovalin {
namespace {

// The handler installed before; OnQtMessage passes every message on to it after its own work.
QtMessageHandler g_previous_handler = nullptr;

QString TerminationText(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
  switch (status) {
    case QWebEnginePage::NormalTerminationStatus: break;
    case QWebEnginePage::AbnormalTerminationStatus:
      return QStringLiteral("its page process ended with exit status %1").arg(exitCode);
    case QWebEnginePage::CrashedTerminationStatus:
      return QStringLiteral("its page process crashed (exit status %1)").arg(exitCode);
    case QWebEnginePage::KilledTerminationStatus:
      return QStringLiteral("its page process was killed (signal or exit status %1)").arg(exitCode);
  }
  // Normal termination gives empty text, which ReportEngineFailures takes as nothing to report.
  return {};
}

void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  // Set once and never cleared: at most one box, even if showing it raises another fatal message.
  static bool showing = false;
  if (type == QtFatalMsg && !showing) {
    QCoreApplication* app = QCoreApplication::instance();
    // A box needs a QApplication and its GUI thread; anywhere else the message only goes on.
    if (qobject_cast<QApplication*>(app) && QThread::currentThread() == app->thread()) {
      showing = true;
      QMessageBox::critical(nullptr, QStringLiteral("Tovalin"),
                            QStringLiteral("Tovalin must end because of an error:\n\n%1").arg(text));
    }
  }
  if (g_previous_handler) g_previous_handler(type, context, text);
}

}  // namespace

void PrepareBrowserEngine() {
  // A value the variable already has is left as it is.
  if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

void ShowBrowserEngineFailure(const QString& cause) {
  UI().ShowMessage("Tovalin", "The browser of this window cannot show its page: " + cause.toStdString() +
                                  ".\r\n\r\nNavigation > Refresh tries again.");
}

void ReportEngineFailures(QWebEnginePage* page) {
  QObject::connect(page, &QWebEnginePage::renderProcessTerminated, page,
                   [page](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                     const QString cause = TerminationText(status, exitCode);
                     if (cause.isEmpty()) return;
                     ShowBrowserEngineFailure(cause + QStringLiteral(" while it showed ") +
                                              page->url().toDisplayString(QUrl::PreferLocalFile));
                   });
}

void ShowFatalErrors() {
  QtMessageHandler previous = qInstallMessageHandler(OnQtMessage);
  // A second call would get OnQtMessage back; keeping it out stops the handler calling itself.
  if (previous != OnQtMessage) g_previous_handler = previous;
}

}  // namespace tovalin
