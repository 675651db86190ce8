#include "core/run/page_expansion.h"

#include <string.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "core/base/app_vars.h"
#include "core/base/error_report.h"
#include "core/base/strings.h"
#include "core/base/user_interface.h"
#include "core/disk/file_services.h"
#include "core/links/folder_depth.h"
#include "core/links/link_classification.h"
#include "core/links/link_extraction.h"
#include "core/links/link_reading.h"
#include "core/links/link_records.h"
#include "core/links/link_resolution.h"
#include "core/links/walk_folder.h"
#include "core/run/keyworded_names.h"
#include "core/run/page_copies.h"
#include "core/run/routing_pass.h"
#include "core/run/run_control.h"
#include "core/run/run_counters.h"

namespace tovalin {

namespace {

// The link records of one page: record pairs of the page's path and a tag.
// They are appended when the page is left, whichever way it is left, with
// one append per file instead of one per record. Texts are encoded so that a
// "[]" inside them cannot end a record early.
class PageRecords {
 public:
  explicit PageRecords(const std::string& pagePath) : page_(EncodeRecordText(pagePath) + "[]") {}
  ~PageRecords() {
    Append(kExternalLinksFiles, kExternalLinksLinks, external_);
    Append(kBrokenLinksFiles, kBrokenLinksLinks, broken_);
  }
  PageRecords(const PageRecords&) = delete;
  PageRecords& operator=(const PageRecords&) = delete;

  void External(const std::string& tag) { Add(external_, tag); }
  void Broken(const std::string& tag) {
    ++Counters().LinksBrokenCnt;
    Add(broken_, tag);
  }

 private:
  struct Pairs {
    std::string files, links;  // records joined by CR LF; AppendText adds the last one
  };

  void Add(Pairs& pairs, const std::string& tag) {
    if (!pairs.files.empty()) {
      pairs.files += "\r\n";
      pairs.links += "\r\n";
    }
    pairs.files += page_;
    pairs.links += EncodeRecordText(tag);
    pairs.links += "[]";
  }

  static void Append(const char* filesName, const char* linksName, const Pairs& pairs) {
    if (pairs.files.empty()) return;
    if (!AppendRecordPairs(filesName, linksName, pairs.files, pairs.links))
      Counters().CountFailure(true, "link records that could not be appended", errno);
  }

  std::string page_;
  Pairs external_;
  Pairs broken_;
};

// A page held as its lower-case text and one bit per byte for the capitals
// it had: the page's own bytes come back from the two, so a big page is held
// about once, not twice (as the page and its lower-case copy).
class PageCapitals {
 public:
  // Lowers page in place.
  explicit PageCapitals(std::string& page) : bits_(page.size() / 64 + 1, 0) {
    for (std::size_t i = 0; i < page.size(); ++i) {
      const char c = page[i];
      if (c >= 'A' && c <= 'Z') {
        bits_[i / 64] |= std::uint64_t{1} << (i % 64);
        page[i] = static_cast<char>(c - 'A' + 'a');
      }
    }
  }

  // The page's own bytes from pos, n of them (to the end at most).
  void AppendTo(std::string& out, std::string_view lower, std::size_t pos, std::size_t n) const {
    if (pos >= lower.size()) return;
    n = std::min(n, lower.size() - pos);
    const std::size_t base = out.size();
    out.append(lower.substr(pos, n));
    for (std::size_t w = pos / 64; w * 64 < pos + n; ++w) {
      for (std::uint64_t bits = bits_[w]; bits != 0; bits &= bits - 1) {
        const std::size_t i = w * 64 + static_cast<std::size_t>(std::countr_zero(bits));
        if (i >= pos && i < pos + n) out[base + i - pos] = static_cast<char>(out[base + i - pos] - 'a' + 'A');
      }
    }
  }
  std::string Substr(std::string_view lower, std::size_t pos, std::size_t n) const {
    std::string out;
    AppendTo(out, lower, pos, n);
    return out;
  }

 private:
  std::vector<std::uint64_t> bits_;
};

// The first occurrence of pattern (lower case) in text at or after from,
// without regard to ASCII case, or npos. The text is lowered a block at a
// time, the blocks growing from small, so neither a copy of a big page nor a
// near hit costs much.
std::size_t FindLowered(std::string_view text, std::string_view pattern, std::size_t from) {
  const std::size_t m = pattern.size();
  std::size_t block = 256;
  while (from < text.size() && text.size() - from >= m) {
    const std::size_t len = std::min(text.size() - from, block + m - 1);
    const std::string lowered = LowerAscii(text.substr(from, len));
    if (const void* hit = ::memmem(lowered.data(), len, pattern.data(), m))
      return from + static_cast<std::size_t>(static_cast<const char*>(hit) - lowered.data());
    from += len - m + 1;
    block = std::min<std::size_t>(block * 2, 1 << 16);
  }
  return std::string_view::npos;
}

void CountMediaLink(std::size_t row) {
  auto& counts = frmLists.lstMediaLinksCnt;
  if (counts.size() < frmLists.lstMediaExtensions.size()) counts.resize(frmLists.lstMediaExtensions.size(), 0);
  if (row < counts.size()) ++counts[row];
  ++Counters().LinksMedia;
}

// One pass over the page: at every occurrence of find, ignoring ASCII case,
// the drop bytes after the first keep are replaced by insert; the rest of the
// occurrence stays as the page has it. Most pages hold few of the patterns,
// so a page without one is not copied.
void ReplacePass(std::string& text, const std::string& find, std::size_t keep, std::size_t drop,
                 const std::string& insert) {
  const std::string pattern = LowerAscii(find);
  std::size_t at = FindLowered(text, pattern, 0);
  if (at == std::string::npos) return;
  std::string out;
  out.reserve(text.size() + 64);
  std::size_t copied = 0;
  for (; at != std::string::npos; at = FindLowered(text, pattern, at + pattern.size())) {
    out.append(text, copied, at + keep - copied);
    out.append(insert);
    copied = at + keep + drop;
  }
  out.append(text, copied, std::string::npos);
  text = std::move(out);
}

// Domain-prefixed and /imgs values made relative to the page's folder as the
// routing pass makes them (script and style text left alone), and a doubled
// '>' after a quote mended.
void FinishPasses(std::string& text, const std::string& prefix) {
  if (std::string routed; RouteLinks(text, AppVars.DomainName, prefix, false, routed)) text = std::move(routed);
  ReplacePass(text, "\">>", 2, 1, "");
}

// The folder below the site folder, '/'-separated with a trailing '/' ("" at
// the site folder itself); nullopt when folder does not lie below SiteDir.
std::optional<std::string> RelativeFolder(const std::string& folder) {
  const auto normal = NormalizePath(AddSlash(folder));
  const std::string& root = AppVars.SiteDir;
  if (!normal || root.empty() || normal->size() < root.size() ||
      !EqualsNoCase(std::string_view(*normal).substr(0, root.size()), root))
    return std::nullopt;
  return normal->substr(root.size());
}

}  // namespace

void do_the_file(const std::string& folder, const std::string& name, RunControls& controls) {
  AppVars.TracePoint = "top of do_the_file";
  const std::string pagePath = AddSlash(folder) + name;
  if (ifDirExists(pagePath)) return;
  if (!FileExists(pagePath)) {
    UI().ShowMessage("Tovalin", "File \"" + name + "\" does not exist - do_the_file.ParseHTML");
    return;
  }
  const auto relative = RelativeFolder(folder);
  if (!relative || name.find('/') != std::string::npos) {
    DebugReport({"A page outside the site folder was not expanded:", pagePath, "", "do_the_file.frmProcess"});
    return;
  }
  auto loaded = LoadFile(pagePath);
  if (!loaded) {
    Counters().CountFailure(false, "pages of the site that could not be read", errno);
    ReportError({"Unable to read file:", pagePath, "", "do_the_file.frmProcess"});
    return;
  }

  ++AppVars.FilesProcessedCount;
  ++Counters().FilesCnt;
  AppVars.CurrentFileName = name;
  Counters().SetCurrentFile(pagePath);
  SetWalkFolder(folder);

  // The lower-case text is searched; the page's own bytes come from it and
  // its capitals.
  frmLists.RichTextBox1.clear();
  frmLists.RichTextBox2 = std::move(*loaded);
  const PageCapitals raw(frmLists.RichTextBox2);
  const std::string& lower = frmLists.RichTextBox2;

  PageRecords records(pagePath);
  ScriptAndStyle scripts(lower);
  PageScanner scanner(lower);
  const std::string prefix = StringMulti(StrCount(*relative, "/"), "../");
  const std::string pageFolder = "/" + *relative;
  LinkBase base;
  std::unordered_map<std::string, bool> known;  // names the page's links found, or not
  if (const auto baseSpan = FindBaseHref(lower))
    base = ReadBaseHref(raw.Substr(lower, baseSpan->start, baseSpan->length), pageFolder);
  PageCopies copies;
  std::string page;  // the new page: the raw text with the rewritten link values
  page.reserve(lower.size() + lower.size() / 8);
  std::size_t cursor = 0;    // raw bytes already in the new page
  std::size_t tagsDone = 0;  // the end of the last tag whose link was rewritten
  std::size_t from = 0;      // where the next "href" search starts

  for (;;) {
    if (controls.CheckCancel() || AppVars.CancelRun) {
      AppVars.CancelRun = true;
      return;  // the page is not written
    }
    const std::size_t hit = lower.find("href", from);
    if (hit == std::string::npos) break;
    from = hit + 1;
    // Script and style text is left as it is: an "href" there is code.
    if (const std::size_t end = scripts.EndOfElementAt(hit); end != 0) {
      from = end;
      continue;
    }

    const auto bounds = scanner.TagBoundsAt(hit);
    if (!bounds) continue;  // no tag around this hit
    // A <base> element's href says where links resolve from; it is no link.
    if (IsBaseTag(lower, bounds->start)) continue;
    const auto span = scanner.LinkSpanAt(hit);
    const std::string link = span ? lower.substr(span->start, span->length) : std::string();
    // A record holds a relative link in its domain-based form.
    const bool relativeLink = StartsWith(link, "\\") || StartsWith(link, "/") || StartsWith(link, ".");
    const std::string verdict = relativeLink ? ResolveRelativeLink(link) : std::string();

    // The tag is only needed for a record: lower case, spaces around '='
    // thinned, a resolved link in place of the one found.
    auto recordTag = [&]() {
      std::string tag =
          StripSpacesAroundEquals(std::string_view(lower).substr(bounds->start, bounds->end - bounds->start + 1));
      if (!relativeLink || verdict == kAboveSiteRoot || StartsWith(verdict, "\\") || StartsWith(verdict, "//"))
        return tag;
      // Which "href" of its tag this hit is: the value to change is this one's.
      const auto hitIndex = static_cast<std::size_t>(
          StrCount(std::string_view(lower).substr(bounds->start, hit - bounds->start), "href"));
      return ReplaceHrefValue(tag, hitIndex, verdict);
    };

    // The value as a browser reads it, in the page's own letter case.
    const LinkReading reading =
        ReadLink(span ? raw.Substr(lower, span->start, span->length) : std::string(), pageFolder, base, &known);
    switch (reading.kind) {
      case LinkReading::Kind::Ignored: continue;
      case LinkReading::Kind::External:
        ++Counters().LinksExternalCnt;
        records.External(recordTag());
        continue;
      case LinkReading::Kind::AboveRoot: records.Broken(recordTag()); continue;
      case LinkReading::Kind::AsToday: {
        // A scheme without a host: judged on its text, never rewritten.
        const std::string backslashLink = ReplaceAll(link, "/", "\\");
        const int kind = isLinkInternal(backslashLink);
        if (kind == kLinkExternal) {
          ++Counters().LinksExternalCnt;
          records.External(recordTag());
        } else if (kind == kLinkInternal && isLinkBroken(backslashLink) == kLinkBroken) {
          records.Broken(recordTag());
        }
        continue;
      }
      case LinkReading::Kind::Site: break;
    }

    const std::string target = LowerAscii(reading.target);
    const std::string backslashTarget = ReplaceAll(target, "/", "\\");
    std::string file;    // the link's file part, as the broken-link test found it
    std::string source;  // and the target it found on disk
    if (isLinkBroken(backslashTarget, &file, &source, ReplaceAll(reading.target, "/", "\\")) == kLinkBroken) {
      records.Broken(recordTag());
      continue;
    }
    std::size_t mediaRow = 0;
    if (isFileMedia(file, &mediaRow) == kLinkMedia) {
      CountMediaLink(mediaRow);
      continue;
    }

    // A page link: copy the target under a keyworded name and point the link at it.
    if (file.empty() || file == kFolderMissing) continue;
    // Only the value is spliced into the page; it must lie in this tag, and
    // a tag gets one rewrite (a second "href" of it is script text, such as
    // an onclick that sets location.href).
    if (!span || bounds->start < tagsDone || span->start < cursor || span->start + span->length > bounds->end) continue;
    std::string fileName = file;  // as the disk has it: '#' and '?' back in
    for (char& c : fileName) {
      if (c == kHashInName) c = '#';
      if (c == kQueryInName) c = '?';
    }
    const std::string newName = GetNewKeywordedFilename(fileName);
    if (newName.empty()) continue;
    std::string finalName, diskFolder;
    if (CreateNewlyKeywordedFile(backslashTarget, newName, file, &finalName, &source, &diskFolder) != 0) continue;

    const std::size_t keywords = AppVars.UsingCorvane ? 0 : 2 * static_cast<std::size_t>(AppVars.KeywordsPlaced);
    Counters().KeywordsAdded += keywords;
    ++Counters().PagesAdded;
    // The folders as the disk names them, so the link works where names
    // differ by letter case.
    std::string value = WrittenLinkValue(reading, file, EncodeNameForLink(finalName), diskFolder, prefix,
                                         base.kind == LinkBase::Kind::Page);
    raw.AppendTo(page, lower, cursor, span->start - cursor);
    page.append(value);
    copies.Add(span->start, span->start + span->length, std::move(value), raw.Substr(lower, span->start, span->length),
               keywords);
    cursor = span->start + span->length;
    tagsDone = bounds->end + 1;
    ++AppVars.LinksInternalCount;
    ++Counters().LinksInternalCnt;
  }

  raw.AppendTo(page, lower, cursor, std::string::npos);
  // The page is in page now; its text is not held twice while it is finished.
  frmLists.RichTextBox2 = std::string();
  // Finished when written, after its copies: may run after this page is left.
  const auto finish = [prefix, route = RoutingAsWritten()](std::string& text) {
    FinishPasses(text, prefix);
    text += "\r\n";
    // Written once, as the routing pass would leave it.
    if (!route) return;
    if (std::optional<std::string> routed = RoutedIfChanged(text, prefix)) text = std::move(*routed);
  };

  const std::string targetFolder = NewSitePath() + *relative;
  const std::string target = targetFolder + name;
  if (!EnsureNewSiteFolder(targetFolder) || !IsInsideRoot(NewSitePath(), target)) {
    Counters().CountFailure(true, "files that could not be written", target.size() >= PATH_MAX ? ENAMETOOLONG : errno);
    ReportError({"Unable to write file:", target, "", "do_the_file.frmProcess"});
  } else {
    // Written once the copies it links to are made (see PageCopies).
    copies.WritePage(target, std::move(page), finish);
  }
  ReportFailedCopies();  // of this page's links and earlier ones, as they come
}

}  // namespace tovalin
