// Link classification: the tests that sort an "href" link into internal,
// external, ignored, broken or media. The page expansion asks them in this
// order, each only while the link is still internal: isLinkInternal (0 ends
// as ignored, 1 as external), isLinkBroken (2: broken), isLinkMedia (3:
// media); a link that resolved to kAboveSiteRoot is broken before any test.
//
// The run's lists drive them (LinkRun(): ListLinkTrash, ListDomainExtensions
// and lstMediaExtensions), searched in list order, exact and case-sensitive
// (media extensions ignoring case). A blank item occurs in every text. No test
// shows a message.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tovalin {

inline constexpr int kLinkInternal = -1;
inline constexpr int kLinkIgnored = 0;
inline constexpr int kLinkExternal = 1;
inline constexpr int kLinkBroken = 2;
inline constexpr int kLinkMedia = 3;

// True when the link value (leading blanks aside) begins with an item of
// the run's ListLinkTrash ("mailto:", "data:"). Only the link is looked at:
// other attributes of its tag ("title=\"news: today\"") do not count.
bool isLinkTrash(std::string_view link);

// kLinkInternal, kLinkExternal or kLinkIgnored for a lower-case link
// (relative forms already resolved to their domain-based form).
// Trash at the link's start: ignored. A link beginning with a separator or '.':
// internal, except a protocol-relative one ("//host/x.htm"), which is
// external unless its host names the project's domain. A link holding the
// domain (ignoring the domain's letter case) before any '?' or '#': internal;
// holding it only in its query or fragment: ignored. Without the domain: a
// dotted link is external when its part before any '?' or '#' holds a domain
// ending, else internal (a name relative to the page); a link without '.' is
// ignored.
int isLinkInternal(std::string_view link);

// kLinkBroken when the target of an internal link (in '\' form) is not a file
// in the user's site folder, else kLinkIgnored (0). The target is the link's
// file part (GetFileFromLink(link, 0, 1)) in its folder below the site root
// (LinkFolderOf(link)). A link whose
// path would leave the site folder is broken without any disk access. A
// folder link with no index page passes when the folder holds a file.
// What it found goes to the caller, who would otherwise look again: the file
// part to *filePart, and on kLinkIgnored the target's path on disk to *found
// (left empty for a folder without an index page).
// asLinked: the same link in the page's own letter case (of the same length
// and form), when the caller has it. The target is then looked for under the
// link's spelling first, so that of two names that differ only in case the
// one the page names is found, then under the lower-case one.
int isLinkBroken(std::string_view link, std::string* filePart = nullptr, std::string* found = nullptr,
                 std::string_view asLinked = {});

// Media when the extension of the link's file part (query and fragment cut) is
// a media extension (MediaExtensionRow), else NotMedia. On Media, *mediaRow
// (when given) is the first equal row, the row of the media extension the link
// is counted under.
// The link's file part it looked at goes to *filePart, which spares the
// caller another look (at the disk too, for a folder's index page).
int isLinkMedia(std::string_view link, std::size_t* mediaRow = nullptr, std::string* filePart = nullptr);
// Whether a file part names media.
enum class MediaMatch { NotMedia, Media };
// isLinkMedia for a file part already found (GetFileFromLink(link, 0, 1)).
MediaMatch isFileMedia(std::string_view file, std::size_t* mediaRow = nullptr);

// The first row of the run's lstMediaExtensions that equals the name's whole
// extension (the text after its last '.', none without one), ASCII case
// ignored: "verify.jpeg" is a "jpeg" file, never a "peg" one. npos when none
// does. Media files and media links are both counted by it.
std::size_t MediaExtensionRow(std::string_view name);

}  // namespace tovalin
