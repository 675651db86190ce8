// What the report step tells the progress page. The core calls it from the
// thread that runs the step; a window that implements it hands the calls on
// to its own thread.
#pragma once

#include <string>

namespace tovalin {

// The five stages, numbered as the progress page lists them; each names the
// mark picture that turns to done.
enum class ReportStage : int {
  LinksExt = 1,     // chkboxLinksExt: external-links report
  LinksBrk = 2,     // chkboxLinksBrk: broken-links report
  MediaReport = 3,  // chkboxMediaReport
  StatGen = 4,      // chkboxStatGen: the summary report
  RouteNav = 5,     // chkboxRouteNav: the new site's links made relative, done as the walk wrote it
};

class ReportProgress {
 public:
  virtual ~ReportProgress() = default;
  // The step begins: show the page with five pending marks, start the meter.
  virtual void Started() {}
  // A stage is over (also one that was skipped or had no template).
  virtual void StageDone(ReportStage stage) { (void)stage; }
  // Every stage ran and every report asked for was written. The meter stops.
  virtual void Finished() {}
  // The step ended without finishing; why says what went wrong. The meter
  // stops, and the step may be run again.
  virtual void Failed(const std::string& why) { (void)why; }
};

}  // namespace tovalin
