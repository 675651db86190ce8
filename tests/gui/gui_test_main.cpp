#include <gtest/gtest.h>

#include <QApplication>

#include "gui/browser/browser_engine.h"
#include "gui/frame/caption_fit.h"

int main(int argc, char** argv) {
  // Windows are driven offscreen unless a display is asked for explicitly.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The browser windows' engine is prepared as the program prepares it.
  tovalin::PrepareBrowserEngine();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  tovalin::UsePageFontFamily();
  // The tests close pages themselves; an empty screen must not end the loop.
  QApplication::setQuitOnLastWindowClosed(false);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
