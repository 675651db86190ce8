// The web engine behind the browser windows: what it needs before it starts,
// and what the user is told when it fails.
#pragma once

#include <QString>

class QWebEnginePage;

namespace tovalin {

// Before the application object exists. Started as root, the engine refuses
// its sandbox and ends the program when the first browser window opens; so
// as root the sandbox is switched off, as it must be there.
void PrepareBrowserEngine();

// Shows why a browser's engine failed, in a message box.
void ShowBrowserEngineFailure(const QString& cause);

// A page whose engine process ends abnormally says so, with the cause.
void ReportEngineFailures(QWebEnginePage* page);

// A fatal error of Qt or its web engine (one that ends the program) is shown
// in a message box before the program ends, never as a silent exit. After
// the application object exists.
void ShowFatalErrors();

}  // namespace tovalin
