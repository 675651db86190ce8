// Keyworded page names and copies: for an internal page link, a new name made
// of a six-digit random number and randomly chosen keywords (or dictionary
// words when the Corvane option is on), a copy of the linked page under that
// name in the new site, and the tag pointed at the copy.
//
// New names are one file-name component of at most 255 bytes, their ASCII
// letters lower case. A word is refused only where it could not be part of a
// file name (a '/', a control byte or NUL, the words "." and ".."); anything
// else a keyword holds goes into the name as typed, and into the link
// percent-encoded (EncodeNameForLink).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/links/link_extraction.h"

namespace tovalin {

inline constexpr std::size_t kMaxNameBytes = 255;

// Why GetNewKeywordedFilename gave no name.
enum class NameProblem {
  None,
  TooLong,  // the number and the extension alone exceed kMaxNameBytes
};

// "451534-rates-refinance-mortgage.htm" for origName "page.htm": the token
// PadNumber(RandomNumber(999999), 6), then "-" and a word for each word
// placed, then origName from its last '.' on (all of origName without '.').
// Sets AppVars.LastRandomNumber and AppVars.KeywordsPlaced, and lowers
// AppVars.KeywordsPerFilename for good when it exceeds origName's length.
// Words come from frmLists.lstKeywords, or with AppVars.UsingCorvane from
// frmLists.lstDictionary (dictionary.lst, read again only when the file
// changes) minus the keywords. Each item is tried at most once per name; a
// word already contained in the name (ignoring case) is refused. When no word
// is left, the name is finished with the words placed so far (the number
// alone is a name). Empty text, with *problem set, when no name can be made.
std::string GetNewKeywordedFilename(const std::string& origName, NameProblem* problem = nullptr);

// A new name as it goes into a link value: every byte that would end or
// change the value or the URL (quote marks, '<', '>', '?', '#', '%', '&',
// '\\', blanks, backquote, control bytes, bytes from 0x80 on) as a percent
// escape, so that a browser reaches the file of that name.
std::string EncodeNameForLink(std::string_view name);

// A link value cut where a new name goes: value = head + old name + rest.
// In place of origName (ignoring case), else before a query, else at the end
// of a folder link, else after a domain link to a folder. A value holding
// '/' is handled in '\\' form and given back with '/'. nullopt, after the
// error report where one applies (naming reportTag), when there is no place.
struct NameSplit {
  std::string head;
  std::string rest;
};
std::optional<NameSplit> SplitLinkAtName(const std::string& origName, std::string_view value,
                                         std::string_view reportTag);

// Copies the target page of link (its file origName) from the site folder into
// the target's own folder of the new site (its folders named as on disk),
// under newName. While a file of that name exists there, the number in the
// name is drawn afresh (ReplaceRandomNumber); *finalName receives the name
// the copy got. 0 when the copy was made, 1 when not: a missing source
// counts one broken link, a failed copy shows "Error copying:" and counts a
// write error; a hidden target, or one below a hidden folder, is never copied
// (the new site holds it as it is) and counts nothing. Reads only below SiteDir, writes
// only below <App>/NNNN/.
// found: the source as isLinkBroken found it on disk for this link, which
// spares a second lookup; looked up here when not given. *diskFolder
// receives the target's folder below the site root as it is on disk.
int CreateNewlyKeywordedFile(const std::string& link, const std::string& newName, const std::string& origName,
                             std::string* finalName = nullptr, const std::string* found = nullptr,
                             std::string* diskFolder = nullptr);

// Makes the folder (absolute, below <App>/NNNN/) level by level under exactly
// this spelling, reusing levels that exist; folders made or seen before are
// remembered. False when it could not be made or leaves the new site.
bool EnsureNewSiteFolder(const std::string& folder);

// Copies written behind the run that failed, each reported as a copy that
// fails at once is ("Unable to copy file:" and "Error copying:") and counted
// in WriteErrors. Their pages keep the new names.
void ReportFailedCopies();

}  // namespace tovalin
