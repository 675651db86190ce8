// List files: one item per line, each line ended by CR LF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tovalin {

using StringList = std::vector<std::string>;

// The items joined by CR LF, followed by CR LF (an empty list: a lone CR LF).
std::string JoinList(const StringList& list);
// Items of a list file's text: at most 30001, each ended by CR and one more
// character; a last line without a line break is not taken.
StringList SplitList(std::string_view text);

// Writes <App>/name.ext; name may hold a subfolder ("0001_store/filters").
// 0 when written, 1 when not.
int SaveList(std::string_view ext, std::string_view name, const StringList& list);
// SaveList of a list file given by its full path.
int SaveListAt(std::string_view path, const StringList& list);

// Clears list and fills it from <App>/name.ext; the number of items read (0
// when the file is missing).
int LoadList(std::string_view ext, std::string_view name, StringList& list);
// LoadList of a list file given by its full path.
int LoadListAt(std::string_view path, StringList& list);

// Loads the current project's keyword file into frmLists.lstKeywords, read as
// the keyword page reads it (ReadKeywordFile). A missing file shows the
// missing-keyword-list report and keeps the list; a file that is not text is
// reported and leaves the list empty. True when loaded.
bool RefreshMasterKeywordList();

// The project's filter list: filters.lst of the store, or "htm" and "tml".
StringList LoadFilterList();

// The file-name filters of a project that has saved none.
StringList DefaultFilters();

}  // namespace tovalin
