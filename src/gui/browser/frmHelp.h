// The help window: the product web site's help and contact pages in the
// embedded browser. One window at a time; closing it only closes it.
#pragma once

#include <QString>

#include "gui/browser/frmBrowser.h"

namespace tovalin {

// The address of the product web site: the "ProductSite" entry of the global
// settings, or else our own small site shipped in <App>/help.
QString ProductSiteAddress();
// The address of one page of that site, path being "/help" or "/contact".
QString ProductPageAddress(const QString& path);

class frmHelp : public BrowserWindow {
  Q_OBJECT

 public:
  // The load step: caption and full-screen size; it opens no page itself.
  explicit frmHelp(QWidget* parent = nullptr);
  ~frmHelp() override;

  // The open help window, or nullptr.
  static frmHelp* Current();
  // Shows the help window: the open one is only brought forward.
  static frmHelp* ShowWindow();
  // Shows the help window on a page of the product web site.
  static frmHelp* OpenPage(const QString& path);

  // "Close Browser": closes the window; nothing is asked.
  void Close_Report_Click() override;

 protected:
  // Form_Unload: nothing is asked; a later request opens a fresh window.
  void closeEvent(QCloseEvent* event) override;
};

}  // namespace tovalin
