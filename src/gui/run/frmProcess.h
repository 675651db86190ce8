// The run page "Now Expanding": the project's details, the run's counters and
// current file, Pause, Resume and Cancel while the run goes on, and Report,
// which runs the report step and opens the report window.
//
// The run and the report step work on the threads of a RunDriver; the page
// polls the counters and hears of the ends through queued calls, so it stays
// responsive throughout.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "core/base/user_interface.h"
#include "core/driver/run_driver.h"
#include "core/report/report_progress.h"
#include "core/run/run_control.h"
#include "core/run/run_counters.h"
#include "gui/frame/page_frame.h"
#include "gui/frame/picture_box.h"
#include "gui/run/frmGeneratingReport.h"

namespace tovalin {

class frmReport;

// What the page runs; tests put their own in. Empty members mean the real
// ones, for the pages made from now on.
using RunPageHooks = RunSteps;
void SetRunPageHooks(RunPageHooks hooks);

// Messages of the core while a run or report step works. A failing link can
// raise one message per link; a box for each would pile up and, since a box
// waits for its OK, hold the run. So each message from a worker thread is
// written to standard error and to run_messages.txt in the project store, and
// counted; when the run or the step ends, the page shows one box (ShowHeld).
// A worker never waits for the user-interface thread here, which may itself
// be waiting for the walk (an exit during the run): a question from a worker
// is held back the same way and answered No.
class RunMessageGate : public UserInterface {
 public:
  // shown: the interface that shows boxes on the user-interface thread;
  // logPath: the file that receives the held-back messages.
  RunMessageGate(UserInterface* shown, std::string logPath);
  void ShowMessage(const std::string& title, const std::string& text, MessageIcon icon = MessageIcon::None) override;
  bool AskYesNo(const std::string& title, const std::string& text, MessageIcon icon = MessageIcon::Stop) override;
  // Shown at once on the user-interface thread; a worker does not wait for it.
  void ShowNotice(const std::string& title, const std::string& text) override;
  void Beep() override;
  void EndProgram() override;

  // Messages not shown in a box.
  std::size_t HeldBack() const { return held_back_; }
  // The first message held since the last ShowHeld.
  std::string FirstHeld() {
    std::lock_guard<std::mutex> lock(log_mutex_);
    return held_back_ > shown_up_to_ ? first_ : std::string();
  }
  // One box for the messages held since the last call: summary when it is
  // not empty, or else the first of them and how many more the log holds.
  // User-interface thread.
  void ShowHeld(const std::string& summary);

 private:
  void Hold(const std::string& title, const std::string& text);

  UserInterface* shown_;
  std::string log_path_;
  std::atomic<std::size_t> held_back_{0};
  std::size_t shown_up_to_ = 0;
  std::string first_;
  std::mutex log_mutex_;
};

class frmProcess : public WizardPage {
  Q_OBJECT

 public:
  // The load step; the run starts on the first tick of Timer1.
  explicit frmProcess(QWidget* parent = nullptr);
  // Cancels a run still going and waits for the workers.
  ~frmProcess() override;

  QLabel* Label1 = nullptr;
  QLabel* lblProjName = nullptr;
  QLabel* lblOrigSiteDir = nullptr;
  QLabel* lblNewSiteDir = nullptr;
  QLabel* lblDomainName = nullptr;
  QLabel* lblTotalKeywords = nullptr;
  QLabel* lblCurrentFile = nullptr;
  QLabel* lblFilesCnt = nullptr;
  QLabel* lblPagesAdded = nullptr;
  QLabel* lblKeywordsAdded = nullptr;
  QLabel* lblLinksInternalCnt = nullptr;
  QLabel* lblLinksExternalCnt = nullptr;
  QLabel* lblLinksBrokenCnt = nullptr;
  QLabel* lblLinksMedia = nullptr;
  QLabel* lblMediaFilesFound = nullptr;
  PictureBox* hlpFilesProcessed = nullptr;
  PictureBox* hlpPagesAdded = nullptr;
  PictureBox* hlpKeywordsAdded = nullptr;
  PictureBox* hlpLinksInternal = nullptr;
  PictureBox* hlpLinksExternal = nullptr;
  PictureBox* hlpLinksBroken = nullptr;
  PictureBox* Image1 = nullptr;
  PictureBox* Image2 = nullptr;
  PictureBox* btnPause = nullptr;
  PictureBox* btnResume = nullptr;
  PictureBox* btnCancel = nullptr;
  PictureBox* btnReport = nullptr;
  QTimer* Timer1 = nullptr;       // starts the run
  QTimer* Timer2 = nullptr;       // the progress page's second meter timer
  QTimer* tmrCounters = nullptr;  // shows the counters while the run goes on

  void Timer1_Timer();
  void Timer2_Timer();
  void btnPause_Click();
  void btnResume_Click();
  void btnCancel_Click();
  // Only after a refused run: opens the page set by SetBackPage.
  void btnBack_Click();
  // Opens the page Back leads to after a refused run (the site-folder page).
  void SetBackPage(std::function<void()> open) { back_page_ = std::move(open); }
  // Opens the page Back leads to after a run stopped by Cancel (Go Ahead), so
  // that the project can be run again without leaving the program.
  void SetRunAgainPage(std::function<void()> open) { run_again_page_ = std::move(open); }
  // Runs the report step; a click while one runs does nothing.
  void btnReport_Click();

  // The counters and the current file as the run has them now.
  void ShowCounters();

  bool RunEnded() const { return run_ended_; }
  bool ReportRunning() const { return report_running_; }
  RunControls& Controls() { return controls_; }
  frmGeneratingReport* ProgressPage() const { return progress_.data(); }
  // Messages of the core held back during the run and the report step.
  std::size_t HeldBackMessages() const { return gate_ ? gate_->HeldBack() : 0; }

 signals:
  // The walk has ended and the page shows Report (before the report step).
  void RunFinished();
  // The run was refused (nothing done); the page shows why.
  void RunRefused();
  // A report step ended; ok false when it failed.
  void ReportStepEnded(bool ok);

 private:
  void BuildControls();
  // Cancel's question, with the run held still while it is asked; true to
  // stop the run.
  bool ConfirmCancel();
  // After the report of a run stopped by Cancel: the page stays behind the
  // report window and offers Back, to run again.
  void OfferRunAgain(frmReport* report);
  void OrderTheTabStops();
  void ShowHelpTopic(const char* heading, const QString& text);
  void OnRunEnded();
  void OnReportEnded(bool ok);
  // Calls f on the page's thread, later; dropped once the page is gone.
  void Post(std::function<void()> f);

  RunControls controls_;
  std::unique_ptr<RunDriver> driver_;
  // Hands the report step's news to the progress page; one for every attempt.
  std::unique_ptr<ReportProgress> report_news_;
  std::unique_ptr<RunMessageGate> gate_;
  UserInterface* previous_ui_ = nullptr;
  QObject* relay_ = nullptr;
  bool run_started_ = false;
  bool run_ended_ = false;
  bool report_running_ = false;
  QPointer<frmGeneratingReport> progress_;
  std::function<void()> back_page_;
  std::function<void()> run_again_page_;
  bool stopped_by_user_ = false;
  bool asking_cancel_ = false;
  bool run_end_waits_ = false;
  bool run_again_offered_ = false;
};

}  // namespace tovalin
