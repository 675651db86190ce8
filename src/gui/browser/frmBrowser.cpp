/*
 * Builds a browser window around a Qt web view: WebBrowser turns its page's signals into the
 * window's address, status text and title, while BrowserWindow lays its controls out in twips.
 * Place keeps each control's box in boxes_, and ApplyLayout stretches those boxes to the window on
 * every resize and show. On its first program-made show the window focuses the page and maximizes
 * once mapped.
 */
#include "gui/browser/frmBrowser.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>
#include <algorithm>

#include "core/base/app_vars.h"
#include "gui/browser/browser_engine.h"

namespace tovalin {

namespace {

// Reports every main-frame navigation before it starts; lets all of them go.
class BrowserPage : public QWebEnginePage {
 public:
  // browser_ is not owned; the page is parented to that browser's view and never outlives it.
  BrowserPage(WebBrowser* browser, QObject* parent) : QWebEnginePage(parent), browser_(browser) {}

 protected:
  // Every navigation is allowed; only a main-frame one is announced, so frames loading inside a
  // page never change the address box.
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
    if (isMainFrame) emit browser_->BeforeNavigate2(WebBrowser::AddressText(url));
    return true;
  }

 private:
  WebBrowser* browser_;
};

}  // namespace

// ---- WebBrowser ---------------------------------------------------------

WebBrowser::WebBrowser(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  view_ = new QWebEngineView(this);
  // The page is parented to the view, which it is deleted with, and is set before the signals
  // below are connected to it.
  auto* page = new BrowserPage(this, view_);
  view_->setPage(page);
  ReportEngineFailures(page);
  layout->addWidget(view_);
  setFocusPolicy(Qt::StrongFocus);
  setFocusProxy(view_);
  connect(page, &QWebEnginePage::linkHovered, this, &WebBrowser::StatusTextChange);
  connect(view_, &QWebEngineView::titleChanged, this, &WebBrowser::TitleChange);
  connect(view_, &QWebEngineView::loadFinished, this, &WebBrowser::DocumentComplete);
}

// Local files show as plain paths rather than file: URLs, the same form Navigate takes back.
QString WebBrowser::AddressText(const QUrl& url) { return url.toDisplayString(QUrl::PreferLocalFile); }

void WebBrowser::Navigate(const QString& address) {
  // An address beginning with '/' is a local path, e.g. "/tmp/report.htm" becomes a file URL;
  // other text is parsed as a URL.
  const QUrl url = address.startsWith('/') ? QUrl::fromLocalFile(address) : QUrl(address);
  view_->setUrl(url);
}

void WebBrowser::GoBack() { view_->back(); }
void WebBrowser::GoForward() { view_->forward(); }
void WebBrowser::Refresh() { view_->reload(); }
void WebBrowser::Stop() { view_->stop(); }
QUrl WebBrowser::Url() const { return view_->url(); }
QString WebBrowser::Title() const { return view_->title(); }

// ---- BrowserWindow ------------------------------------------------------

BrowserWindow::BrowserWindow(bool isReport, QWidget* parent) : QMainWindow(parent) {
  BuildControls();
  BuildMenus(isReport);

  // Connected only after BuildControls creates FinalReportBrowser; a page's title later replaces
  // the one LoadStep sets.
  connect(FinalReportBrowser, &WebBrowser::BeforeNavigate2, this,
          [this](const QString& address) { txtAddress->setText(address); });
  connect(FinalReportBrowser, &WebBrowser::StatusTextChange, this,
          [this](const QString& text) { lblStatusBar->setText(QStringLiteral("  ") + text); });
  connect(FinalReportBrowser, &WebBrowser::TitleChange, this, [this](const QString& title) { setWindowTitle(title); });
}

void BrowserWindow::LoadStep() {
  setWindowTitle(QString::fromStdString(AppVars.AppTitle));
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    // Restored from maximized, the window keeps its frame on the screen too.
    const QRect area = screen->availableGeometry();
    // A sixteenth of the available area is left on each side: a 1920 by 1080 area gives a 1680 by
    // 946 window at 120, 67.
    setGeometry(area.adjusted(area.width() / 16, area.height() / 16, -area.width() / 16, -area.height() / 16));
  }
  LayoutFromWindow();
}

void BrowserWindow::BuildControls() {
  surface_ = new QWidget(this);
  setCentralWidget(surface_);

  Toolbar1 = new QToolBar(surface_);
  Toolbar1->setObjectName("Toolbar1");
  Toolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
  Toolbar1->setMovable(false);
  struct Button {
    const char* key;
    const char* tip;
  };
  // Each button's key is stored as its data, which Toolbar1_ButtonClick and ToolbarButton match
  // on, whatever text it shows.
  for (const Button& b : {Button{"Back", "Go back one page"}, Button{"Forward", "Go forward one page"}}) {
    QAction* action = Toolbar1->addAction(QString::fromLatin1(b.key));
    action->setObjectName(QString::fromLatin1(b.key));
    action->setData(QString::fromLatin1(b.key));
    action->setToolTip(QString::fromLatin1(b.tip));
  }
  connect(Toolbar1, &QToolBar::actionTriggered, this,
          [this](QAction* action) { Toolbar1_ButtonClick(action->data().toString()); });

  lblAddress = new QLabel(QStringLiteral("Address"), surface_);
  lblAddress->setObjectName("lblAddress");
  txtAddress = new QLineEdit(surface_);
  txtAddress->setObjectName("txtAddress");
  FinalReportBrowser = new WebBrowser(surface_);
  FinalReportBrowser->setObjectName("FinalReportBrowser");
  lblStatusBar = new QLabel(surface_);
  lblStatusBar->setObjectName("lblStatusBar");
  lblStatusBar->setFrameShape(QFrame::StyledPanel);
  lblStatusBar->setFrameShadow(QFrame::Sunken);

  Place(Toolbar1, {0, 0, 9000, 630});
  // The caption keeps the program's font: where it needs more room than its
  // box, the box widens and the address box starts that much further right.
  const int wider = std::max(0, (lblAddress->sizeHint().width() + 1) * kTwipsPerPixel - 615);
  Place(lblAddress, {75, 675, 615 + wider, 255});
  Place(txtAddress, {720 + wider, 645, 8000, 285});
  Place(FinalReportBrowser, {120, 945, 8500, 5000});
  Place(lblStatusBar, {0, 5945, 9000, 255});
}

void BrowserWindow::BuildMenus(bool isReport) {
  QMenuBar* bar = menuBar();
  Close_Report = bar->addAction(isReport ? QStringLiteral("&Close Report") : QStringLiteral("&Close Browser"));
  Close_Report->setObjectName("Close_Report");
  connect(Close_Report, &QAction::triggered, this, [this] { Close_Report_Click(); });

  SiteNav = bar->addMenu(QStringLiteral("&Navigation"));
  SiteNav->setObjectName("SiteNav");
  // Return To Report and View Report are added only in a report window.
  if (isReport) {
    ReturnIndex = SiteNav->addAction(QStringLiteral("Return &To Report"));
    ReturnIndex->setObjectName("ReturnIndex");
  }
  mnu_Back = SiteNav->addAction(QStringLiteral("&Back"));
  mnu_Back->setObjectName("mnu_Back");
  menu_forward = SiteNav->addAction(QStringLiteral("&Forward"));
  menu_forward->setObjectName("menu_forward");
  Menu_Refresh = SiteNav->addAction(QStringLiteral("&Refresh"));
  Menu_Refresh->setObjectName("Menu_Refresh");
  menu_Stop = SiteNav->addAction(QStringLiteral("&Stop"));
  menu_Stop->setObjectName("menu_Stop");
  connect(mnu_Back, &QAction::triggered, this, [this] { mnu_Back_Click(); });
  connect(menu_forward, &QAction::triggered, this, [this] { menu_forward_Click(); });
  connect(Menu_Refresh, &QAction::triggered, this, [this] { Menu_Refresh_Click(); });
  connect(menu_Stop, &QAction::triggered, this, [this] { menu_Stop_Click(); });

  if (isReport) {
    V_Report = bar->addAction(QStringLiteral("&View Report"));
    V_Report->setObjectName("V_Report");
  }
}

// Finds a toolbar action by the key in its data; nullptr when no button has that key.
QAction* BrowserWindow::ToolbarButton(const QString& key) const {
  for (QAction* action : Toolbar1->actions())
    if (action->data().toString() == key) return action;
  return nullptr;
}

void BrowserWindow::Toolbar1_ButtonClick(const QString& key) {
  if (key == QLatin1String("Back"))
    FinalReportBrowser->GoBack();
  else if (key == QLatin1String("Forward"))
    FinalReportBrowser->GoForward();
}

void BrowserWindow::mnu_Back_Click() { FinalReportBrowser->GoBack(); }
void BrowserWindow::menu_forward_Click() { FinalReportBrowser->GoForward(); }
void BrowserWindow::Menu_Refresh_Click() { FinalReportBrowser->Refresh(); }
void BrowserWindow::menu_Stop_Click() { FinalReportBrowser->Stop(); }

// The box is remembered in twips so that ApplyLayout can start from the last one placed; only
// pixels go to the widget.
void BrowserWindow::Place(QWidget* control, const Box& box) {
  boxes_[control] = box;
  control->setGeometry(TwipsToPixels(box.left), TwipsToPixels(box.top), TwipsToPixels(box.width),
                       TwipsToPixels(box.height));
}

BrowserWindow::Box BrowserWindow::Geometry(const QWidget* control) const {
  auto it = boxes_.find(control);
  return it == boxes_.end() ? Box{} : it->second;
}

// w and h are the outer size in twips, reserved is pixels. Widths change only above 370 twips,
// heights only above 1500; below, boxes stay.
void BrowserWindow::ApplyLayout(int w, int h, int reserved) {
  Box address = Geometry(txtAddress);
  Box browser = Geometry(FinalReportBrowser);
  Box status = Geometry(lblStatusBar);
  Box toolbar = Geometry(Toolbar1);
  const int labelWidth = Geometry(lblAddress).width;

  // A step that would give a negative size ends the layout; the controls keep
  // what the earlier steps gave them until the next resize.
  auto apply = [this, &address, &browser, &status, &toolbar] {
    Place(txtAddress, address);
    Place(FinalReportBrowser, browser);
    Place(lblStatusBar, status);
    // The toolbar runs across the top, whatever the layout did.
    Place(Toolbar1, toolbar);
  };
  toolbar.width = w;
  if (w > 370) {
    if (w - labelWidth - 370 < 0) return apply();
    // E.g. w 9000 with a 615-twip label gives the address box 8015 and the browser 8630 twips.
    address.width = w - labelWidth - 370;
    browser.width = w - 370;
  }
  if (h > 1500) {
    // E.g. h 6600, a 255-twip status line and 80 reserved pixels at 15 twips each leave 6600 - 255
    // - 1200 = 5145 for the browser.
    const int height = h - status.height - reserved * kTwipsPerPixel;
    if (height < 0) return apply();
    browser.height = height;
  }
  if (w > 370 || h > 1500) status.width = w;
  // The status line sits right below the browser: with the browser at 945, 945 + 5145 = 6090.
  if (h > 1500) status.top = browser.top + browser.height;
  apply();
}

void BrowserWindow::LayoutFromWindow() {
  const QSize outer = frameGeometry().size();
  // The status line ends at the bottom of the window's inside, whatever
  // frame and menu bar the desktop gives it.
  const int above = TwipsToPixels(Geometry(FinalReportBrowser).top);
  // Pixels above the browser inside the window plus the outer height that surface_ does not cover,
  // which is the frame and menu bar.
  const int reserved = above + outer.height() - surface_->height();
  ApplyLayout(outer.width() * kTwipsPerPixel, outer.height() * kTwipsPerPixel, reserved);
}

void BrowserWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  LayoutFromWindow();
}

void BrowserWindow::MaximizeWhenOnScreen(int triesLeft) {
  // Until the native window exists and is exposed, tries again every 20 ms, at most triesLeft
  // times; after the last try it maximizes anyway.
  if (triesLeft > 0 && (!windowHandle() || !windowHandle()->isExposed())) {
    QTimer::singleShot(20, this, [this, triesLeft] { MaximizeWhenOnScreen(triesLeft - 1); });
    return;
  }
  showMaximized();
}

void BrowserWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Maximized once the window is on the screen: a window manager (openbox)
  // lets the state asked for before the window was mapped pass.
  if (!event->spontaneous() && !maximize_asked_) {
    // Only the first program-made show focuses and maximizes; later shows only redo the layout.
    maximize_asked_ = true;
    // The page has the focus, so that keys scroll it and Alt reaches the
    // menus, not the address box.
    FinalReportBrowser->setFocus(Qt::OtherFocusReason);
    MaximizeWhenOnScreen(100);
  }
  LayoutFromWindow();
}

}  // namespace tovalin
