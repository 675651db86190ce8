// The project files behind the first wizard pages: numbering and making a
// project, the saved-project list, and the site folder. No Qt here, so the
// rules can be tested without windows.
//
// Only the project number ever becomes part of a path; the name and the
// domain the user typed are stored as they are and never name a file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovalin {

// The domain a user typed, as the project stores it: blanks around it, any
// scheme ("https://", "HTTP://"), a leading "www.", a path, a user part and a
// port taken off, and lower case ("HTTPS://www.Example.com:8080/a/" gives
// "example.com"). Empty text when nothing is left; empty text with *problem
// telling why for a value that is still no host name (blanks inside, a
// "file:" address).
std::string CleanDomain(std::string_view typed, std::string* problem = nullptr);

// Why host cannot be a host name, or empty text when it can: parts between
// dots of 1 to 63 letters, digits and hyphens, none beginning or ending with
// a hyphen, 253 bytes in all (a trailing dot aside). Bytes above ASCII count
// as letters, for a name typed in its own script. CleanDomain refuses what
// this refuses; a run checks a stored domain with it.
std::string HostNameProblem(std::string_view host);

// The lowest project number, from "0001" on, whose new-site folder
// <App>/NNNN/ does not exist; nullopt when every number the counter can reach
// is taken.
std::optional<std::string> FirstFreeProjectNumber();

// Makes <App>/NNNN/ and <App>/NNNN_store/ for the lowest free number and
// writes NNNN.name and NNNN.dom into the store. On a failure it shows the
// error report, removes the folders it made itself and returns nullopt.
std::optional<std::string> CreateProject(const std::string& projectName, const std::string& domainName);

struct SavedProject {
  std::string number;
  std::string name;
  std::string domain;
};

// A project's name or domain file that the list could not read: missing, or
// without the end mark "[]". Its value is listed as empty text.
struct DamagedProjectFile {
  std::string number;
  std::string path;
  bool isName = false;   // else the domain file
  bool missing = false;  // else there, but without its end mark
};

// The projects whose store folders exist, from 0001 up to the first gap.
// Nothing is reported: a name or domain file that cannot be read is listed as
// empty text and added to damaged, for one message about them all.
std::vector<SavedProject> ReadProjectList(std::vector<DamagedProjectFile>& damaged);

// Where the site-folder page opens: the folder saved for the current project,
// else volumeRoot + "!!/" when that exists, else <App>. A saved folder that is
// gone opens at the nearest folder above it that is still there (but not at
// "/" nor in <App>); *problem then says what is wrong with the project's
// .dir file, as it does for one that has lost its end mark.
std::string StartFolderForSitePage(const std::string& volumeRoot, std::string* problem = nullptr);

// The volume (a mount point, ending in '/') that holds folder: the deepest of
// volumes that folder lies in; "/" when none does.
std::string VolumeOf(const std::string& folder, const std::vector<std::string>& volumes);

enum class SiteFolderCheck { Ok, Unreadable, HoldsApp, InsideApp };

// Where a site folder comes from: picked from a listing on the site-folder
// page (it must be listable), or read back from the project store by a run
// (it may be spelt in another letter case than the disk's).
enum class SiteFolderFrom { Listing, Store };

// Where a site folder lies against <App>, both in their symlink-free forms
// with a trailing '/'. The site folder may neither hold <App> nor lie inside
// it: the run would expand its own work.
struct SiteFolderPlace {
  SiteFolderCheck check = SiteFolderCheck::Unreadable;
  std::string folder;  // empty when it was not found
  std::string app;     // <App> as given when it was not found
};
SiteFolderPlace PlaceSiteFolder(const std::string& folder, SiteFolderFrom from);

// Whether folder, picked from a listing, may be the site folder. On Ok,
// canonical holds its symlink-free form with a trailing '/'.
SiteFolderCheck CheckSiteFolder(const std::string& folder, std::string* canonical);

}  // namespace tovalin
