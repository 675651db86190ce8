// What a run works with, taken once when it starts: the pages of the desktop
// may change the shared state while the run's threads go on, and a run must
// not see its folders or its domain change under it.
#pragma once

#include <string>
#include <vector>

namespace tovalin {

struct RunSettings {
  std::string appPath;  // <App>/, ends in '/'
  std::string project;  // "0001"
  std::string projectName;
  std::string siteDir;  // the site folder, ends in '/'; the run's check makes it the real path
  std::string newSite;  // <App>/NNNN/
  std::string store;    // <App>/NNNN_store/
  std::string domain;   // cleaned: no scheme, no "www.", no trailing slash
  long keywordsPerFilename = 0;
  bool usingCorvane = false;
  std::vector<std::string> keywords;
  // The global lists the link model and the media counts go by, as start-up
  // loaded them (frmLists).
  std::vector<std::string> ListDomainExtensions;
  std::vector<std::string> ListLinkTrash;
  std::vector<std::string> ListIndexes;
  std::vector<std::string> lstMediaExtensions;
};

// The current project's settings as AppVars and frmLists hold them now.
RunSettings CurrentRunSettings();

}  // namespace tovalin
