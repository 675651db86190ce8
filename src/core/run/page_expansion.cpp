#include "core/run/page_expansion.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <vector>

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
#include "core/links/page_encoding.h"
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
  PageRecords(const std::string& store, const std::string& pagePath)
      : store_(store), page_(EncodeRecordText(pagePath) + "[]") {}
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

  void Append(const char* filesName, const char* linksName, const Pairs& pairs) const {
    if (pairs.files.empty()) return;
    if (!AppendRecordPairs(store_, filesName, linksName, pairs.files, pairs.links))
      Counters().CountFailure(true, "link records that could not be appended", errno);
  }

  const std::string& store_;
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

// Domain-prefixed and /imgs values made relative to the page's folder as
// RouteLinks makes them; every other byte stays.
void FinishPasses(std::string& text, const std::string& domain, const std::string& prefix) {
  if (std::string routed; RouteLinks(text, domain, prefix, false, routed)) text = std::move(routed);
}

// The folder below the site folder, '/'-separated with a trailing '/' ("" at
// the site folder itself); nullopt when folder does not lie below root.
std::optional<std::string> RelativeFolder(const std::string& root, const std::string& folder) {
  const auto normal = NormalizePath(AddSlash(folder));
  if (!normal || root.empty() || normal->size() < root.size() ||
      !EqualsNoCase(std::string_view(*normal).substr(0, root.size()), root))
    return std::nullopt;
  return normal->substr(root.size());
}

// A link found in the page: the start tag that holds it and where its value
// lies (nullopt: an href without a value).
struct FoundLink {
  TagBounds tag;
  std::optional<ValueSpan> span;
  std::string value;  // as found, lower case
};

// A link to a page of the site, to be pointed at a keyworded copy.
struct PageLink {
  LinkReading reading;
  std::string target;  // below the site root, lower case, '\'-separated
  std::string file;    // the link's file part, as the broken-link test found it
  std::string source;  // and the target it found on disk
};

// The value that points a link at its new copy, and the keywords the copy's
// name added to the counters.
struct CopyValue {
  std::string value;
  std::size_t keywords = 0;
};

// One page in expansion: its text, searched in lower case with its capitals
// kept aside; the new page as it is built; and where the search stands.
// do_the_file runs the stages in order: NextLink, Classify, MakeCopy and
// Splice for each link, then Write.
class PageExpansion {
 public:
  PageExpansion(RunContext& run, std::string text, const std::string& pagePath, const std::string& relative)
      : run_(run),
        text_(std::move(text)),
        raw_(text_),
        records_(run.settings.store, pagePath),
        markup_(lower_),
        prefix_(StringMulti(StrCount(relative, "/"), "../")),
        pageFolder_("/" + MarkFolderNames(relative)),
        encoding_(FindPageEncoding(lower_)) {
    if (const auto baseSpan = FindBaseHref(lower_)) base_ = ReadBaseHref(Utf8Value(*baseSpan), pageFolder_);
    page_.reserve(lower_.size() + lower_.size() / 8);
  }

  // The next href attribute of a start tag, as a browser reads the page (the
  // first of its tag; none in a <base> element, whose href says where links
  // resolve from); nullopt at the page's end or when the run is cancelled
  // (Cancelled() then says so). The run is asked before each search.
  std::optional<FoundLink> NextLink(RunControls& controls) {
    if (controls.CheckCancel()) {
      cancelled_ = true;
      return std::nullopt;
    }
    while (const MarkupAttribute* attribute = markup_.Next()) {
      if (attribute->repeated || !IsHrefName(attribute->name) || attribute->tagName == "base") continue;
      FoundLink link;
      link.tag = attribute->tag;
      link.span = attribute->value;
      if (link.span) link.value = lower_.substr(link.span->start, link.span->length);
      return link;
    }
    return std::nullopt;
  }
  bool Cancelled() const { return cancelled_; }

  // Reads the value as a browser reads it and records or counts the link as
  // what it is: external, broken, media. A link to a page comes back.
  std::optional<PageLink> Classify(const FoundLink& link) {
    LinkReading reading = ReadLink(link.span ? Utf8Value(*link.span) : std::string(), pageFolder_, base_, &known_);
    switch (reading.kind) {
      case LinkReading::Kind::Ignored: return std::nullopt;
      case LinkReading::Kind::External:
        ++Counters().LinksExternalCnt;
        records_.External(RecordTag(link));
        return std::nullopt;
      case LinkReading::Kind::Missing: records_.Broken(RecordTag(link)); return std::nullopt;
      case LinkReading::Kind::AsToday: {
        // A scheme without a host: judged on its text, never rewritten.
        const std::string backslashLink = ReplaceAll(link.value, "/", "\\");
        const int kind = isLinkInternal(backslashLink);
        if (kind == kLinkExternal) {
          ++Counters().LinksExternalCnt;
          records_.External(RecordTag(link));
        } else if (kind == kLinkInternal && isLinkBroken(backslashLink) == kLinkBroken) {
          records_.Broken(RecordTag(link));
        }
        return std::nullopt;
      }
      case LinkReading::Kind::Site: break;
    }

    PageLink page;
    const auto broken = [&page, &reading] {
      page.target = ReplaceAll(LowerAscii(reading.target), "/", "\\");
      return isLinkBroken(page.target, &page.file, &page.source, ReplaceAll(reading.target, "/", "\\")) == kLinkBroken;
    };
    if (broken() && !(ReadAsFolder(reading) && !broken())) {
      records_.Broken(RecordTag(link));
      return std::nullopt;
    }
    std::size_t mediaRow = 0;
    if (isFileMedia(page.file, &mediaRow) == MediaMatch::Media) {
      Counters().CountMediaLink(mediaRow);
      return std::nullopt;
    }
    if (page.file.empty() || page.file == kFolderMissing) return std::nullopt;
    page.reading = std::move(reading);
    return page;
  }

  // Copies the link's target under a keyworded name and counts the copy; the
  // value that points at it, or nullopt when no copy is made.
  std::optional<CopyValue> MakeCopy(const FoundLink& link, PageLink& page) {
    // Only the value is spliced into the page; it must lie in this tag, and
    // a tag gets one rewrite (a second "href" of it is script text, such as
    // an onclick that sets location.href).
    if (!link.span || link.tag.start < tagsDone_ || link.span->start < cursor_ ||
        link.span->start + link.span->length > link.tag.end)
      return std::nullopt;
    // The name as the disk has it: '#' and '?' back in.
    const std::string fileName = UnmarkNameChars(page.file);
    const std::string newName = GetNewKeywordedFilename(fileName, run_);
    if (newName.empty()) return std::nullopt;
    std::string finalName, diskFolder;
    if (CreateNewlyKeywordedFile(run_, page.target, newName, page.file, &finalName, &page.source, &diskFolder) != 0)
      return std::nullopt;

    CopyValue copy;
    copy.keywords = run_.settings.usingCorvane ? 0 : 2 * static_cast<std::size_t>(run_.keywordsPlaced);
    Counters().KeywordsAdded += copy.keywords;
    ++Counters().PagesAdded;
    // The folders as the disk names them, so the link works where names
    // differ by letter case.
    copy.value = Utf8ToPageText(WrittenLinkValue(page.reading, page.file, EncodeNameForLink(finalName), diskFolder,
                                                 prefix_, base_.kind == LinkBase::Kind::Page),
                                encoding_);
    return copy;
  }

  // Puts the copy's value in place of the link's in the new page.
  void Splice(const FoundLink& link, CopyValue copy) {
    const ValueSpan& span = *link.span;
    raw_.AppendTo(page_, lower_, cursor_, span.start - cursor_);
    page_.append(copy.value);
    copies_.Add(span.start, span.start + span.length, std::move(copy.value),
                raw_.Substr(lower_, span.start, span.length), copy.keywords);
    cursor_ = span.start + span.length;
    tagsDone_ = link.tag.end + 1;
    ++Counters().LinksInternalCnt;
  }

  // Writes the new page as relative + name in the new site, once the copies
  // it links to are made (see PageCopies).
  void Write(const std::string& relative, const std::string& name) {
    raw_.AppendTo(page_, lower_, cursor_, std::string::npos);
    // The page is in page_ now; its text is not held twice while it is finished.
    text_ = std::string();
    // Finished when written, after its copies: may run after this page is left.
    const RunSettings& settings = run_.settings;
    const auto finish = [domain = settings.domain, prefix = prefix_,
                         route = run_.routeAsWritten != nullptr](std::string& text) {
      FinishPasses(text, domain, prefix);
      text += "\r\n";
      // Written once, routed.
      if (!route) return;
      if (std::optional<std::string> routed = RoutedIfChanged(text, domain, prefix)) text = std::move(*routed);
    };

    const std::string targetFolder = settings.newSite + relative;
    const std::string target = targetFolder + name;
    if (!ConfirmNewSiteFolder(run_, targetFolder) || !IsInsideRoot(settings.newSite, target)) {
      Counters().CountFailure(true, "files that could not be written",
                              target.size() >= PATH_MAX ? ENAMETOOLONG : errno);
      ReportError({"Unable to write file:", target, "", "do_the_file.frmProcess"});
      return;
    }
    copies_.WritePage(target, std::move(page_), finish);
  }

 private:
  // A value of the page as a browser reads it: in the page's encoding.
  std::string Utf8Value(const ValueSpan& span) const {
    return PageTextToUtf8(raw_.Substr(lower_, span.start, span.length), encoding_);
  }

  // The tag as the page holds it, for a record: the owner finds it there.
  std::string RecordTag(const FoundLink& link) const {
    return raw_.Substr(lower_, link.tag.start, link.tag.end - link.tag.start + 1);
  }

  RunContext& run_;
  std::string text_;        // the page, lowered in place
  const PageCapitals raw_;  // the page's capitals; built before lower_ is read
  const std::string& lower_ = text_;
  PageRecords records_;
  StartTagScanner markup_;
  const std::string prefix_;      // from the page's folder up to the site root
  const std::string pageFolder_;  // "/" or "/sub/", its names marked
  const PageEncoding encoding_;   // how the page's link values are read
  LinkBase base_;
  std::unordered_map<std::string, bool> known_;  // names the page's links found, or not
  PageCopies copies_;
  std::string page_;          // the new page: the raw text with the rewritten link values
  std::size_t cursor_ = 0;    // raw bytes already in the new page
  std::size_t tagsDone_ = 0;  // the end of the last tag whose link was rewritten
  bool cancelled_ = false;
};

}  // namespace

void do_the_file(RunContext& run, const std::string& folder, const std::string& name, RunControls& controls) {
  const ReadLinksOf links(run.settings);
  const std::string pagePath = AddSlash(folder) + name;
  if (ifDirExists(pagePath)) return;
  if (!FileExists(pagePath)) {
    UI().ShowMessage("Tovalin", "File \"" + name + "\" does not exist - do_the_file.ParseHTML");
    return;
  }
  const auto relative = RelativeFolder(run.settings.siteDir, folder);
  if (!relative || name.find('/') != std::string::npos) {
    DebugReport({"A page outside the site folder was not expanded:", pagePath, "", "do_the_file.frmProcess"});
    return;
  }
  auto loaded = LoadFile(pagePath);
  if (!loaded) {
    const int error = errno;
    Counters().CountFailure(false, "pages of the site that could not be read", error);
    // Missing from the new site: named in the run's summary.
    Counters().Note("a page that could not be read: " + *relative + name + " (" + std::strerror(error) + ")");
    ReportError({"Unable to read file:", pagePath, "", "do_the_file.frmProcess"});
    return;
  }

  ++Counters().FilesCnt;
  Counters().SetCurrentFile(pagePath);
  SetWalkFolder(folder);

  PageExpansion expansion(run, std::move(*loaded), pagePath, *relative);
  while (const auto link = expansion.NextLink(controls)) {
    auto pageLink = expansion.Classify(*link);
    if (!pageLink) continue;
    if (auto copy = expansion.MakeCopy(*link, *pageLink)) expansion.Splice(*link, std::move(*copy));
  }
  if (expansion.Cancelled()) return;  // the page is not written
  expansion.Write(*relative, name);
  ReportFailedCopies();  // of this page's links and earlier ones, as they come
}

}  // namespace tovalin
