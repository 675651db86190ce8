// Reading a link value as a browser and a web server read it: character
// references decoded, blanks taken out, the host told apart from the path,
// percent escapes decoded before a name meets the disk, and a page's
// <base href> honoured. The link model works on what comes out: a path below
// the site root for every link that stays in the site.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/links/link_extraction.h"
#include "core/links/link_resolution.h"

namespace tovalin {

// "&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&nbsp;" and numeric references
// ("&#47;", "&#x2F;") read as the characters they stand for (UTF-8); an
// unknown or unterminated reference stays as it is.
std::string DecodeCharacterReferences(std::string_view value);

// Leading and trailing blanks and control bytes dropped, and every tab, CR and
// LF inside taken out, as a browser does before it parses a URL.
std::string StripUrlBlanks(std::string_view value);

// Percent escapes decoded ("%20" a space, "%C3%A9" the bytes of an e with an
// acute accent, "%5C" a backslash), each into the one byte a server reads
// in a name; a server takes none of them for a separator, so a caller marks
// them (MarkNameChars) before the name meets the link model. A '%' that does
// not start an escape stays.
std::string DecodePercentEscapes(std::string_view text);

// Whether an authority ("user@host:port") names the project's own site: its
// host, lower-cased and without a ":80" or ":443" port, is the run's domain
// or "www." and it. A user part or another port names another site.
bool IsOwnHost(std::string_view authority);
bool IsOwnHost(std::string_view authority, std::string_view domain);

// Where a page's relative links resolve from.
struct LinkBase {
  enum class Kind { Page, Site, Foreign };
  Kind kind = Kind::Page;  // Page: the page's own folder (no usable <base>)
  std::string folder;      // Site: the folder below the site root, "/" or "/sub/"
};

// The href value of a page's <base> element, read against the page's folder
// ("/" or "/sub/", as below the site root).
LinkBase ReadBaseHref(std::string_view value, std::string_view pageFolder);
// The same for the domain given.
LinkBase ReadBaseHref(std::string_view value, std::string_view pageFolder, std::string_view domain);

// One link value as a browser reads it, for a page in pageFolder.
struct LinkReading {
  enum class Kind {
    AsToday,   // "http:" or "https:" without a host ("http:a.htm"): judged on its text
    Ignored,   // empty, this page ("#top", "?q=1"), link trash, a name without '.' that reaches a file or folder
    External,  // another host, another scheme ("geo:", "xmpp:"), a host name with a domain ending, under a foreign
               // <base>
    Missing,   // a name without '.' that reaches nothing in the site: see target
    Site,      // a file or folder of the site: see target
  };
  // How the value names its place, which decides how a written value points.
  enum class Form { Relative, Root, DomainNoScheme, Absolute };

  Kind kind = Kind::Ignored;
  Form form = Form::Relative;
  std::string value;           // the value after DecodeCharacterReferences and StripUrlBlanks
  bool hadReferences = false;  // whether the value held character references
  // Site: the target below the site root, "/a/b.htm" or "/a/" for a folder,
  // escapes decoded, in the value's letter case; its names are marked
  // (MarkNameChars), so the link model never cuts one (SitePathBelowRoot
  // gives them back).
  std::string target;
  bool folderForm = false;  // the value ends in a separator, ".", ".." or a bare host
  // The path climbed above the site root: extra ".." stop at the root, as a
  // browser stops there, and value holds the path as it resolves.
  bool climbed = false;
  std::size_t pathAt = 0;    // where the path starts in value (after a host)
  std::size_t pathEnd = 0;   // where a query or fragment starts in value (or its end)
  std::size_t lastName = 0;  // where the path's last segment starts in value
};

// Reads a link value (the page's own spelling, as UTF-8: see
// PageTextToUtf8). pageFolder: the page's folder below the site root, its
// names marked (MarkFolderNames). A relative value whose first
// segment is a file or folder in base's folder is the site's own, whatever
// its name holds ("http.server.html"); otherwise one that starts with the
// domain ("www.example.com/a.htm") names the domain's root, and one whose
// first segment is a host name with a domain ending ("other.org/x.htm") is
// external. Any other relative value names a file of the site, found or not.
// A path that climbs above the site root stops there. A value with a scheme
// other than "http:" and "https:" ("geo:", "magnet:") leads out of the site:
// external, unless the trash list leaves it out ("mailto:").
// known: what earlier links of the same page found on disk (a page may name
// one file thousands of times), or nullptr.
LinkReading ReadLink(std::string_view rawValue, std::string_view pageFolder, const LinkBase& base,
                     std::unordered_map<std::string, bool>* known = nullptr);

// A Site reading that names a folder without its trailing separator ("v1.2"
// beside the folder "v1.2/") made the folder's: a web server answers such a
// request with a redirect to the folder. False, and reading unchanged, when
// the target is no folder of the site.
bool ReadAsFolder(LinkReading& reading);

// The value to write for a link read as reading, pointed at a new file
// (encodedName, ready for a link) beside its target. file: the target's
// name as the link model found it (an index page's for a folder link).
// diskFolder: the target's folder below the site root as the disk spells it
// ("Sub/"). prefix: "../" per folder level of the page. A root-relative or
// domain-prefixed value is made relative to the page unless the page has a
// <base> (rootToPage false). Everything but the name keeps the value's own
// spelling.
std::string WrittenLinkValue(const LinkReading& reading, std::string_view file, std::string_view encodedName,
                             std::string_view diskFolder, std::string_view prefix, bool rootToPage);

}  // namespace tovalin
