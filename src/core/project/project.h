// A stored project: its values as the wizard pages leave them in
// <App>/NNNN_store/, read by one function for the pages and the headless
// driver alike, and written part by part by the pages.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/project/list_files.h"

namespace tovalin {

inline constexpr const char* kKeywordsPerFileNameFile = "NumberOfKeywords.sav";

// The files of a project's store.
enum class ProjectFile {
  Name,                 // NNNN.name, a value file
  Domain,               // NNNN.dom, a value file
  SiteFolder,           // NNNN.dir, a value file
  Keywords,             // NNNN.key, a list file
  KeywordsPerFileName,  // NumberOfKeywords.sav, a value file with two end marks
  Settings,             // variables.sav (UsingCorvane)
  Filters,              // filters.lst, a list file
};

// <App>/NNNN_store/ + the file's name.
std::string ProjectFilePath(std::string_view number, ProjectFile file);

struct Project {
  std::string number;  // NNNN
  // The value files: empty when the file is missing or has no end mark.
  std::string name;
  std::string domain;
  std::string siteFolder;  // as stored
  // The keyword list as the keyword page shows it (ReadKeywordFile); nullopt
  // when there is no file, empty with keywordsNotTextAt set to the line that
  // shows it when the file is not text.
  std::optional<StringList> keywords;
  std::size_t keywordsNotTextAt = 0;
  // The keywords-per-file-name text as stored ("3" when there is no file),
  // and the count it gives.
  std::string keywordsPerFileNameText = "3";
  long keywordsPerFileName = 3;
  // On only when the setting is exactly "True", as the Corvane page writes it.
  bool usingCorvane = false;
  // filters.lst, or the defaults when the project has saved none or its file
  // is damaged; then filtersProblem says what is wrong with it.
  StringList filters;
  std::string filtersProblem;
};

// Project number as its store holds it.
Project LoadProject(const std::string& number);

// The parts of a project, each written whole into its store in the format
// the pages have always used. True when written; a missing store folder
// writes nothing.
bool SaveProjectName(const std::string& number, std::string_view name);
bool SaveDomain(const std::string& number, std::string_view domain);
bool SaveSiteFolder(const std::string& number, std::string_view folder);
// The list as given (the keyword page sorts it first).
bool SaveKeywords(const std::string& number, const StringList& keywords);
// The text as typed.
bool SaveKeywordsPerFileName(const std::string& number, std::string_view typed);
bool SaveUsingCorvane(const std::string& number, bool on);
bool SaveFilters(const std::string& number, const StringList& filters);
// The filters alone, as LoadProject reads them: filters.lst, or the defaults.
// A file that holds no list (not text, or no line ended by a line break)
// gives the defaults too, so that a run never goes with no filter for it;
// *problem then says what is wrong with it.
StringList LoadFilters(const std::string& number, std::string* problem = nullptr);

// The message about a file of a project's store that cannot be used as it
// stands: the project (its number, and its name when known), what is wrong,
// the file, and what the user can do.
std::string DamagedFileMessage(const std::string& number, const std::string& projectName, const std::string& wrong,
                               const std::string& path, const std::string& todo);

// The number a text begins with: blanks, tabs and line feeds anywhere are
// skipped; then an optional sign, digits with at most one decimal point and an
// optional exponent ("e", sign, digits). Reading stops at the first character
// that cannot continue the number; a text that does not begin with one gives
// 0. Only this decimal form is read: "inf", "nan" and hexadecimal give 0.
double LeadingNumber(std::string_view text);

// The number of keywords per file name as the desktop takes it: a whole
// number from 0 to 99, blanks and tabs around it aside; nothing for any other
// text.
std::optional<int> WholeNumberUpTo99(const std::string& text);

// The number as a count of keywords: rounded up (the name gets words while
// fewer than the number are placed), and held within the range of a long, so
// that an absurd value reaches the engine as a large count, which it bounds.
long KeywordsPerFilenameOf(double number);

}  // namespace tovalin
