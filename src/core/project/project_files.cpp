/*
 * Manages the set of numbered projects: it cleans and checks a typed domain, finds and creates the
 * next project's folders, lists saved projects and places a site folder relative to the
 * application folder. CreateProject takes the first number with no site folder under
 * AppVars.AppPath, makes that folder and then the store, writes the name and domain, and removes
 * what it made when a step fails. ReadProjectList walks store folders upward from number 1.
 * PlaceSiteFolder resolves both paths to canonical ones before comparing them, and
 * StartFolderForSitePage and CheckSiteFolder build on it.
 */
#include "core/project/project_files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "core/base/app_vars.h"
#include "core/base/error_report.h"
#include "core/base/random.h"
#include "core/base/strings.h"
#include "core/disk/file_services.h"
#include "core/project/project.h"
#include "core/project/settings.h"

namespace tovalin {

namespace {

// Project numbers are counted in a 16-bit counter; numbers beyond its reach
// are never probed.
constexpr long kLastProjectNumber = 32766;

std::string ProjectNumber(long n) { return PadNumber(n, 4); }

}  // namespace

std::string CleanDomain(std::string_view typed, std::string* problem) {
  if (problem) problem->clear();
  auto refuse = [&](std::string why) {
    if (problem) *problem = std::move(why);
    return std::string();
  };
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  std::string_view s = typed;
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  // Schemes in any letter case, as often as they were typed.
  for (;;) {
    std::size_t i = 0;
    while (i < s.size() &&
           (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '+' || s[i] == '-' || s[i] == '.'))
      ++i;
    // A scheme must start with a letter and be followed by ':'; otherwise the text is taken as the
    // host and the loop ends.
    if (i == 0 || i >= s.size() || s[i] != ':' || !std::isalpha(static_cast<unsigned char>(s[0]))) break;
    if (EqualsNoCase(s.substr(0, i), "file"))
      return refuse("A file address is not a domain name.  Type the domain of your site, such as example.com.");
    if (s.substr(i + 1, 2) != "//") break;  // "example.com:8080": a port, not a scheme
    s.remove_prefix(i + 3);
  }
  while (s.size() >= 4 && EqualsNoCase(s.substr(0, 4), "www.")) s.remove_prefix(4);
  s = s.substr(0, s.find_first_of("/\\?#"));
  // This runs after the path is cut, so an '@' inside a path is ignored; "user@host" keeps "host".
  if (const std::size_t at = s.rfind('@'); at != std::string_view::npos) s.remove_prefix(at + 1);
  if (const std::size_t colon = s.find(':'); colon != std::string_view::npos) s = s.substr(0, colon);
  while (!s.empty() && s.back() == '.') s.remove_suffix(1);
  std::string domain = LowerAscii(s);
  if (domain.empty()) return domain;  // nothing typed, or nothing but a scheme, "www." or a path
  // A refusal also returns empty, but with problem set; an empty result with problem clear means
  // there was nothing to check.
  if (std::string why = HostNameProblem(domain); !why.empty()) return refuse(std::move(why));
  return domain;
}

std::string HostNameProblem(std::string_view host) {
  // A long value is quoted by its start: the message stays readable.
  const auto quoted = [](std::string_view text) {
    constexpr std::size_t kShown = 20;
    if (text.size() <= kShown) return "\"" + std::string(text) + "\"";
    std::size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    return "\"" + std::string(text.substr(0, cut)) + "...\"";
  };
  const std::string notOne = quoted(host) + " is not a domain name: ";
  // One trailing dot, the root form, is allowed: "example.com." is checked as "example.com", while
  // a lone "." stays as it is and is refused as empty.
  const std::string_view whole = host.size() > 1 && host.back() == '.' ? host.substr(0, host.size() - 1) : host;
  if (whole.empty() || whole == ".")
    return "A domain name cannot be empty.  Type the domain of your site, such as example.com.";
  if (whole.size() > 253)
    return notOne + "a domain name holds at most 253 characters, and this one holds " + std::to_string(whole.size()) +
           ".";
  for (const char ch : whole) {
    const auto c = static_cast<unsigned char>(ch);
    // Bytes from 0x80 up pass, so a name written in UTF-8 letters is accepted here.
    const bool ok = std::isalnum(c) || c == '-' || c == '.' || c >= 0x80;
    if (!ok)
      return notOne + "a domain holds letters, digits, hyphens and dots only, such as example.com" +
             (c > 0x20 && c < 0x7f ? std::string(", not \"") + ch + "\"." : std::string("."));
  }
  std::size_t start = 0;
  // The loop runs while start <= size so that the part after a final dot is checked: "a.b" checks
  // "a", then "b", and ends with start at 4, while "a..b", ".a" and "a.b.." each give an empty
  // part.
  while (start <= whole.size()) {
    const std::size_t dot = std::min(whole.find('.', start), whole.size());
    const std::string_view label = whole.substr(start, dot - start);
    if (label.empty())
      return notOne + "it has an empty part between its dots.  Type the domain of your site, such as example.com.";
    if (label.size() > 63)
      return notOne + "each part between its dots holds at most 63 characters, and " + quoted(label) + " holds " +
             std::to_string(label.size()) + ".";
    if (label.front() == '-' || label.back() == '-')
      return notOne + "a part between its dots cannot begin or end with a hyphen, as " + quoted(label) + " does.";
    start = dot + 1;
  }
  return {};
}

std::optional<std::string> FirstFreeProjectNumber() {
  // The first gap wins, not one past the highest number; the probe is the site folder, not the
  // store.
  for (long n = 1; n <= kLastProjectNumber; ++n) {
    std::string number = ProjectNumber(n);
    if (!ifDirExists(AppVars.AppPath + number + "/")) return number;
  }
  return std::nullopt;
}

std::optional<std::string> CreateProject(const std::string& projectName, const std::string& domainName) {
  auto number = FirstFreeProjectNumber();
  if (!number) return std::nullopt;
  const std::string siteFolder = AppVars.AppPath + *number + "/";
  const std::string storeFolder = StorePath(*number);
  // A store folder left without its new-site folder is taken over, so it must
  // survive a failure here.
  const bool storeWasThere = ifDirExists(storeFolder);

  auto undo = [&] {
    // The store is removed only when this call made it; the site folder, which was free when
    // probed, is removed on every failure.
    if (!storeWasThere) RemoveEmptyFolder(storeFolder);
    RemoveEmptyFolder(siteFolder);
  };
  auto folderFailed = [&](const std::string& folder) {
    // errno is read first, before ReportError or undo can change it.
    const int error = errno;
    ReportError({"An error occured while trying to create the directory:", folder, SystemErrorText(error),
                 "btnNext_Click.frmCreate"});
    undo();
    return std::nullopt;
  };

  // The site folder is made first, so a failure making the store also undoes it.
  if (!MakeDir(siteFolder)) return folderFailed(siteFolder);
  if (!MakeDir(storeFolder)) return folderFailed(storeFolder);

  auto fileFailed = [&](ProjectFile file) {
    const int error = errno;
    ReportError({"An error occured while trying to write the file:", ProjectFilePath(*number, file),
                 SystemErrorText(error), "btnNext_Click.frmCreate"});
    undo();
    return std::nullopt;
  };
  if (!SaveProjectName(*number, projectName)) return fileFailed(ProjectFile::Name);
  if (!SaveDomain(*number, domainName)) return fileFailed(ProjectFile::Domain);
  // Only the name and domain files are written; LoadProject reads the other parts with their
  // defaults.
  return number;
}

namespace {

// The value of a project's name file (kind < 1) or domain file; empty text,
// with the file noted in damaged, when it cannot be read.
std::string ReadProjectValue(const std::string& number, int kind, std::vector<DamagedProjectFile>& damaged) {
  const std::string path = ProjectFilePath(number, kind < 1 ? ProjectFile::Name : ProjectFile::Domain);
  const bool missing = !FileExists(path);
  if (!missing) {
    ValueFile file = ReadTextFile(path);
    if (file.status == ValueFile::Status::Ok) return std::move(file.value);
  }
  // A file that exists but does not read Ok, such as one without its end mark, is noted with
  // missing false.
  damaged.push_back({number, path, kind < 1, missing});
  return {};
}

}  // namespace

namespace {

// The projects from 0001 up to the first number without a store folder, each
// name and domain read by read(number, kind).
template <class Read>
std::vector<SavedProject> ListProjects(Read read) {
  std::vector<SavedProject> projects;
  for (long n = 1; n <= kLastProjectNumber; ++n) {
    std::string number = ProjectNumber(n);
    if (!ifDirExists(StorePath(number))) break;
    SavedProject project;
    // The name is read before the domain, so a project's damaged name file is listed before its
    // domain file.
    project.name = read(number, 0);
    project.domain = read(number, 1);
    project.number = std::move(number);
    projects.push_back(std::move(project));
  }
  return projects;
}

}  // namespace

std::vector<SavedProject> ReadProjectList(std::vector<DamagedProjectFile>& damaged) {
  return ListProjects([&](const std::string& number, int kind) { return ReadProjectValue(number, kind, damaged); });
}

std::string StartFolderForSitePage(const std::string& volumeRoot, std::string* problem) {
  if (problem) problem->clear();
  const ValueFile file = ReadTextFile(ProjectFilePath(AppVars.ProjNum, ProjectFile::SiteFolder));
  const std::string saved = file.status == ValueFile::Status::Ok ? file.value : std::string();
  // The saved folder is used only when it still exists, and is returned with a trailing slash.
  if (!saved.empty() && ifDirExists(saved)) return AddSlash(saved);
  if (file.status == ValueFile::Status::NoMark && problem)
    *problem = "the file that holds its site folder has lost its end mark [], so the folder saved in it is not known.";
  if (!saved.empty()) {
    if (problem) *problem = "the site folder saved for it, " + saved + ", is missing.";
    // Near where the site was, where it may have been moved or renamed.
    std::string above = AddSlash(saved);
    // Climbs one parent at a time: "/a/b/c/" gives "/a/b/", then "/a/", then "/", where the loop
    // stops, so the root is never taken. The first existing parent is used unless it lies inside
    // the application folder.
    while (above.size() > 1) {
      above = above.substr(0, above.find_last_of('/', above.size() - 2) + 1);
      if (above.size() <= 1) break;
      if (ifDirExists(above)) {
        if (PlaceSiteFolder(above, SiteFolderFrom::Store).check != SiteFolderCheck::InsideApp) return above;
        break;
      }
    }
  }
  // With no usable saved folder: "!!/" at the volume root if it exists, else the application
  // folder.
  const std::string bang = AddSlash(volumeRoot) + "!!/";
  if (ifDirExists(bang)) return bang;
  return AppVars.AppPath;
}

std::string VolumeOf(const std::string& folder, const std::vector<std::string>& volumes) {
  // The longest volume root holding the folder wins: for "/media/usb/site" with volumes "/media"
  // and "/media/usb", the result is "/media/usb/"; with no match the result is "/".
  std::string best = "/";
  for (const auto& volume : volumes) {
    const std::string root = AddSlash(volume);
    if (root.size() > best.size() && IsInsideRoot(root, folder)) best = root;
  }
  return best;
}

SiteFolderPlace PlaceSiteFolder(const std::string& folder, SiteFolderFrom from) {
  // Only a stored path gets a second try with its letter case resolved; a typed or listed one must
  // exist as given.
  const auto real = [from](const std::string& path) -> std::optional<std::string> {
    if (path.empty()) return std::nullopt;
    if (auto found = CanonicalFolder(path)) return found;
    if (from != SiteFolderFrom::Store) return std::nullopt;
    // Stored in another letter case than the disk has.
    if (auto found = ResolveCase(path)) return CanonicalFolder(*found);
    return std::nullopt;
  };
  SiteFolderPlace place;
  place.app = real(AppVars.AppPath).value_or(AppVars.AppPath);
  const auto site = real(folder);
  // A folder that cannot be resolved returns with folder empty and check left at its default.
  if (!site) return place;
  place.folder = *site;
  // A listed folder must also be listable; if it is not, folder is set but check stays at its
  // default.
  if (from == SiteFolderFrom::Listing && !CanListFolder(*site)) return place;
  if (IsInsideRoot(place.app, *site))
    place.check = SiteFolderCheck::InsideApp;
  else if (IsInsideRoot(*site, place.app))
    place.check = SiteFolderCheck::HoldsApp;
  else
    place.check = SiteFolderCheck::Ok;
  return place;
}

SiteFolderCheck CheckSiteFolder(const std::string& folder, std::string* canonical) {
  const SiteFolderPlace place = PlaceSiteFolder(folder, SiteFolderFrom::Listing);
  // canonical is written only when the check is Ok.
  if (place.check == SiteFolderCheck::Ok && canonical) *canonical = place.folder;
  return place.check;
}

}  // namespace tovalin
