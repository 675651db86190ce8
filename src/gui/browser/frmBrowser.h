// The embedded web browser and the window that the report window and the help
// window share: toolbar, address box, browser, status line and Navigation menu.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QString>
#include <QToolBar>
#include <QUrl>
#include <QWidget>
#include <map>

#include "gui/frame/twips.h"

class QAction;
class QWebEngineView;

namespace tovalin {

// A thin adapter around Qt WebEngine: the operations and the three events the
// windows use, nothing else.
class WebBrowser : public QWidget {
  Q_OBJECT

 public:
  explicit WebBrowser(QWidget* parent = nullptr);

  // Opens an address: a URL, or an absolute path to a local file.
  void Navigate(const QString& address);
  void GoBack();
  void GoForward();
  void Refresh();
  void Stop();

  QUrl Url() const;
  QString Title() const;
  QWebEngineView* View() const { return view_; }

  // How an address shows in the address box.
  static QString AddressText(const QUrl& url);

 signals:
  // Every main-frame navigation, before it starts; it is never cancelled.
  void BeforeNavigate2(const QString& address);
  void StatusTextChange(const QString& text);
  void TitleChange(const QString& title);
  // A page finished loading (ok false: it could not be opened).
  void DocumentComplete(bool ok);

 private:
  QWebEngineView* view_ = nullptr;
};

// Both browser windows: built by the load step in the constructor.
class BrowserWindow : public QMainWindow {
  Q_OBJECT

 public:
  // Control geometry in twips, as laid out.
  struct Box {
    int left = 0, top = 0, width = 0, height = 0;
  };

  QToolBar* Toolbar1 = nullptr;
  QLabel* lblAddress = nullptr;
  QLineEdit* txtAddress = nullptr;
  WebBrowser* FinalReportBrowser = nullptr;
  QLabel* lblStatusBar = nullptr;

  QAction* Close_Report = nullptr;  // "Close Report" / "Close Browser"
  QMenu* SiteNav = nullptr;
  QAction* ReturnIndex = nullptr;  // report window only
  QAction* mnu_Back = nullptr;
  QAction* menu_forward = nullptr;
  QAction* Menu_Refresh = nullptr;
  QAction* menu_Stop = nullptr;
  QAction* V_Report = nullptr;  // report window only

  // The toolbar's buttons, found by their keys "Back" and "Forward".
  QAction* ToolbarButton(const QString& key) const;

  // The layout for an outer size of w by h twips (Form_Resize); reserved:
  // the pixels of the window's height that are not the browser or the status
  // line (its frame, menu bar, toolbar and address line).
  void ApplyLayout(int w, int h, int reserved = 117);
  Box Geometry(const QWidget* control) const;

  void Toolbar1_ButtonClick(const QString& key);
  void mnu_Back_Click();
  void menu_forward_Click();
  void Menu_Refresh_Click();
  void menu_Stop_Click();
  virtual void Close_Report_Click() = 0;

 protected:
  // isReport: the report window's menu bar, else the help window's.
  BrowserWindow(bool isReport, QWidget* parent);

  // The shared part of the load step: the caption becomes AppTitle and the
  // window covers the screen's free area, maximized, so that a window
  // manager keeps its frame on the screen.
  void LoadStep();

  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildControls();
  void BuildMenus(bool isReport);
  void Place(QWidget* control, const Box& box);
  void LayoutFromWindow();
  // Up to triesLeft times 20 ms for the window to be on the screen.
  void MaximizeWhenOnScreen(int triesLeft);

  QWidget* surface_ = nullptr;
  bool maximize_asked_ = false;
  // Twips geometry of the laid-out controls: the layout works on the design's
  // numbers, not on rounded pixels.
  std::map<const QWidget*, Box> boxes_;
};

}  // namespace tovalin
