/*
 * Keeps at most one help window, held in a guarded pointer. ShowWindow creates the window on
 * demand and brings it forward, and OpenPage then navigates it to an address built from the
 * ProductSite setting. The window deletes itself when closed, and closeEvent clears the pointer
 * first, so the next request builds a fresh window.
 */
#include "gui/browser/frmHelp.h"

#include <QCloseEvent>
#include <QPointer>

#include "core/base/app_vars.h"
#include "core/project/settings.h"

namespace tovalin {

namespace {
// QPointer turns null by itself once the window is deleted, so Current returns nullptr after the
// window is closed.
QPointer<frmHelp> g_open;
}  // namespace

QString ProductSiteAddress() {
  const std::string setting = GetVariable("ProductSite", 0);
  if (!setting.empty()) return QString::fromStdString(setting);
  return QUrl::fromLocalFile(QString::fromStdString(AppVars.AppPath + "help")).toString();
}

QString ProductPageAddress(const QString& path) {
  QString site = ProductSiteAddress();
  while (site.endsWith('/')) site.chop(1);
  // A site on the local disk has no server to pick a folder's index page.
  const bool local = site.startsWith(QLatin1String("file:"), Qt::CaseInsensitive) || site.startsWith('/');
  return site + path + (local ? QStringLiteral("/index.html") : QString());
}

frmHelp::frmHelp(QWidget* parent) : BrowserWindow(false, parent) {
  setObjectName("frmHelp");
  setAttribute(Qt::WA_DeleteOnClose);
  LoadStep();
}

frmHelp::~frmHelp() = default;

frmHelp* frmHelp::Current() { return g_open.data(); }

frmHelp* frmHelp::ShowWindow() {
  if (!g_open) g_open = new frmHelp();
  g_open->show();
  g_open->raise();
  g_open->activateWindow();
  return g_open.data();
}

frmHelp* frmHelp::OpenPage(const QString& path) {
  frmHelp* window = ShowWindow();
  window->FinalReportBrowser->Navigate(ProductPageAddress(path));
  return window;
}

void frmHelp::Close_Report_Click() { close(); }

void frmHelp::closeEvent(QCloseEvent* event) {
  if (g_open == this) g_open = nullptr;
  BrowserWindow::closeEvent(event);
}

}  // namespace tovalin
