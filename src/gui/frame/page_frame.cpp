#include "gui/frame/page_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextLayout>
#include <QWindow>
#include <QtMath>
#include <algorithm>
#include <vector>

#include "core/base/app_vars.h"
#include "core/base/error_report.h"
#include "core/base/user_interface.h"
#include "core/project/settings.h"
#include "core/run/run_control.h"
#include "gui/frame/caption_fit.h"
#include "gui/frame/page_controls.h"
#include "gui/frame/show_welcome.h"
#include "gui/frame/window_openers.h"

namespace tovalin {
namespace {

// Positions on the page, in pixels. The help panel's controls lie right of
// the standard width, so they show only while the panel is open; these
// offsets are from the panel's left edge.
constexpr int kHelpControlsLeft = 8;
constexpr int kHelpControlsWidth = 145;
constexpr int kHeadingTop = 8;
constexpr int kHeadingHeight = 20;
constexpr int kHelpTextTop = 40;
constexpr int kHelpTextBottom = 324;  // exclusive
constexpr int kCloseHelpTop = 336;
constexpr QSize kButtonSize{89, 33};
constexpr QPoint kBackAt{400, 356};
constexpr QPoint kNextAt{496, 356};

const QColor kPageFill(0xf3, 0xf5, 0xf9);
const QColor kPanelFill(0xdf, 0xe7, 0xf2);

// A label for the help panel's heading and text: it wraps at blanks and,
// where a word (a quoted path or a long typed value) is wider than a line,
// inside the word, so that no line is ever cut at the panel's edge.
class PanelLabel : public QLabel {
 public:
  using QLabel::QLabel;

  int heightForWidth(int width) const override {
    const QMargins m = contentsMargins();
    return Lay(width - m.left() - m.right(), nullptr) + m.top() + m.bottom();
  }
  QSize minimumSizeHint() const override {
    const QMargins m = contentsMargins();
    return {m.left() + m.right() + fontMetrics().averageCharWidth(), m.top() + m.bottom() + fontMetrics().height()};
  }
  QSize sizeHint() const override { return {kHelpControlsWidth, heightForWidth(kHelpControlsWidth)}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    const QRect area = contentsRect();
    QTextLayout layout;
    Lay(area.width(), &layout);
    layout.draw(&painter, area.topLeft());
  }

 private:
  // Lays the text out in width (into layout when given); returns its height.
  int Lay(int width, QTextLayout* layout) const {
    QTextLayout local;
    QTextLayout& lines = layout ? *layout : local;
    QString text = this->text();
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    lines.setText(text);
    lines.setFont(font());
    QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    lines.setTextOption(option);
    // Lines spaced as a plain label spaces them.
    const qreal leading = fontMetrics().leading();
    qreal height = 0;
    lines.beginLayout();
    for (QTextLine line = lines.createLine(); line.isValid(); line = lines.createLine()) {
      line.setLineWidth(std::max(1, width));
      height += leading;
      line.setPosition(QPointF(0, height));
      height += line.height();
    }
    lines.endLayout();
    return qCeil(height);
  }
};

PictureBox* MakeButton(QWidget* parent, const char* name, const QString& standIn) {
  auto* button = new PictureBox(parent);
  button->setObjectName(name);
  button->SetStandInText(standIn);
  button->resize(kButtonSize);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

}  // namespace

WizardPage::WizardPage(const char* formName, MenuKind menuKind, QWidget* parent)
    : QMainWindow(parent), menu_kind_(menuKind) {
  setObjectName(formName);
  setAttribute(Qt::WA_DeleteOnClose);
  // The pages have one fixed size: no Maximize button.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

  canvas_ = new PictureBox(this);
  canvas_->setObjectName("canvas");
  canvas_->SetAutoSize(false);
  canvas_->SetStandInFill(kPageFill);
  setCentralWidget(canvas_);

  bg_help = new PictureBox(canvas_);
  bg_help->setObjectName("bg_help");
  bg_help->SetStandInFill(kPanelFill);
  bg_help->resize(kHelpWidth, 480);

  textHBHeading = new PanelLabel(canvas_);
  textHBHeading->setObjectName("textHBHeading");
  textHBHeading->setTextFormat(Qt::PlainText);
  textHBHeading->setWordWrap(true);
  QFont bold = textHBHeading->font();
  bold.setBold(true);
  textHBHeading->setFont(bold);

  // A long topic scrolls inside the narrow panel instead of being cut off.
  help_text_area_ = new QScrollArea(canvas_);
  help_text_area_->setObjectName("helpTextArea");
  help_text_area_->setFrameShape(QFrame::NoFrame);
  help_text_area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  help_text_area_->setWidgetResizable(true);
  // The text scrolls with the wheel; it is never a stop of the focus.
  help_text_area_->setFocusPolicy(Qt::NoFocus);
  textHBText = new PanelLabel;
  textHBText->setObjectName("textHBText");
  textHBText->setTextFormat(Qt::PlainText);
  textHBText->setWordWrap(true);
  textHBText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QFont small = textHBText->font();
  small.setPointSizeF(small.pointSizeF() * 0.9);
  textHBText->setFont(small);
  help_text_area_->setWidget(textHBText);
  // The panel picture shows through the text.
  help_text_area_->setAutoFillBackground(false);
  help_text_area_->viewport()->setAutoFillBackground(false);
  textHBText->setAutoFillBackground(false);

  btnCloseHelp = MakeButton(canvas_, "btnCloseHelp", "Close");
  connect(btnCloseHelp, &PictureBox::clicked, this, [this] { btnCloseHelp_Click(); });
  // Reached by Tab only while the panel is open.
  btnCloseHelp->setFocusPolicy(Qt::NoFocus);

  // Pages connect Next and Back to their own handlers; the frame only shows
  // the buttons a page asks for.
  btnBack = MakeButton(canvas_, "btnBack", "< Back");
  btnBack->move(kBackAt);
  btnBack->hide();
  btnNext = MakeButton(canvas_, "btnNext", "Next >");
  btnNext->move(kNextAt);
  btnNext->hide();
  // The panel is never one of the page's controls, also when it lies over
  // the page.
  for (QWidget* part : std::initializer_list<QWidget*>{bg_help, textHBHeading, help_text_area_, btnCloseHelp})
    MarkHelpPanel(part);
  LayOutHelpPanel();
  default_button_ = btnNext;
  escape_button_ = btnBack;

  menu_.Build(menuBar(), menu_kind_);
  const std::pair<QAction*, MenuItem> items[] = {
      {menu_.optFile_Exit, MenuItem::Exit},          {menu_.optSubdirs, MenuItem::Subdirs},
      {menu_.optUseFilters, MenuItem::UseFilters},   {menu_.optShowWelcome, MenuItem::ShowWelcome},
      {menu_.optFileFilters, MenuItem::EditFilters}, {menu_.optHelp_ReportingErrors, MenuItem::ReportingErrors},
      {menu_.optHelp_About, MenuItem::About},
  };
  for (const auto& entry : items) {
    // Plain variables, not a structured binding: clang 14 cannot capture one.
    QAction* action = entry.first;
    const MenuItem item = entry.second;
    connect(action, &QAction::triggered, this, [this, action, item] {
      // The toolkit has already flipped a check item; the handlers set ticks
      // themselves (and a window that does not answer leaves them alone).
      if (action->isCheckable()) {
        const QSignalBlocker quiet(action);
        action->setChecked(!action->isChecked());
      }
      OnMenuItem(item);
    });
  }
}

void WizardPage::SetupPage(const QString& background, bool showNext, bool showBack) {
  // No step depends on an earlier one: a picture that fails to load is
  // logged and the page still gets everything else.
  setFixedSize(AppVars.StdWidth, AppVars.StdHeight);
  setWindowTitle(QString::fromStdString(AppVars.AppTitle));
  textHBHeading->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  help_close_request_ = true;

  btnCloseHelp->LoadPicture(ImgPath("btnClose.jpg"));
  if (showNext) {
    btnNext->LoadPicture(ImgPath("btnNext.jpg"));
    btnNext->show();
  }
  if (showBack) {
    btnBack->LoadPicture(ImgPath("btnBack.jpg"));
    btnBack->show();
  }
  LayOutHelpPanel();
  canvas_->LoadPicture(ImgPath(background.isEmpty() ? QStringLiteral("bg_main01.jpg") : background));
  if (ShowWelcomeIsOn()) menu_.optShowWelcome->setChecked(true);

  if (!isVisible()) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->availableGeometry();
      move(area.center() - QPoint(width() / 2, height() / 2));
    }
  }
}

void WizardPage::ShowHelp(const QString& heading, const QString& text, int animate, const QString& panelPicture) {
  if (!panelPicture.isEmpty()) bg_help->LoadPicture(ImgPath(panelPicture));
  help_holds_message_ = false;
  if (textHBHeading->text() == heading || help_close_request_) {
    help_close_request_ = false;
    const int step = help_open_ ? -1 : 1;
    if (step < 0) help_close_request_ = true;
    if (step > 0) {
      HelpPlace place;
      if (const QScreen* screen = this->screen())
        place = PlaceHelpPanel(frameGeometry(), kHelpWidth, screen->availableGeometry());
      help_shift_ = place.shift;
      help_over_page_ = place.overPage;
      move(x() - help_shift_, y());
    } else {
      move(x() + help_shift_, y());
    }
    if (!help_over_page_) {
      const int from = width();
      if (animate == -1) {
        for (int i = 1; i <= kHelpSlideSteps; ++i) setFixedWidth(from + step * (kHelpWidth * i / kHelpSlideSteps));
      } else {
        setFixedWidth(from + step * kHelpWidth);
      }
    }
    help_open_ = !help_open_;
    if (!help_open_) help_over_page_ = false;
    btnCloseHelp->setFocusPolicy(help_open_ ? Qt::StrongFocus : Qt::NoFocus);
    // The toolkit leaves a control that takes no focus where it was in the
    // order: Close joins the round at its end now.
    if (help_open_) OrderTabStops();
  }
  textHBHeading->setText(heading);
  textHBText->setText(FromCrLf(text));
  LayOutHelpPanel();
  help_text_area_->verticalScrollBar()->setValue(0);
}

void WizardPage::LayOutHelpPanel() {
  const int left = help_over_page_ ? AppVars.StdWidth - kHelpWidth : AppVars.StdWidth;
  bg_help->setGeometry(left, 0, kHelpWidth, AppVars.StdHeight);
  const int controls = left + kHelpControlsLeft;
  // A heading too wide for one line takes the lines it needs; the text starts
  // below it.
  const int headingHeight = std::max(kHeadingHeight, textHBHeading->heightForWidth(kHelpControlsWidth));
  textHBHeading->setGeometry(controls, kHeadingTop, kHelpControlsWidth, headingHeight);
  const int textTop = std::max(kHelpTextTop, kHeadingTop + headingHeight + 6);
  help_text_area_->setGeometry(controls, textTop, kHelpControlsWidth, kHelpTextBottom - textTop);
  btnCloseHelp->move(left + (kHelpWidth - btnCloseHelp->width()) / 2, kCloseHelpTop);
  if (help_over_page_) {
    // Over the page: in front of its controls.
    for (QWidget* part : std::initializer_list<QWidget*>{bg_help, textHBHeading, help_text_area_, btnCloseHelp})
      part->raise();
  } else {
    bg_help->lower();
  }
}

HelpPlace PlaceHelpPanel(const QRect& frame, int panelWidth, const QRect& area) {
  HelpPlace place;
  place.overPage = frame.width() + panelWidth > area.width();
  const int right = frame.right() + (place.overPage ? 0 : panelWidth);
  // Moved left only as far as the screen needs, and never off its left edge.
  place.shift = std::clamp(right - area.right(), 0, std::max(0, frame.left() - area.left()));
  return place;
}

void ShutStaleMessage(QWidget* window) {
  auto* page = qobject_cast<WizardPage*>(window ? window->window() : nullptr);
  if (page && page->HelpHoldsMessage()) page->btnCloseHelp_Click();
}

void WizardPage::ShowHelpOpen(const QString& heading, const QString& text) {
  if (help_open_ && textHBHeading->text() == heading) {
    textHBText->setText(FromCrLf(text));
    LayOutHelpPanel();
    help_text_area_->verticalScrollBar()->setValue(0);
  } else {
    if (help_open_) help_close_request_ = false;
    ShowHelp(heading, text);
  }
  help_holds_message_ = true;
}

void WizardPage::btnCloseHelp_Click() {
  help_close_request_ = true;
  ShowHelp(QString(), QString(), -1, QStringLiteral("bg_help01.jpg"));
}

void WizardPage::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  FitCaptions(canvas_, AppVars.StdWidth, AppVars.StdHeight);
  KeepFramesWhole(canvas_);
  QWidget* first = OrderTabStops();
  if (shown_before_) return;
  shown_before_ = true;
  // The page opens ready for typing in its first input; a page without one
  // starts on the button Enter presses, else on its first control (never on
  // the hidden help panel, where the desktop would put it).
  if (focusWidget()) return;
  for (QWidget* w : {first_focus_, static_cast<QWidget*>(default_button_), first}) {
    if (w && w->isVisibleTo(this) && w->isEnabled() && w->focusPolicy() != Qt::NoFocus) {
      w->setFocus(Qt::OtherFocusReason);
      // Shown as if reached by Tab, so that a tick box too wears its focus
      // ring from the start, as the page's buttons do.
      setAttribute(Qt::WA_KeyboardFocusChange);
      return;
    }
  }
}

void WizardPage::keyPressEvent(QKeyEvent* event) {
  // Only keys no control took reach the page: a text box that answers Enter
  // itself keeps it.
  const int key = event->key();
  PictureBox* button = nullptr;
  if (key == Qt::Key_Escape && help_open_) {
    // Escape shuts the panel first, and only then leaves the page.
    event->accept();
    btnCloseHelp_Click();
    return;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter)
    button = default_button_;
  else if (key == Qt::Key_Escape)
    button = escape_button_;
  if (button && button->isVisibleTo(this) && button->isEnabled()) {
    event->accept();
    button->Click();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

QWidget* WizardPage::OrderTabStops() {
  const auto isStop = [this](QWidget* w) {
    // A control's own parts (a list's scroll bars) are not stops of the page.
    return w && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->parentWidget() == canvas_ &&
           w->x() < AppVars.StdWidth && !IsHelpPanel(w);
  };
  std::vector<QWidget*> chain;
  for (QWidget* w : reading_order_)
    if (isStop(w) && std::find(chain.begin(), chain.end(), w) == chain.end()) chain.push_back(w);

  struct Stop {
    QWidget* widget;
    QRect at;
  };
  std::vector<Stop> rest;
  for (QWidget* w : canvas_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!isStop(w) || std::find(chain.begin(), chain.end(), w) != chain.end()) continue;
    // Hidden controls keep a place too: Tab passes them by until they show.
    rest.push_back({w, w->geometry()});
  }
  // Lines by the controls' middles; a control belongs to the line whose
  // first control's middle lies within half a small control's height of its own.
  std::sort(rest.begin(), rest.end(),
            [](const Stop& a, const Stop& b) { return a.at.center().y() < b.at.center().y(); });
  constexpr int kLineSlack = 12;
  for (std::size_t first = 0; first < rest.size();) {
    std::size_t end = first + 1;
    while (end < rest.size() && rest[end].at.center().y() - rest[first].at.center().y() <= kLineSlack) ++end;
    std::sort(rest.begin() + static_cast<std::ptrdiff_t>(first), rest.begin() + static_cast<std::ptrdiff_t>(end),
              [](const Stop& a, const Stop& b) { return a.at.left() < b.at.left(); });
    first = end;
  }
  for (const Stop& stop : rest) chain.push_back(stop.widget);
  // The panel's Close is a stop only while the panel is open.
  chain.push_back(btnCloseHelp);
  for (std::size_t i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
  for (QWidget* w : chain)
    if (w->isVisibleTo(this) && w->isEnabled() && w != btnCloseHelp) return w;
  return nullptr;
}

void WizardPage::TakePlaceOf(const QWidget* previous) {
  if (previous && previous->isVisible()) move(previous->pos());
}

void WizardPage::Unload() {
  unloading_ = true;
  close();
}

void WizardPage::closeEvent(QCloseEvent* event) {
  if (unloading_) {
    event->accept();
    return;
  }
  if (!close_box_asks_exit_) {
    // A side window closes alone, asked first about its own edits.
    if (OfferToSaveEdits(*this, "before the window closes?"))
      event->accept();
    else
      event->ignore();
    return;
  }
  // The close box of a page means leaving the program: ask, and on No the
  // page stays rather than leaving a program with no window.
  event->ignore();
  ExitProgramKeepingEdits();
}

bool OfferToSaveEdits(WizardPage& window, const std::string& closing) {
  const QString edits = window.UnsavedEdits();
  if (edits.isEmpty()) return true;
  // The question waits in an event loop of its own, where the window may go.
  const QPointer<WizardPage> stays(&window);
  if (!UI().AskYesNo(AppVars.AppTitle,
                     "Your changes to " + edits.toStdString() + " have not been saved.  Save them " + closing,
                     MessageIcon::None))
    return true;
  return !stays || stays->SaveEdits();
}

void ExitProgramKeepingEdits() {
  // The window in front first, then the others; each question may outlive
  // some of them.
  std::vector<QPointer<WizardPage>> windows;
  auto* active = qobject_cast<WizardPage*>(QApplication::activeWindow());
  if (active) windows.emplace_back(active);
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* page = qobject_cast<WizardPage*>(w); page && page->isVisible() && page != active)
      windows.emplace_back(page);
  for (const QPointer<WizardPage>& page : windows)
    if (page && !OfferToSaveEdits(*page, "before you exit?")) return;
  ExitProgram();
}

void WizardPage::AttachRunControls(RunControls* controls) {
  run_controls_ = controls;
  if (!controls) return;
  controls->IncludeSubdirectories = menu_.optSubdirs->isChecked();
  controls->UseFileExtensionFilters = menu_.optUseFilters->isChecked();
}

void WizardPage::OnMenuItem(MenuItem item) {
  if (!MenuAnswers(menu_kind_, item)) return;
  switch (item) {
    case MenuItem::Exit: optFile_Exit_Click(); break;
    case MenuItem::Subdirs: optSubdirs_Click(); break;
    case MenuItem::UseFilters: optUseFilters_Click(); break;
    case MenuItem::ShowWelcome: optShowWelcome_Click(); break;
    case MenuItem::EditFilters: optFileFilters_Click(); break;
    case MenuItem::ReportingErrors: optHelp_ReportingErrors_Click(); break;
    case MenuItem::About: optHelp_About_Click(); break;
  }
}

void WizardPage::FlipTick(QAction* item) { item->setChecked(!item->isChecked()); }

void WizardPage::optFile_Exit_Click() { ExitProgramKeepingEdits(); }

void WizardPage::optSubdirs_Click() {
  FlipTick(menu_.optSubdirs);
  if (run_controls_) run_controls_->IncludeSubdirectories = menu_.optSubdirs->isChecked();
}

void WizardPage::optUseFilters_Click() {
  FlipTick(menu_.optUseFilters);
  if (run_controls_) run_controls_->UseFileExtensionFilters = menu_.optUseFilters->isChecked();
}

void WizardPage::optShowWelcome_Click() {
  const bool ticked = menu_.optShowWelcome->isChecked();
  // Saved at once; a failed save changes nothing on screen.
  SaveVariableOrReport("ShowWelcome", ticked ? "0" : "1", 0, "optShowWelcome_Click.SetupPage");
  SetShowWelcome(!ticked);
  FlipTick(menu_.optShowWelcome);
}

void WizardPage::optFileFilters_Click() { OpenSideWindow(SideWindow::Filters, this); }

void WizardPage::optHelp_ReportingErrors_Click() { OpenSideWindow(SideWindow::ErrorReporting, this); }

void WizardPage::optHelp_About_Click() { OpenSideWindow(SideWindow::About, this); }

}  // namespace tovalin
