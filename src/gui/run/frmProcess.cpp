/*
 * Drives the expansion run's page and the report step after it. While work runs on other threads,
 * RunMessageGate stands in for the user interface: calls on the UI thread pass through, while
 * messages from worker threads are logged to standard error and a run-messages file, then shown
 * later as one summary. frmProcess builds the page, starts the walk once from a one-shot timer,
 * refreshes counters every 150 ms, and, when the walk ends, either shows why nothing was done or
 * starts the report, during which ProgressRelay sends stage news to the frmGeneratingReport page.
 * Every result from a worker thread reaches the page through Post, queued on the UI thread.
 */
#include "gui/run/frmProcess.h"

#include <QApplication>
#include <QFont>
#include <QThread>

#include "core/base/app_vars.h"
#include "core/base/error_report.h"
#include "core/disk/file_services.h"
#include "core/project/list_files.h"
#include "core/run/run_sequence.h"
#include "gui/browser/frmReport.h"
#include "gui/run/frmGeneratingReport.h"

namespace tovalin {

namespace {

// Handed to each new page's RunDriver when that page is constructed.
RunPageHooks g_hooks;

constexpr const char* kRunMessagesFile = "run_messages.txt";

// Said under the exit question while the walk goes on, as Cancel says it.
constexpr const char* kExitDuringRun =
    "The run is not finished: exiting stops it, and the new site will be incomplete.";

// The application object lives in the GUI thread, so this is true only there.
bool OnUiThread() { return QThread::currentThread() == qApp->thread(); }

// Hands the report step's news to the page's thread; the page may be gone by
// the time they arrive.
class ProgressRelay : public ReportProgress {
 public:
  explicit ProgressRelay(std::function<void(std::function<void()>)> post) : post_(std::move(post)) {}
  void Started() override {}
  void StageDone(ReportStage stage) override {
    // The QPointer is copied into the posted call, so if the progress page was deleted before the
    // call runs, it is null and the mark is skipped.
    post_([page = page, stage] {
      if (page) page->MarkDone(stage);
    });
  }
  void Finished() override {
    post_([page = page] {
      if (page) page->SetReportFinished(true);
    });
  }
  // The meter stops, so that a failed step is not mistaken for one still
  // working, and the user learns why.
  void Failed(const std::string& why) override {
    post_([page = page, why] {
      if (page) page->Timer1->stop();
      // The message is shown even when the progress page is already gone.
      UI().ShowMessage("Tovalin", why);
    });
  }
  // Set by btnReport_Click before the report step starts.
  QPointer<frmGeneratingReport> page;

 private:
  std::function<void(std::function<void()>)> post_;
};

}  // namespace

void SetRunPageHooks(RunPageHooks hooks) { g_hooks = std::move(hooks); }

// ---- RunMessageGate -----------------------------------------------------

RunMessageGate::RunMessageGate(UserInterface* shown, std::string logPath)
    : shown_(shown), log_path_(std::move(logPath)) {}

void RunMessageGate::ShowMessage(const std::string& title, const std::string& text, MessageIcon icon) {
  // On the UI thread the message goes straight to the real interface; from any other thread it is
  // held and shown later by ShowHeld, since message boxes belong on the GUI thread.
  if (OnUiThread()) return shown_->ShowMessage(title, text, icon);
  Hold(title, text);
}

void RunMessageGate::Hold(const std::string& title, const std::string& text) {
  std::lock_guard<std::mutex> lock(log_mutex_);
  // held_back_ counts every held message, and shown_up_to_ is how many ShowHeld has covered; the
  // first message after that mark becomes first_. Example: with both at 3, this message is held as
  // number 4 and becomes first_.
  if (held_back_++ == shown_up_to_) first_ = text;
  WriteToStandardError(title + ": " + text + '\n');
  if (!log_path_.empty()) {
    // Splits at the last '/' into folder, slash included, and file name; with no slash, rfind
    // gives npos, and npos + 1 wraps to 0, so the whole path is the name and the folder is empty.
    const std::size_t slash = log_path_.rfind('/');
    AppendText(log_path_.substr(slash + 1), log_path_.substr(0, slash + 1), text);
  }
}

void RunMessageGate::ShowHeld(const std::string& summary) {
  std::string text;
  {
    std::lock_guard<std::mutex> lock(log_mutex_);
    // Only messages held since the last call count, and they are then marked covered, so each goes
    // into one summary. Example: 4 held gives the first with "(3 more messages are in <log>)", 2
    // held gives "1 more message is"; a non-empty summary replaces both.
    const std::size_t held = held_back_ - shown_up_to_;
    shown_up_to_ = held_back_;
    if (!summary.empty()) {
      text = summary;
    } else if (held > 0) {
      text = first_;
      if (held > 1)
        text += "\r\n\r\n(" + std::to_string(held - 1) + (held == 2 ? " more message is" : " more messages are") +
                " in " + log_path_ + ")";
    }
  }
  // Shown outside the lock, so worker threads calling Hold are not blocked while the box is open.
  if (!text.empty()) shown_->ShowMessage("Tovalin", text);
}

bool RunMessageGate::AskYesNo(const std::string& title, const std::string& text, MessageIcon icon) {
  if (OnUiThread()) return shown_->AskYesNo(title, text, icon);
  // A worker thread cannot wait for an answer, so the question is logged with its assumed answer,
  // and No is returned.
  Hold(title, text + " (answered No)");
  return false;
}

void RunMessageGate::ShowNotice(const std::string& title, const std::string& text) {
  if (OnUiThread()) return shown_->ShowNotice(title, text);
  // Notices are not held but queued onto the application object, so the real interface shows them
  // on the UI thread; shown_ is captured by value, so the queued call does not use the gate.
  QMetaObject::invokeMethod(
      qApp, [shown = shown_, title, text] { shown->ShowNotice(title, text); }, Qt::QueuedConnection);
}

void RunMessageGate::Beep() { shown_->Beep(); }
void RunMessageGate::EndProgram() { shown_->EndProgram(); }

// ---- frmProcess ---------------------------------------------------------

namespace {

// A counter row: its caption text, the object name of its value label, and the object name of its
// help icon.
struct CounterRow {
  const char* caption;
  const char* label;
  const char* help;
};

// Left column then right column, top to bottom.
const CounterRow kCounterRows[8] = {
    {"Files Processed:", "lblFilesCnt", "hlpFilesProcessed"},
    {"Pages added to site:", "lblPagesAdded", "hlpPagesAdded"},
    {"Keywords added to site:", "lblKeywordsAdded", "hlpKeywordsAdded"},
    {"Media Files Found:", "lblMediaFilesFound", "Image1"},
    {"Internal Links Processed:", "lblLinksInternalCnt", "hlpLinksInternal"},
    {"External Links Found:", "lblLinksExternalCnt", "hlpLinksExternal"},
    {"Broken Links Found:", "lblLinksBrokenCnt", "hlpLinksBroken"},
    {"Media Links Found:", "lblLinksMedia", "Image2"},
};

// Heading and text of one help panel for a counter.
struct HelpTopic {
  const char* heading;
  const char* text;
};

const HelpTopic kFilesProcessed{"Files Processed",
                                "This is a count of how many of your sites pages have been processed so far."};
const HelpTopic kPagesAdded{"Pages Added",
                            "This is a count of how many pages have been created, referenced, and added to your "
                            "site's structure."};
const HelpTopic kKeywordsAdded{
    "Keywords Added",
    "This is the total number of your chosen keywords that have been interspersed throughout your site.\r\n\r\n"
    "This greatly increases your keyword density, and therefore all of your site's pages will have a higher page "
    "rank priority."};
const HelpTopic kLinksInternal{
    "Internal Links",
    "Here is the number of internal links that have been found on your site.  Each one creates a new page for "
    "your site that is visually identical to the file that the link references.  The main difference is that "
    "the new filename and file contents contain many more of your chosen keywords."};
const HelpTopic kLinksExternal{"External Links",
                               "This is the number of links found on your site that link a visitor to a "
                               "destination that is not on your site."};
const HelpTopic kLinksBroken{"Broken Links",
                             "Tovalin has found this many broken links on your site.  You can see details "
                             "regarding these links in the report that is generated upon completion of the "
                             "expansion process."};
const HelpTopic kMediaFiles{"Media Files",
                            "This is a count of how many media files are on your site.  Examples of media files "
                            "are any images, movies, audio files, zipped files, etc."};
const HelpTopic kMediaLinks{"Media Links",
                            "Here you'll find a number that represents how many media files on your site to which "
                            "you have made links for your visitors."};

// name may be null for captions that nothing looks up by name.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& box) {
  auto* label = new QLabel(text, parent);
  if (name) label->setObjectName(name);
  label->setGeometry(box);
  return label;
}

PictureBox* MakeButton(QWidget* parent, const char* name, const QString& picture, const QPoint& at) {
  auto* button = new PictureBox(parent);
  button->setObjectName(name);
  button->move(at);
  button->resize(89, 33);
  button->LoadPicture(ImgPath(picture));
  return button;
}

// Goes through qulonglong, an integer type QString::number accepts, so large counts keep all their
// digits.
QString Num(std::size_t n) { return QString::number(static_cast<qulonglong>(n)); }

}  // namespace

frmProcess::frmProcess(QWidget* parent) : WizardPage("frmProcess", MenuKind::Wizard, parent) {
  driver_ = std::make_unique<RunDriver>(controls_, g_hooks);
  // A plain child object used only as the target of Post's queued calls; it is deleted with the
  // page, and Qt drops calls still queued for it.
  relay_ = new QObject(this);

  SetupPage(QStringLiteral("bg_main01.jpg"), false, false);
  RefreshMasterKeywordList();
  // Must come before the lines below, which fill and hide controls this call creates.
  BuildControls();

  btnResume->hide();
  btnReport->hide();
  // Space pauses the run from the start.
  SetFirstFocus(btnPause);

  lblProjName->setText(QString::fromStdString(AppVars.ProjectName));
  lblOrigSiteDir->setText(QString::fromStdString(AppVars.SiteDir));
  lblNewSiteDir->setText(QString::fromStdString(NewSitePath()));
  lblDomainName->setText(QString::fromStdString(AppVars.DomainName));
  lblTotalKeywords->setText(QString::number(AppVars.TotalKeywords));
  // Zeroed before the walk, so the first refresh starts from 0.
  Counters().Reset();

  // The menu's two switches and the filter list reach the run through its
  // controls, read afresh for every file and folder.
  controls_.SetFilters(LoadFilterList());
  AttachRunControls(&controls_);

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  // A 1 ms single shot: the walk starts from the event loop, after the constructor and its caller
  // have returned.
  Timer1->setInterval(1);
  Timer1->setSingleShot(true);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
  Timer2 = new QTimer(this);
  Timer2->setObjectName("Timer2");
  Timer2->setInterval(100);
  connect(Timer2, &QTimer::timeout, this, [this] { Timer2_Timer(); });
  tmrCounters = new QTimer(this);
  tmrCounters->setObjectName("tmrCounters");
  tmrCounters->setInterval(150);
  connect(tmrCounters, &QTimer::timeout, this, [this] { ShowCounters(); });

  Timer1->start();
}

frmProcess::~frmProcess() {
  // A walk still going when the page is destroyed leaves no exit warning behind.
  if (run_started_ && !run_ended_) SetExitWarning({});
  // Cancels the run, waits for its threads and lets the run lock go.
  driver_.reset();
  // Runs after driver_.reset, so no run thread still uses the gate; the old interface is restored
  // only if the gate is still the installed one, leaving any other replacement alone.
  if (gate_ && &UI() == gate_.get()) SetUserInterface(previous_ui_);
}

void frmProcess::BuildControls() {
  QWidget* page = Canvas();
  Label1 = MakeLabel(page, "Label1", QStringLiteral("Now Expanding"), {30, 34, 400, 32});
  QFont title = Label1->font();
  title.setPointSize(18);
  title.setBold(true);
  Label1->setFont(title);

  struct Detail {
    const char* captionName;
    const char* caption;
    QLabel** value;
    const char* valueName;
  };
  const Detail details[] = {
      {"Label13", "Project Name:", &lblProjName, "lblProjName"},
      {"Label12", "Site location to be expanded:", &lblOrigSiteDir, "lblOrigSiteDir"},
      {"Label11", "Your new site will be stored in:", &lblNewSiteDir, "lblNewSiteDir"},
      {"Label5", "Domain name:", &lblDomainName, "lblDomainName"},
      {"Label7", "Total Keywords:", &lblTotalKeywords, "lblTotalKeywords"},
  };
  // Detail rows start at 76 and are 20 pixels apart, so the fifth is at 156, clear of the counters
  // at 190.
  int top = 76;
  for (const Detail& d : details) {
    MakeLabel(page, d.captionName, QString::fromLatin1(d.caption), {30, top, 190, 18});
    *d.value = MakeLabel(page, d.valueName, QString(), {222, top, 350, 18});
    (*d.value)->setTextFormat(Qt::PlainText);
    top += 20;
  }

  QLabel** counters[8] = {&lblFilesCnt,         &lblPagesAdded,       &lblKeywordsAdded,  &lblMediaFilesFound,
                          &lblLinksInternalCnt, &lblLinksExternalCnt, &lblLinksBrokenCnt, &lblLinksMedia};
  PictureBox** icons[8] = {&hlpFilesProcessed, &hlpPagesAdded,    &hlpKeywordsAdded, &Image1,
                           &hlpLinksInternal,  &hlpLinksExternal, &hlpLinksBroken,   &Image2};
  const HelpTopic* topics[8] = {&kFilesProcessed, &kPagesAdded,    &kKeywordsAdded, &kMediaFiles,
                                &kLinksInternal,  &kLinksExternal, &kLinksBroken,   &kMediaLinks};
  for (int i = 0; i < 8; ++i) {
    // Indexes 0 to 3 form the left column at x 30, and 4 to 7 the right one at x 310; i % 4 picks
    // the row, 27 pixels apart from 190. Example: i = 5, External Links, gives left 310 and top
    // 217.
    const int left = i < 4 ? 30 : 310;
    const int rowTop = 190 + (i % 4) * 27;
    // Text sits 3 pixels below the icon's top, so the 18-pixel line centres on the 25-pixel icon.
    MakeLabel(page, nullptr, QString::fromLatin1(kCounterRows[i].caption), {left + 30, rowTop + 3, 170, 18});
    *counters[i] = MakeLabel(page, kCounterRows[i].label, QStringLiteral("0"), {left + 200, rowTop + 3, 70, 18});
    QFont bold = (*counters[i])->font();
    bold.setBold(true);
    (*counters[i])->setFont(bold);
    auto* icon = new PictureBox(page);
    icon->setObjectName(kCounterRows[i].help);
    icon->move(left, rowTop);
    icon->resize(25, 25);
    icon->LoadPicture(ImgPath(QStringLiteral("btnHelp.jpg")));
    const HelpTopic* topic = topics[i];
    // The topic pointer is captured, and it points at constants that live for the whole program.
    connect(icon, &PictureBox::clicked, this, [this, topic] { ShowHelpTopic(topic->heading, topic->text); });
    *icons[i] = icon;
  }

  MakeLabel(page, "Label6", QStringLiteral("Current File:"), {30, 306, 100, 18});
  lblCurrentFile = MakeLabel(page, "lblCurrentFile", QString(), {130, 306, 450, 36});
  lblCurrentFile->setTextFormat(Qt::PlainText);
  lblCurrentFile->setWordWrap(true);
  lblCurrentFile->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  // Pause and Resume share one spot; only one is visible at a time.
  btnPause = MakeButton(page, "btnPause", QStringLiteral("btnPause.jpg"), {304, 356});
  btnResume = MakeButton(page, "btnResume", QStringLiteral("btnResume.jpg"), {304, 356});
  btnCancel = MakeButton(page, "btnCancel", QStringLiteral("btnCancel.jpg"), {400, 356});
  btnReport = MakeButton(page, "btnReport", QStringLiteral("btnReport.jpg"), {496, 356});
  connect(btnPause, &PictureBox::clicked, this, [this] { btnPause_Click(); });
  connect(btnResume, &PictureBox::clicked, this, [this] { btnResume_Click(); });
  connect(btnCancel, &PictureBox::clicked, this, [this] { btnCancel_Click(); });
  connect(btnReport, &PictureBox::clicked, this, [this] { btnReport_Click(); });
  // btnBack belongs to the base page; its clicks are handled here.
  connect(btnBack, &PictureBox::clicked, this, [this] { btnBack_Click(); });
  OrderTheTabStops();
}

void frmProcess::OrderTheTabStops() {
  // The counters' help down the left column, then down the right one; then
  // the buttons, each where it shows: Resume takes Pause's place, Back
  // Cancel's.
  std::vector<QWidget*> order{hlpFilesProcessed, hlpPagesAdded,    hlpKeywordsAdded, Image1,
                              hlpLinksInternal,  hlpLinksExternal, hlpLinksBroken,   Image2};
  for (QWidget* button : {btnPause, btnResume, btnCancel, btnBack, btnReport}) order.push_back(button);
  SetReadingOrder(std::move(order));
}

void frmProcess::ShowHelpTopic(const char* heading, const QString& text) {
  ShowHelp(QString::fromLatin1(heading), text, -1, QStringLiteral("bg_help01.jpg"));
}

void frmProcess::Post(std::function<void()> f) {
  // Queued on relay_, so f runs later on the UI thread, after the current event, and not at all
  // once the page is gone.
  QMetaObject::invokeMethod(relay_, std::move(f), Qt::QueuedConnection);
}

void frmProcess::ShowCounters() {
  // One snapshot feeds every label, so all of them show the same moment.
  const CounterValues v = Counters().Snapshot();
  lblFilesCnt->setText(Num(v.FilesCnt));
  lblPagesAdded->setText(Num(v.PagesAdded));
  lblKeywordsAdded->setText(Num(v.KeywordsAdded));
  lblLinksInternalCnt->setText(Num(v.LinksInternalCnt));
  lblLinksExternalCnt->setText(Num(v.LinksExternalCnt));
  lblLinksBrokenCnt->setText(Num(v.LinksBrokenCnt));
  lblLinksMedia->setText(Num(v.LinksMedia));
  lblMediaFilesFound->setText(Num(v.MediaFilesFound));
  lblCurrentFile->setText(QString::fromStdString(v.CurrentFile));
}

void frmProcess::Timer1_Timer() {
  // The run happens once per showing of the page.
  Timer1->stop();
  // A second timeout, or a restarted timer, cannot start another walk.
  if (run_started_) return;
  run_started_ = true;

  // Kept so the interface can be restored when the walk ends or the page goes.
  previous_ui_ = &UI();
  const std::string log = StorePath() + kRunMessagesFile;
  // Cleared first, so the file named in the summary holds only this run's messages.
  RemoveFile(log);
  gate_ = std::make_unique<RunMessageGate>(previous_ui_, log);
  // From here until OnRunEnded, messages from the walk's threads go through the gate.
  SetUserInterface(gate_.get());
  tmrCounters->start();

  SetExitWarning(kExitDuringRun);
  // The end callback may come from a worker thread, so it only posts OnRunEnded; the outcome
  // itself is not used here.
  driver_->StartWalk([this](RunOutcome) { Post([this] { OnRunEnded(); }); });
}

void frmProcess::OnRunEnded() {
  SetExitWarning({});
  if (asking_cancel_) {
    // ConfirmCancel sees this flag once answered and posts OnRunEnded again.
    run_end_waits_ = true;
    return;
  }
  SetUserInterface(previous_ui_);
  run_ended_ = true;
  tmrCounters->stop();
  ShowCounters();
  if (controls_.WasRefused()) {
    // Nothing was done: the page says why and offers no report, which would
    // replace the last one.
    Label1->setText(QStringLiteral("Not Expanded"));
    // The first held message is the walk's reason for refusing.
    lblCurrentFile->setText(QString::fromStdString(gate_->FirstHeld()));
    btnPause->hide();
    btnResume->hide();
    btnCancel->hide();
    // Not a dead end: Back leads to where the site folder is chosen again.
    btnBack->LoadPicture(ImgPath(QStringLiteral("btnBack.jpg")));
    btnBack->show();
    btnBack->setFocus(Qt::OtherFocusReason);
    // Any held messages still go out as one box.
    gate_->ShowHeld({});
    emit RunRefused();
    return;
  }
  // One message for the whole run: what could not be written or read, or
  // else the first message with a count of the others.
  gate_->ShowHeld(RunProblemSummary());
  btnReport->show();
  btnPause->hide();
  btnResume->hide();
  btnCancel->hide();
  emit RunFinished();
  // run_ended_ is already true, as btnReport_Click requires, so the report step starts at once.
  btnReport_Click();
}

void frmProcess::btnPause_Click() {
  if (run_ended_) return;
  // After Cancel, Resume stays hidden: the walk only has to end.
  if (!controls_.IsCancelled()) btnResume->show();
  // The focus goes to the button that takes Pause's place, never on to
  // Cancel, where a second Space would end the run.
  if (btnResume->isVisibleTo(this)) btnResume->setFocus(Qt::OtherFocusReason);
  btnPause->hide();
  controls_.Pause();
}

void frmProcess::btnResume_Click() {
  // Resume without a pause does nothing.
  if (!controls_.IsPaused()) return;
  controls_.Resume();
  // Pause comes back only while the walk can still be paused.
  if (!controls_.IsCancelled() && !run_ended_) btnPause->show();
  if (btnPause->isVisibleTo(this)) btnPause->setFocus(Qt::OtherFocusReason);
  btnResume->hide();
}

void frmProcess::btnBack_Click() {
  std::function<void()> open;
  // A refused run goes back to back_page_, and a cancelled run offered again goes to
  // run_again_page_; in any other state, or with no page to open, Back does nothing.
  if (controls_.WasRefused())
    open = back_page_;
  else if (run_again_offered_)
    open = run_again_page_;
  if (!open) return;
  // Help is closed before this page goes.
  if (HelpOpen()) btnCloseHelp_Click();
  open();
  // The next page is open before this one unloads.
  Unload();
}

bool frmProcess::ConfirmCancel() {
  const bool wasPaused = controls_.IsPaused();
  // The walk waits while the question is open; it resumes only if it was running before and the
  // answer is No.
  if (!wasPaused) controls_.Pause();
  // A walk that ends while the question is open waits for the answer, so
  // that the page does not move on (and go) under the question.
  asking_cancel_ = true;
  const bool stop =
      UI().AskYesNo(AppVars.AppTitle, "Stop this run? The new site will be incomplete.", MessageIcon::None);
  asking_cancel_ = false;
  if (!stop && !wasPaused) controls_.Resume();
  if (run_end_waits_) {
    // Ended meanwhile: there is nothing left to stop.
    run_end_waits_ = false;
    // Posted rather than called, so it runs after this click's handling has returned.
    Post([this] { OnRunEnded(); });
    return false;
  }
  return stop;
}

void frmProcess::OfferRunAgain(frmReport* report) {
  // btnBack_Click reads this to choose run_again_page_.
  run_again_offered_ = true;
  Label1->setText(QStringLiteral("Cancelled"));
  lblCurrentFile->setText(
      QStringLiteral("The run was stopped, so the new site is incomplete.  Back leads to Go Ahead, to run the "
                     "project again."));
  btnReport->hide();
  btnBack->LoadPicture(ImgPath(QStringLiteral("btnBack.jpg")));
  btnBack->show();
  btnBack->setFocus(Qt::OtherFocusReason);
  // The report is read first; closing it comes back here.
  report->CloseOnlyThisWindow();
  connect(report, &QObject::destroyed, this, [this] {
    // Closing the report brings the run page back to the front.
    raise();
    activateWindow();
  });
}

void frmProcess::btnCancel_Click() {
  // Does nothing after the walk ended or when the answer is No.
  if (run_ended_ || !ConfirmCancel()) return;
  // Read when the report ends, to offer a run again.
  stopped_by_user_ = true;
  controls_.Cancel();
  // A pause ends at once; Pause and Resume stay hidden.
  btnResume->hide();
  if (controls_.IsPaused()) btnPause->hide();
}

void frmProcess::btnReport_Click() {
  // No start before the walk ends, while a report runs, or after a refused walk.
  if (!run_ended_ || report_running_ || controls_.WasRefused()) return;
  report_running_ = true;

  // The progress page: shown afresh, or brought forward with the marks of an
  // earlier attempt.
  if (!progress_) {
    progress_ = new frmGeneratingReport();
    // Where the user has the run page, which it covers until the report opens.
    progress_->TakePlaceOf(this);
  } else {
    progress_->show();
    progress_->raise();
  }
  // Cleared so a repeat after a failed attempt runs the meter again.
  progress_->SetReportFinished(false);
  progress_->Timer1->start();
  // Two timers move the same meter, the page's Timer1 and Timer2 here; both stop after the step
  // that sees ReportFinished.
  Timer2->start();

  auto relay = std::make_unique<ProgressRelay>([this](std::function<void()> f) { Post(std::move(f)); });
  relay->page = progress_;
  // The report step is given this relay by reference, so the page keeps it alive in report_news_.
  report_news_ = std::move(relay);
  previous_ui_ = &UI();
  // Worker-thread messages from the report step are held by the gate, as during the walk.
  SetUserInterface(gate_.get());
  if (!driver_->StartReport(*report_news_, [this](bool ok) { Post([this, ok] { OnReportEnded(ok); }); })) {
    // The walk did not get as far as a report; nothing runs, so nothing moves.
    SetUserInterface(previous_ui_);
    report_running_ = false;
    progress_->Timer1->stop();
    Timer2->stop();
  }
}

void frmProcess::OnReportEnded(bool ok) {
  // Called through Post, so this runs on the UI thread.
  SetUserInterface(previous_ui_);
  report_running_ = false;
  gate_->ShowHeld({});
  emit ReportStepEnded(ok);
  if (!ok) {
    // The page stays with Report, which runs the step again.
    Timer2->stop();
    return;
  }
  auto* report = new frmReport();
  report->show();
  // The progress page goes only once the report window is open, so there is no gap between them.
  if (progress_) progress_->Unload();
  // A run stopped by the user keeps the page, offering to run again, instead of unloading it.
  if (stopped_by_user_ && run_again_page_) {
    OfferRunAgain(report);
    return;
  }
  Unload();
}

void frmProcess::Timer2_Timer() {
  // With no progress page, the timer stops itself.
  if (!progress_) {
    Timer2->stop();
    return;
  }
  // Stops after the step that sees the finished flag, as the page's own timer does.
  if (progress_->ReportFinished()) Timer2->stop();
  progress_->ShowMeter();
}

}  // namespace tovalin
