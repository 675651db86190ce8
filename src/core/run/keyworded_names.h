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
#include <string>
#include <string_view>

#include "core/run/run_context.h"

namespace tovalin {

inline constexpr std::size_t kMaxNameBytes = 255;

// Why a keyword could not be part of a file name (a '/', a control byte,
// more than kMaxNameBytes bytes, the words "." and ".."), said for the
// user; empty when it can be.
std::string KeywordProblem(std::string_view keyword);

// Why GetNewKeywordedFilename gave no name.
enum class NameProblem {
  None,
  TooLong,  // the number and the extension alone exceed kMaxNameBytes
};

// "451534-rates-refinance-mortgage.htm" for origName "page.htm": the token
// PadNumber(RandomNumber(999999), 6), then "-" and a word for each word
// placed, then origName from its last '.' on (nothing when it holds no '.').
// Sets run.lastNumber and run.keywordsPlaced, and lowers
// run.keywordsPerFilename for the rest of the run when it exceeds origName's
// length. Words come from the run's keywords, or with its Corvane option from
// the run's <App>/dictionary.lst (read again only when the file changes)
// minus the keywords. Each item is tried at most once per name; a
// word already contained in the name (ignoring case) is refused. When no word
// is left, the name is finished with the words placed so far (the number
// alone is a name). Empty text, with *problem set, when no name can be made.
std::string GetNewKeywordedFilename(const std::string& origName, RunContext& run, NameProblem* problem = nullptr);

// A new name as it goes into a link value: every byte that would end or
// change the value or the URL (quote marks, '<', '>', '?', '#', '%', '&',
// '\\', blanks, backquote, control bytes, bytes from 0x80 on) as a percent
// escape, so that a browser reaches the file of that name.
std::string EncodeNameForLink(std::string_view name);

// Copies the target page of link (its file origName) from the site folder into
// the target's own folder of the new site (its folders named as on disk),
// under newName. While the new site's folder has that name, or the site's
// own folder has it in any letter case (the walk writes that file there
// too), the number in the name (run.lastNumber) is drawn afresh
// (ReplaceRandomNumber); *finalName receives the name
// the copy got. 0 when the copy was made, 1 when not: a missing source
// counts one broken link, a failed copy shows "Error copying:" and counts a
// write error; a hidden target, or one below a hidden folder, is never copied
// (the new site holds it as it is) and counts nothing. Reads only below the
// run's site folder, writes only below its new site, routed as the run writes.
// found: the source as isLinkBroken found it on disk for this link, which
// spares a second lookup; looked up here when not given. *diskFolder
// receives the target's folder below the site root as it is on disk.
int CreateNewlyKeywordedFile(RunContext& run, const std::string& link, const std::string& newName,
                             const std::string& origName, std::string* finalName = nullptr,
                             const std::string* found = nullptr, std::string* diskFolder = nullptr);

// Makes the folder (absolute, below the run's new site) level by level under
// exactly this spelling, reusing levels that exist; folders made or seen
// before are remembered. False when it could not be made or leaves the new site.
bool EnsureNewSiteFolder(const RunSettings& run, const std::string& folder);
// The same for what the run writes, with fewer looks at the disk.
bool ConfirmNewSiteFolder(RunContext& run, const std::string& folder);

// Copies written behind the run that failed, each reported as a copy that
// fails at once is ("Unable to copy file:" and "Error copying:") and counted
// in WriteErrors. Their pages keep the new names.
void ReportFailedCopies();

}  // namespace tovalin
