#include "gui/browser/frmReport.h"

#include <QCloseEvent>

#include "core/base/app_vars.h"
#include "core/base/error_report.h"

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

void frmReport::Close_Report_Click() { ExitProgram(); }

void frmReport::closeEvent(QCloseEvent* event) {
  // Yes ends the program inside ExitProgram; coming back means No.
  ExitProgram();
  event->ignore();
}

}  // namespace tovalin
