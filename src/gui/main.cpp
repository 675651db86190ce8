#include <QApplication>
#include <QCoreApplication>
#include <cstdlib>

#include "core/base/user_interface.h"
#include "core/run/run_sequence.h"
#include "core/run/stop_signals.h"
#include "gui/browser/browser_engine.h"
#include "gui/frame/caption_fit.h"
#include "gui/frame/qt_user_interface.h"
#include "gui/pages/frmSplash.h"
#include "gui/wizard_windows.h"

int main(int argc, char* argv[]) {
  // A stop signal ends the program as File > Exit does: a run's walk is
  // cancelled and its queued copies written first.
  tovalin::WatchStopSignals([](int sig) {
    tovalin::FinishRunBeforeExit();
    std::_Exit(128 + sig);
  });
  // The browser windows need these before the application object exists.
  tovalin::PrepareBrowserEngine();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  tovalin::ShowFatalErrors();
  tovalin::UsePageFontFamily();

  tovalin::QtUserInterface ui;
  tovalin::SetUserInterface(&ui);
  tovalin::RegisterWizardWindows();

  // <App> is the executable's own folder.
  auto* splash = new tovalin::frmSplash(QCoreApplication::applicationDirPath().toStdString() + "/");
  splash->show();
  const int code = app.exec();
  tovalin::SetUserInterface(nullptr);
  return code;
}
