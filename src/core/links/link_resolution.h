// Link and path resolution: the engine's path arithmetic on link text.
//
// A link is plain lower-case text: '/' or '\' as separators, perhaps a scheme
// ("http://"), "www.", the project's domain, a query (from '?') or fragment
// (from '#'), or relative to the page ("b.htm", "./b.htm", "../b.htm",
// "/b.htm"). Inside the link model '\' is the working separator: a link that
// holds '/' is converted on entry, and routines that remember it (a
// "forward-slash link") turn their result back at the end.
//
// Vocabulary:
// - folder below the site root: where the walk's current folder (WalkFolder)
//   lies below the run's site folder (LinkRun()), in link form: "" at the site root, "sub\" or
//   "sub\deeper\" below it. Only the length of the site folder is used.
// - domain-based form: the run's domain and a path below the site root,
//   "example.com\sub\page.htm".
// - markers: kAboveSiteRoot ("0", the link climbs above the site root) and,
//   as a file part, kFolderMissing ("*err*3", the folder to search for an
//   index page is not there or lies outside the site folder).
//
// Confinement: link text meets the disk only as a disk path built by
// SitePathBelowRoot, which resolves "." and ".." lexically first and refuses
// anything that would leave the site folder; a final check on the built path
// backs that up. A refused path is treated as missing, so the link is broken.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tovalin {

inline constexpr std::string_view kAboveSiteRoot = "0";
inline constexpr std::string_view kFolderMissing = "*err*3";
// The characters of a name that the link model would take for something
// else ('#' and '?' for a fragment or query, '\\' and '/' for separators),
// and the mark itself, are kept as kNameMark and a letter inside a name
// below the site root, so a name holds any byte a browser can ask for
// ("back%5Cslash.htm", "ctl%01.htm") and the link model never cuts it.
inline constexpr char kNameMark = '\x01';
// The name with each of those characters marked, and back.
std::string MarkNameChars(std::string_view name);
std::string UnmarkNameChars(std::string_view name);
// A folder below the site root as the disk spells it ("a#b/c/"), each name
// marked; its '/' stay separators.
std::string MarkFolderNames(std::string_view folder);

// Occurrences of find in text, ignoring ASCII case; each search starts one
// byte after the previous hit, so overlapping ones count ("aaa" holds "aa"
// twice). An empty find counts 0.
int CountOccurrences(std::string_view text, std::string_view find);

// True when text's first segment (after a scheme and the separators before a
// host) looks like a host name, letters, digits, '-' and '.' only, and ends in
// an item of the run's ListDomainExtensions after a dot (exact, case-sensitive):
// "www.example.org/x.htm" and "example.org" do, "a.company.htm",
// "fn.from_fn.html", "docs/x.de.html" and "user@example.org" do not. A blank
// item ends every host name that holds a dot.
bool hasDomainExtension(std::string_view text);

// Unless keepExtra is 1, the link is cut before its first '?'. Then leading
// "http://", "http:\\", "//" or "\\" (a protocol-relative link) and "www." are
// removed, in that order, each with all its repetitions.
std::string StripLinkPrefix(std::string_view link, int keepExtra);

// One trailing '\' dropped, then cut before the last '\'; "0" when there is
// none: "example.com\sub\" gives "example.com", "example.com\" and "" give "0".
std::string GetParentDir(std::string_view path);

// The walk's current folder below the site root, in link form ("sub\").
std::string FolderBelowSiteRoot();

// The domain-based form of a link that begins with '.' or a separator, for a
// page in the walk's current folder; kAboveSiteRoot when it climbs above the
// site root. Page in "sub": "/a/b.htm" gives "example.com/a/b.htm",
// "./b.htm" "example.com/sub/b.htm", "../b.htm" "example.com/b.htm",
// "../../b.htm" "0", "." "/sub/", ".." "/", ".htaccess" "sub/". A "..\" is
// counted anywhere in the link against the levels available. A
// protocol-relative link ("//host/x.htm") names another host and comes back
// unchanged. A link holding both '/' and '\' shows the slash report first.
std::string ResolveRelativeLink(std::string_view link);

// The part of a link below the site root. After StripLinkPrefix(theLink,
// KEEPEXTRA) (no separator conversion): a text beginning with '\' is itself
// the answer; a text beginning with the domain (ignoring case) gives the rest
// after it ("example.com/a/b.htm" gives "/a/b.htm"); a dotted text without a
// domain ending is a name relative to the page and gives the folder below the
// site root followed by the link's own folder part in '\' form ("b.htm" in
// "sub" gives "sub\", "a/b.htm" gives "sub\a\"); anything else is theLink
// unchanged. KEEPEXTRA 1 keeps the query.
std::string AllAfterSiteRootNet(std::string_view theLink, int KEEPEXTRA);

// The disk folder of a path below the site root in link form (either
// separator): AddSlash(root) and the path, with '\' turned into '/' and "."
// and ".." resolved lexically; ends with '/' when the path does. nullopt when
// the path climbs above root, holds a NUL byte, or root is not absolute.
// Nothing may touch the disk for a refused path.
std::optional<std::string> PathBelowRoot(std::string_view root, std::string_view below);
// PathBelowRoot(LinkRun().siteDir, below) for a path whose names are marked
// (MarkNameChars): every '/' and '\\' of it separates, a marked character is
// read as what it keeps, and a name that keeps a '/' ("a%2Fb.htm") names
// nothing (nullopt), as no name on disk holds one.
std::optional<std::string> SitePathBelowRoot(std::string_view below);

// What ScanForAnIndexFile found.
struct IndexFile {
  enum class Found { Page, NoPage, NoFolder };
  Found found = Found::NoPage;
  std::string path;  // with Page: AddSlash(dir) and the index page's name
};
// The first name of the run's ListIndexes that is a file in dir (a disk
// folder ending with '/'); NoFolder when dir is not a folder. It checks dir
// on disk as given: callers confine it.
IndexFile ScanForAnIndexFile(std::string_view dir);

// The folder part or the file part of a link. Query (else fragment) is cut
// off first; a link holding both '/' and '\' shows the slash report.
// Callers use:
// - (link, 0, 1): the file part. "http://www.example.com/a/b.htm" and
//   "b.htm?x=1" give "b.htm". For a folder link ("example.com/a/", or
//   "example.com\about" without a dot in its last segment) it is the name of
//   the folder's first index page, empty when none is there, kFolderMissing
//   when the folder is missing or outside the site folder. For a link ending
//   in a separator nothing is counted here: the run page's broken count is
//   left to the caller that judges the link, so each broken link is counted
//   there once.
// - (link, 1, 0): the folder part in '\' form with its trailing '\':
//   "\a\b.htm" gives "\a\", "b.htm" gives "", "sub\" gives "sub\"; a last
//   segment without a dot counts as a folder ("\sub\page" comes back whole).
// The file part of a forward-slash link has its '\' turned back into '/'.
std::string GetFileFromLink(std::string_view link, int wantFolder, int wantFile);

// The folder below the site root in which a link's target lies, as the
// broken-link test and the keyworded copy need it: AllAfterSiteRootNet(link,
// 1) in '\' form, its folder part (GetFileFromLink(.., 1, 0)), without leading
// '\' and, when not empty, with a trailing '\', so that the target's file
// part can simply follow it. "example.com\a\b.htm" gives "a\",
// "example.com\about" (a folder named without separator) "about\", "b.htm"
// on a page in "sub" "sub\", "example.com\b.htm" "".
std::string LinkFolderOf(std::string_view link);

// text with the letter case of spelling where they name the same folders or
// files: the complete segments at the end of text (each followed by '/' or
// '\\') are matched with those at the end of spelling, from the last one
// backwards, while they are equal ignoring ASCII case; an empty segment, "."
// or "..", or one that differs ends the matching. Only letter case changes.
// MatchSegmentCase("../sub/deep/", "Sub/Deep/") gives "../Sub/Deep/".
std::string MatchSegmentCase(std::string_view text, std::string_view spelling);

// The slash report ("Houston, we have a problem.") for a link that holds both
// '/' and '\', through ReportError.
void ReportMixedSlashes(std::string_view link);

}  // namespace tovalin
