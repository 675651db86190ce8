// The progress page of the report step: five stage rows whose marks turn from
// pending to done, a help icon per stage, and a sliding meter bar.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <array>

#include "core/report/report_progress.h"
#include "gui/frame/page_frame.h"
#include "gui/frame/picture_box.h"

namespace tovalin {

// One step of the meter: the bar's next left edge, in twips, for a frame of
// frameWidth and a bar of barWidth whose left edge is barLeft.
float NextMeterLeft(float frameWidth, float barLeft, float barWidth);

class frmGeneratingReport : public WizardPage {
  Q_OBJECT

 public:
  // Meter geometry in twips.
  static constexpr float kFrameLeft = 840, kFrameTop = 4920, kFrameWidth = 6375, kFrameHeight = 495;
  static constexpr float kBarLeft = 30, kBarTop = 120, kBarWidth = 615, kBarHeight = 330;

  // The load step: frame, pending marks, help icons, description, the page
  // shown and its meter timer started.
  explicit frmGeneratingReport(QWidget* parent = nullptr);

  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  // Rows 1 to 5 in stage order (index 0 is row 1).
  std::array<PictureBox*, 5> chkbox{};
  std::array<QLabel*, 5> caption{};
  std::array<PictureBox*, 5> hlp{};
  PictureBox*& chkboxLinksExt = chkbox[0];
  PictureBox*& chkboxLinksBrk = chkbox[1];
  PictureBox*& chkboxMediaReport = chkbox[2];
  PictureBox*& chkboxStatGen = chkbox[3];
  PictureBox*& chkboxRouteNav = chkbox[4];
  QLabel* lblDesc = nullptr;
  QFrame* Frame1 = nullptr;
  QWidget* Shape1 = nullptr;
  QTimer* Timer1 = nullptr;

  // The mark of a stage turns to done.
  void MarkDone(ReportStage stage);
  PictureBox* Mark(ReportStage stage) const { return chkbox[static_cast<int>(stage) - 1]; }

  // Moves the bar one step inside the frame.
  void ShowMeter();
  float Shape1Left() const { return shape1_left_; }
  void SetShape1Left(float twips);

  // The report step's end as this page sees it: both meter timers stop after
  // their next step.
  bool ReportFinished() const { return report_finished_; }
  void SetReportFinished(bool finished) { report_finished_ = finished; }

  void Timer1_Timer();
  // The help icons of rows 1 to 5.
  void hlp_Click(int row);

 private:
  float shape1_left_ = kBarLeft;
  bool report_finished_ = false;
};

}  // namespace tovalin
