/*
 * Loads a stored project from its store folder, file by file, into a Project, and saves each part
 * back with the writer for its format. ProjectFilePath maps each ProjectFile to a name in
 * StorePath(number). LoadProject reads the value files through ReadTextFile, the keyword list
 * through ReadKeywordFile and the filters through LoadFilters, which falls back to DefaultFilters.
 * LeadingNumber and KeywordsPerFilenameOf turn the saved keywords-per-file-name text into a count.
 */
#include "core/project/project.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/base/app_vars.h"
#include "core/base/strings.h"
#include "core/base/text_encoding.h"
#include "core/disk/file_services.h"
#include "core/project/keyword_file.h"
#include "core/project/project_files.h"
#include "core/project/settings.h"

namespace tovalin {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Any status but Ok gives empty text, so a missing value file and one without its end mark read
// alike.
std::string Value(const std::string& path) {
  const ValueFile file = ReadTextFile(path);
  return file.status == ValueFile::Status::Ok ? file.value : std::string();
}

}  // namespace

std::string ProjectFilePath(std::string_view number, ProjectFile file) {
  const std::string store = StorePath(number);
  switch (file) {
    case ProjectFile::Name: return store + std::string(number) + ".name";
    case ProjectFile::Domain: return store + std::string(number) + ".dom";
    case ProjectFile::SiteFolder: return store + std::string(number) + ".dir";
    case ProjectFile::Keywords: return store + std::string(number) + ".key";
    case ProjectFile::KeywordsPerFileName: return store + kKeywordsPerFileNameFile;
    case ProjectFile::Settings: return store + "variables.sav";
    case ProjectFile::Filters: return store + "filters.lst";
  }
  return store;
}

Project LoadProject(const std::string& number) {
  auto path = [&](ProjectFile file) { return ProjectFilePath(number, file); };
  Project project;
  project.number = number;
  project.name = Value(path(ProjectFile::Name));
  project.domain = Value(path(ProjectFile::Domain));
  // Older versions stored the domain as typed ("http://www.Example.com/").
  if (std::string clean = CleanDomain(project.domain); !clean.empty()) project.domain = std::move(clean);
  project.siteFolder = Value(path(ProjectFile::SiteFolder));

  // keywords is engaged as soon as the file exists; when ReadKeywordFile cannot load it, it stays
  // empty with keywordsNotTextAt at 0.
  if (FileExists(path(ProjectFile::Keywords))) {
    project.keywords.emplace();
    // Read as the keyword page reads it: an older Latin-1 list gives the
    // keywords the page shows, not its raw bytes.
    if (auto file = ReadKeywordFile(path(ProjectFile::Keywords))) {
      if (file->isText)
        *project.keywords = std::move(file->keywords);
      else
        project.keywordsNotTextAt = file->badLine;
    }
  }

  const std::string perName = ReadTextFile(path(ProjectFile::KeywordsPerFileName)).text();
  // The stored text "filenotexist", in any letter case, stands for the default count 3.
  project.keywordsPerFileNameText = LowerAscii(perName) == "filenotexist" ? std::string(1, '3') : perName;
  // Example: "2.5" gives 2.5, rounded up to 3.
  project.keywordsPerFileName = KeywordsPerFilenameOf(LeadingNumber(project.keywordsPerFileNameText));

  project.usingCorvane = GetVariableIn(path(ProjectFile::Settings), "UsingCorvane") == "True";

  project.filters = LoadFilters(number, &project.filtersProblem);
  return project;
}

StringList LoadFilters(const std::string& number, std::string* problem) {
  if (problem) problem->clear();
  const std::string path = ProjectFilePath(number, ProjectFile::Filters);
  if (!FileExists(path)) return DefaultFilters();
  const auto bytes = LoadFile(path);
  if (!bytes) return DefaultFilters();
  const DecodedText text = DecodeText(*bytes);
  // The list is split from the raw bytes; the decoding only decides whether the file is text. The
  // checks below run in order: not text, then empty, then no line ended by a CR.
  StringList filters = SplitList(*bytes);
  std::string why;
  if (!text.isText)
    why = "its file-extension filters cannot be read: line " + std::to_string(text.badLine) +
          " of their file holds a character that no text file holds.";
  else if (bytes->empty())
    why = "its file-extension filters cannot be read: their file is empty.";
  else if (filters.empty())
    why = "its file-extension filters cannot be read: no line of their file ends with a line break.";
  // A missing or unreadable file returns the defaults above with problem clear; only a damaged
  // file gives the defaults with a reason.
  if (why.empty()) return filters;
  if (problem) *problem = std::move(why);
  return DefaultFilters();
}

std::string DamagedFileMessage(const std::string& number, const std::string& projectName, const std::string& wrong,
                               const std::string& path, const std::string& todo) {
  return "Project " + number + (projectName.empty() ? std::string() : " (" + projectName + ")") + ":  " + wrong +
         "\r\n\r\n" + path + "\r\n\r\n" + todo;
}

bool SaveProjectName(const std::string& number, std::string_view name) {
  return WriteTextFile(ProjectFilePath(number, ProjectFile::Name), name) == 0;
}

bool SaveDomain(const std::string& number, std::string_view domain) {
  return WriteTextFile(ProjectFilePath(number, ProjectFile::Domain), domain) == 0;
}

bool SaveSiteFolder(const std::string& number, std::string_view folder) {
  return WriteTextFile(ProjectFilePath(number, ProjectFile::SiteFolder), folder) == 0;
}

bool SaveKeywords(const std::string& number, const StringList& keywords) {
  return SaveListAt(ProjectFilePath(number, ProjectFile::Keywords), keywords) == 0;
}

bool SaveKeywordsPerFileName(const std::string& number, std::string_view typed) {
  // The text carries an end mark of its own, so the file holds two.
  return WriteTextFile(ProjectFilePath(number, ProjectFile::KeywordsPerFileName), std::string(typed) + "[]") == 0;
}

bool SaveUsingCorvane(const std::string& number, bool on) {
  return SaveVariableIn(ProjectFilePath(number, ProjectFile::Settings), "UsingCorvane", on ? "True" : "False") == 0;
}

bool SaveFilters(const std::string& number, const StringList& filters) {
  return SaveListAt(ProjectFilePath(number, ProjectFile::Filters), filters) == 0;
}

double LeadingNumber(std::string_view text) {
  // Blanks are dropped anywhere, not only in front: "1 2" reads as 12 and "- 5" as -5. A CR is
  // kept and ends the number.
  std::string chars;
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n') chars += c;

  std::size_t i = 0;
  bool negative = false;
  if (i < chars.size() && (chars[i] == '+' || chars[i] == '-')) negative = chars[i++] == '-';
  std::string number;
  bool point = false;
  bool digits = false;
  // Takes digits and the first point only: "1.2.3" stops at the second point and gives 1.2.
  for (; i < chars.size(); ++i) {
    if (IsDigit(chars[i])) {
      number += chars[i];
      digits = true;
    } else if (chars[i] == '.' && !point) {
      number += '.';
      point = true;
    } else {
      break;
    }
  }
  // A sign or point with no digit, such as "-.", gives 0.
  if (!digits) return 0;
  // The power of ten of the first significant digit, for a number too large
  // or too small for a double.
  const std::size_t dot = number.find('.');
  const std::string whole = number.substr(0, dot);
  const std::size_t firstWhole = whole.find_first_not_of('0');
  long magnitude = 0;
  if (firstWhole != std::string::npos) {
    // Example: "00123.4" has whole part "00123" with its first nonzero digit at index 2, so
    // magnitude is 5 - 2 - 1 = 2; "0.005" has no nonzero whole digit, its 5 at index 4 and the dot
    // at 1, so magnitude is -3.
    magnitude = static_cast<long>(whole.size() - firstWhole) - 1;
  } else if (dot != std::string::npos) {
    const std::size_t firstFraction = number.find_first_not_of('0', dot + 1);
    magnitude = firstFraction == std::string::npos ? 0 : -static_cast<long>(firstFraction - dot);
  }
  if (i < chars.size() && (chars[i] == 'e' || chars[i] == 'E')) {
    std::size_t j = i + 1;
    std::string exponent = "e";
    bool negativeExponent = false;
    if (j < chars.size() && (chars[j] == '+' || chars[j] == '-')) {
      negativeExponent = chars[j] == '-';
      exponent += chars[j++];
    }
    // An "e" without digits after it ends the number before it.
    if (j < chars.size() && IsDigit(chars[j])) {
      long power = 0;
      while (j < chars.size() && IsDigit(chars[j])) {
        // Capped at 1000000 so the long cannot overflow; a power that large is far outside a
        // double's range either way.
        power = std::min(power * 10 + (chars[j] - '0'), 1000000L);
        exponent += chars[j++];
      }
      // Appended only when digits follow, so "3e" and "3e+" read as 3.
      number += exponent;
      magnitude += negativeExponent ? -power : power;
    }
  }
  double value = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  (void)end;
  // Only the sign of magnitude decides an out-of-range result: "1e400" becomes infinity and
  // "1e-400" becomes 0. The sign, taken off before parsing, is put back at the end, so "-1e400"
  // gives minus infinity.
  if (ec == std::errc::result_out_of_range)
    value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  else if (ec != std::errc())
    value = 0;
  return negative ? -value : value;
}

std::optional<int> WholeNumberUpTo99(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::nullopt;
  const std::string typed = text.substr(first, text.find_last_not_of(" \t") - first + 1);
  // Examples: " 7 " and "07" give 7; "100", "-1" and "5.0" give nothing.
  if (typed.size() > 2) return std::nullopt;
  int value = 0;
  for (char c : typed) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

long KeywordsPerFilenameOf(double number) {
  if (std::isnan(number)) return 0;
  // Well inside what a double can tell apart near the ends of a long.
  constexpr double kBound = 9.0e18;
  // Infinities from LeadingNumber land in these two bounds too, becoming the largest or smallest
  // long.
  if (number >= kBound) return std::numeric_limits<long>::max();
  if (number <= -kBound) return std::numeric_limits<long>::min();
  // Rounds up: 2.1 gives 3 and -2.5 gives -2.
  return static_cast<long>(std::ceil(number));
}

}  // namespace tovalin
