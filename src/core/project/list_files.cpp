/*
 * Reads and writes CR LF list files, and loads the current project's keyword and filter lists.
 * JoinList and SplitList define the text format. SaveList and LoadList build <App>/name.ext and
 * pass it to the ...At forms, which write the whole file or read it and split it.
 */
#include "core/project/list_files.h"

#include "core/base/app_vars.h"
#include "core/base/error_report.h"
#include "core/disk/file_services.h"
#include "core/project/keyword_file.h"
#include "core/project/project.h"

namespace tovalin {

namespace {
constexpr std::size_t kMaxListItems = 30001;

std::string ListPath(std::string_view ext, std::string_view name) {
  return AppVars.AppPath + std::string(name) + "." + std::string(ext);
}
}  // namespace

std::string JoinList(const StringList& list) {
  std::string text;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i) text += "\r\n";
    text += list[i];
  }
  return text + "\r\n";
}

StringList SplitList(std::string_view text) {
  StringList items;
  std::size_t pos = 0;
  // Example: "a\r\nb\r\n" gives a and b; "a\r\nb" gives only a; a lone "\r\n", as JoinList writes
  // an empty list, gives one empty item.
  while (items.size() < kMaxListItems) {
    std::size_t cr = text.find('\r', pos);
    if (cr == std::string_view::npos) break;
    items.emplace_back(text.substr(pos, cr - pos));
    // The character after the CR is taken as its LF, whatever it is.
    pos = cr + 2;
    // A CR as the last byte ends the list here; otherwise the next search finds no CR and stops
    // the loop.
    if (pos > text.size()) break;
  }
  return items;
}

int SaveList(std::string_view ext, std::string_view name, const StringList& list) {
  return SaveListAt(ListPath(ext, name), list);
}

int SaveListAt(std::string_view path, const StringList& list) { return WriteWholeFile(path, JoinList(list)) ? 0 : 1; }

int LoadList(std::string_view ext, std::string_view name, StringList& list) {
  return LoadListAt(ListPath(ext, name), list);
}

int LoadListAt(std::string_view path, StringList& list) {
  list.clear();
  // A missing file, an unreadable one and an empty one all give 0 items, with the list cleared.
  if (!FileExists(path)) return 0;
  auto text = LoadFile(path);
  if (!text) return 0;
  list = SplitList(*text);
  return static_cast<int>(list.size());
}

bool RefreshMasterKeywordList() {
  const std::string path = ProjectFilePath(AppVars.ProjNum, ProjectFile::Keywords);
  if (FileExists(path)) {
    // Read as the keyword page reads it, so that the run places the keywords
    // the page showed.
    const std::optional<KeywordFile> file = ReadKeywordFile(path);
    // The list is cleared before the check, so a file that is not text, or one ReadKeywordFile
    // cannot load, leaves it empty; the second case still returns true.
    frmLists.lstKeywords.clear();
    if (file && file->isText) {
      frmLists.lstKeywords = file->keywords;
    } else if (file) {
      ReportError({"The saved keyword list is not a text file:  line " + std::to_string(file->badLine) +
                       " holds a character that no text file holds.",
                   "", path, "", "RefreshMasterKeywordList.SaveLoad"});
      return false;
    }
    return true;
  }
  ReportError({std::string("There is no saved keyword list.  Report error at ") + kProductSiteDomain, "", path, "",
               "RefreshMasterKeywordList.SaveLoad"});
  return false;
}

StringList DefaultFilters() { return {"htm", "tml"}; }

StringList LoadFilterList() { return LoadFilters(AppVars.ProjNum); }

}  // namespace tovalin
