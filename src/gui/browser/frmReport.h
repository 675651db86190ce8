// The report window: the last window of a run. It opens the project's summary
// report; closing it means leaving the program, unless the run was stopped
// and its page waits behind to run the project again.
#pragma once

#include <QString>

#include "gui/browser/frmBrowser.h"

namespace tovalin {

class frmReport : public BrowserWindow {
  Q_OBJECT

 public:
  // The load step: caption, full-screen size, layout, the summary report.
  explicit frmReport(QWidget* parent = nullptr);

  // <App>/NNNN_store/report.html of the current project number.
  static QString ReportPath();

  void ReturnIndex_Click();
  void V_Report_Click();
  // Asks the exit confirmation; on No nothing else happens.
  void Close_Report_Click() override;

  // Closing the window only closes it: the program goes on with the page
  // that opened it.
  void CloseOnlyThisWindow();
  bool ClosingEndsProgram() const { return closing_ends_program_; }

 protected:
  // Form_Unload: the exit confirmation; on No the window stays open.
  void closeEvent(QCloseEvent* event) override;

 private:
  bool closing_ends_program_ = true;
};

}  // namespace tovalin
