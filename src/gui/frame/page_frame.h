// The frame every page and side window is built on: fixed standard size, the
// application title, a background picture, Next and Back image buttons, the
// help panel that slides out on the right, and the common menu bar.
//
// A page's constructor is its load step: it calls SetupPage first, then does
// its own work. Pages delete themselves when they are closed (unloaded).
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QRect>
#include <QString>
#include <string>
#include <vector>

#include "gui/frame/menu_bar.h"
#include "gui/frame/picture_box.h"

class QScrollArea;

namespace tovalin {

class RunControls;

class WizardPage : public QMainWindow {
  Q_OBJECT

 public:
  // Help panel geometry, in pixels: the panel is this wide beside the
  // standard page (see PlaceHelpPanel for where it goes).
  static constexpr int kHelpWidth = 160;
  static constexpr int kHelpSlideSteps = 15;

  WizardPage(const char* formName, MenuKind menuKind, QWidget* parent = nullptr);

  // An empty background means "bg_main01.jpg".
  void SetupPage(const QString& background, bool showNext, bool showBack);

  // Opens the panel on a topic, shows another topic in the open panel, or
  // shuts it when asked for the topic it shows (or after a close request).
  // animate -1 widens the window in steps; any other value at once.
  void ShowHelp(const QString& heading, const QString& text, int animate = -1,
                const QString& panelPicture = QStringLiteral("bg_help01.jpg"));

  // The close step of the help panel's Close button.
  virtual void btnCloseHelp_Click();

  bool HelpOpen() const { return help_open_; }
  bool HelpCloseRequest() const { return help_close_request_; }
  // The open panel lies over the page's right part, as the screen has no
  // room for the wider window.
  bool HelpOverPage() const { return help_open_ && help_over_page_; }
  // The open panel shows a message (ShowHelpOpen) rather than a help topic.
  bool HelpHoldsMessage() const { return help_open_ && help_holds_message_; }

  // Unloads the page without the exit question (a move to another page).
  void Unload();

  // Shuts the help panel when open, shows the next page where this one
  // stands, unloads this one.
  template <class Page>
  Page* MoveTo() {
    if (help_open_) btnCloseHelp_Click();
    auto* next = new Page();
    next->TakePlaceOf(this);
    next->show();
    Unload();
    return next;
  }

  // Puts this window where previous stands, so that a page that follows
  // another appears where the user left the last one.
  void TakePlaceOf(const QWidget* previous);

  // The run page hands over the run's controls: from then on their two
  // switches follow its Include Subdirectories and Use File Extension Filters
  // ticks.
  void AttachRunControls(RunControls* controls);

  // Edits made on this window and not saved yet: what they change ("the
  // keyword list"), or "" when there are none.
  virtual QString UnsavedEdits() const { return {}; }
  // Saves them as the window's own save step does; false, after that step's
  // report, when they could not be saved.
  virtual bool SaveEdits() { return true; }

  // The menu bar's handlers (they act only where this kind of window answers
  // the item).
  virtual void optFile_Exit_Click();
  virtual void optSubdirs_Click();
  virtual void optUseFilters_Click();
  virtual void optShowWelcome_Click();
  virtual void optFileFilters_Click();
  virtual void optHelp_ReportingErrors_Click();
  virtual void optHelp_About_Click();

  const CommonMenu& Menu() const { return menu_; }
  MenuKind Kind() const { return menu_kind_; }

  // The button Enter presses (Next unless a page names another).
  void SetDefaultButton(PictureBox* button) { default_button_ = button; }
  // The button Escape presses when the help panel is shut (Back unless a
  // window names another, such as Done).
  void SetEscapeButton(PictureBox* button) { escape_button_ = button; }
  // The control that has the focus when the window first shows (unless one
  // was given the focus before); without one, the default button or else the
  // first stop of the Tab order.
  void SetFirstFocus(QWidget* widget) { first_focus_ = widget; }
  // The order of Tab: the page's controls as a reader meets them, each help
  // icon right after the control it explains. A hidden control keeps its
  // place for when it shows; controls left out follow by their places.
  void SetReadingOrder(std::vector<QWidget*> order) { reading_order_ = std::move(order); }

  // Shows a message (a refusal) in the help panel and leaves the panel open,
  // also when it already shows that heading (a refusal said again). A message
  // box shown over the window later shuts it (ShutStaleMessage).
  void ShowHelpOpen(const QString& heading, const QString& text);

  // The page's surface: pages put their own controls on it.
  PictureBox* Canvas() const { return canvas_; }

  QLabel* textHBHeading = nullptr;
  QLabel* textHBText = nullptr;
  PictureBox* bg_help = nullptr;
  PictureBox* btnCloseHelp = nullptr;
  PictureBox* btnNext = nullptr;
  PictureBox* btnBack = nullptr;

 protected:
  // Windows that are not pages (the side windows) close without asking.
  void SetCloseBoxAsksExit(bool ask) { close_box_asks_exit_ = ask; }
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OnMenuItem(MenuItem item);
  void FlipTick(QAction* item);
  // Tab goes through the reading order, then through the controls it leaves
  // out by their places (line by line, left to right), then to the help
  // panel's Close. Returns the first stop.
  QWidget* OrderTabStops();
  // Places the panel's controls beside the page or over it, the text below
  // the heading however many lines the heading takes.
  void LayOutHelpPanel();

  MenuKind menu_kind_;
  CommonMenu menu_;
  PictureBox* canvas_ = nullptr;
  QScrollArea* help_text_area_ = nullptr;
  RunControls* run_controls_ = nullptr;
  PictureBox* default_button_ = nullptr;
  PictureBox* escape_button_ = nullptr;
  QWidget* first_focus_ = nullptr;
  std::vector<QWidget*> reading_order_;
  bool shown_before_ = false;
  // The panel's state belongs to its window, so that a side window's panel and
  // the page's panel never disturb each other.
  bool help_open_ = false;
  bool help_close_request_ = true;
  bool help_over_page_ = false;
  bool help_holds_message_ = false;
  // How far opening the panel moved the window; closing it moves it back.
  int help_shift_ = 0;
  bool unloading_ = false;
  bool close_box_asks_exit_ = true;
};

// Asks whether to save the window's unsaved edits before it goes (closing
// ends the question: "before you exit?") and saves them on Yes. False when
// they were to be saved and could not be: the window stays.
// Where the help panel goes when it opens on a window whose frame (title bar
// and borders included) stands at frame on a screen whose free area is area:
// beside the page, the window moved left only as far as the screen needs;
// over the page's right part where the screen is too narrow for both.
struct HelpPlace {
  int shift = 0;  // how far the window moves left
  bool overPage = false;
};
HelpPlace PlaceHelpPanel(const QRect& frame, int panelWidth, const QRect& area);

// A message box is about to stand over window: a message its help panel
// still shows is old news, so the panel shuts first.
void ShutStaleMessage(QWidget* window);

bool OfferToSaveEdits(WizardPage& window, const std::string& closing);

// Every way of leaving the program from a window (File > Exit, a page's
// close box, the report window): the question above for each open window
// that holds unsaved edits, then the exit question.
void ExitProgramKeepingEdits();

}  // namespace tovalin
