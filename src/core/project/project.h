// A stored project's values as the wizard pages leave them in
// <App>/NNNN_store/, read one way for the pages and the headless driver.
#pragma once

#include <string>
#include <string_view>

namespace tovalin {

inline constexpr const char* kKeywordsPerFileNameFile = "NumberOfKeywords.sav";

struct Project {
  std::string number;  // NNNN
  std::string name;
  std::string domain;
  std::string siteFolder;  // as stored; empty when the file is missing
  long keywordsPerFileName = 3;
  bool usingCorvane = false;
};

// The values of project number from store (its NNNN_store/ folder, ending in
// '/'). A missing value file leaves its field at the default.
Project ReadProject(const std::string& store, const std::string& number);

// The keywords-per-file-name text as stored ("3" when there is no file).
std::string StoredKeywordsPerFileName(const std::string& store);

// Corvane is on only when the project's variable is exactly "True", as the
// Corvane page writes it.
bool StoredUsingCorvane();

// The number a text begins with: blanks, tabs and line feeds anywhere are
// skipped; then an optional sign, digits with at most one decimal point and an
// optional exponent ("e", sign, digits). Reading stops at the first character
// that cannot continue the number; a text that does not begin with one gives
// 0. Only this decimal form is read: "inf", "nan" and hexadecimal give 0.
double LeadingNumber(std::string_view text);

// The number as a count of keywords: rounded up (the name gets words while
// fewer than the number are placed), and held within the range of a long, so
// that an absurd value reaches the engine as a large count, which it bounds.
long KeywordsPerFilenameOf(double number);

}  // namespace tovalin
