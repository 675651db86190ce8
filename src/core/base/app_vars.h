// The program's shared state: the application variables and the hidden lists
// (the keywords and the word lists), which the desktop's pages and start-up
// fill. A run takes its settings and lists from them once, at its start
// (RunSettings). Plain data, no Qt.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tovalin {

struct AppVarsData {
  // <App>: the program's own folder, absolute, ending in '/'.
  std::string AppPath;

  // Page frame and start-up.
  std::string ShowWelcome;  // "1", "0" or "" as stored
  std::string AppTitle;
  int StdWidth = 0;   // pixels
  int StdHeight = 0;  // pixels
  bool AskBeforeExit = true;

  // Project identity.
  std::string ProjNum;  // "0001", ...
  std::string ProjectName;
  std::string DomainName;   // cleaned: no scheme, no "www.", no trailing slash
  std::string ProjectMode;  // "create" or "load"
  std::string SiteDir;      // absolute, ends in '/'
  long TotalKeywords = 0;

  // Run settings.
  long KeywordsPerFilename = 0;
  bool UsingCorvane = false;

  // Run state.
  bool CancelRun = false;
};

// The hidden data form: string lists.
struct ListsForm {
  std::vector<std::string> lstKeywords;
  std::vector<std::string> ListDomainExtensions;
  std::vector<std::string> ListLinkTrash;
  std::vector<std::string> ListIndexes;
  std::vector<std::string> lstMediaExtensions;
};

extern AppVarsData AppVars;
extern ListsForm frmLists;

// <App>/NNNN_store/ and <App>/NNNN/ of the current project.
std::string StorePath();
// <App>/NNNN_store/ of project number.
std::string StorePath(std::string_view number);
std::string NewSitePath();

// The product web site and the support address (settings of the product).
extern const char* const kProductSiteDomain;
extern const char* const kSupportEmail;

}  // namespace tovalin
