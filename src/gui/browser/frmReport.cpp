#include "gui/browser/frmReport.h"

#include <QCloseEvent>

#include "core/base/app_vars.h"
#include "gui/frame/page_frame.h"

namespace tovalin {

frmReport::frmReport(QWidget* parent) : BrowserWindow(true, parent) {
  setObjectName("frmReport");
  connect(ReturnIndex, &QAction::triggered, this, [this] { ReturnIndex_Click(); });
  connect(V_Report, &QAction::triggered, this, [this] { V_Report_Click(); });
  LoadStep();
  FinalReportBrowser->Navigate(ReportPath());
}

QString frmReport::ReportPath() { return QString::fromStdString(StorePath() + "report.html"); }

void frmReport::ReturnIndex_Click() { FinalReportBrowser->Navigate(ReportPath()); }
void frmReport::V_Report_Click() { FinalReportBrowser->Navigate(ReportPath()); }

void frmReport::Close_Report_Click() {
  if (!closing_ends_program_) {
    close();
    return;
  }
  ExitProgramKeepingEdits();
}

void frmReport::CloseOnlyThisWindow() {
  closing_ends_program_ = false;
  setAttribute(Qt::WA_DeleteOnClose);
}

void frmReport::closeEvent(QCloseEvent* event) {
  if (!closing_ends_program_) {
    event->accept();
    return;
  }
  // Yes ends the program inside the call; coming back means No. A side
  // window still open is asked about its edits first.
  ExitProgramKeepingEdits();
  event->ignore();
}

}  // namespace tovalin
