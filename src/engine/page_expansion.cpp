#include "engine/page_expansion.h"

#include <string.h>


#include "engine/folder_depth.h"
#include "engine/keyworded_names.h"
#include "engine/link_classification.h"
#include "engine/link_extraction.h"
#include "engine/link_records.h"
#include "engine/link_resolution.h"
#include "engine/page_copies.h"
#include "engine/run_control.h"
#include "engine/run_counters.h"
#include "engine/walk_folder.h"
#include "store/app_vars.h"
#include "store/error_report.h"
#include "store/file_services.h"
#include "store/strings.h"
#include "store/user_interface.h"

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
    if (!AppendRecordPairs(filesName, linksName, pairs.files, pairs.links)) ++Counters().WriteErrors;
  }

  std::string page_;
  Pairs external_;
  Pairs broken_;
};

void CountMediaLink(std::size_t row) {
  auto& counts = frmLists.lstMediaLinksCnt;
  if (counts.size() < frmLists.lstMediaExtensions.size()) counts.resize(frmLists.lstMediaExtensions.size(), 0);
  if (row < counts.size()) ++counts[row];
  ++Counters().LinksMedia;
}

// One exact pass: every occurrence of find replaced, left to right. Most
// pages hold few of the patterns, so a page without one is not copied.
void ReplacePass(std::string& text, const std::string& find, const std::string& replacement) {
  if (::memmem(text.data(), text.size(), find.data(), find.size()) == nullptr) return;
  text = ReplaceAll(text, find, replacement);
}

// Domain-prefixed and /imgs values made relative to the page's folder, and a
// doubled '>' after a quote mended. The domain is compared in lower case, as
// the page is, and in every quoting a value can have.
void FinishPasses(std::string& text, const std::string& prefix) {
  const std::string domain = LowerAscii(AppVars.DomainName);
  static const std::string quotes[] = {"\"", "'", ""};
  for (const auto& q : quotes) ReplacePass(text, "src=" + q + domain + "\\", "src=" + q + prefix);
  for (const auto& q : quotes) ReplacePass(text, "src=" + q + domain + "/", "src=" + q + prefix);
  for (const auto& q : quotes) ReplacePass(text, "href=" + q + domain + "/", "href=" + q + prefix);
  ReplacePass(text, "\"/imgs", "\"" + prefix + "imgs");
  ReplacePass(text, "\">>", "\">");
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

void EndRunForLackOfWords(RunControls& controls) {
  const std::string text =
      AppVars.UsingCorvane
          ? "The expansion has been stopped: the dictionary list (dictionary.lst) holds no words that can be used "
            "in the names of new pages."
          : "The expansion has been stopped: the keyword list holds no keywords that can be used in the names of "
            "new pages.  Please add keywords to the project and start the expansion again.";
  UI().ShowMessage("Tovalin", text);
  AppVars.CancelRun = true;
  controls.Cancel();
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
    ++Counters().ReadErrors;
    ReportError({"Unable to read file:", pagePath, "", "do_the_file.frmProcess"});
    return;
  }

  ++AppVars.FilesProcessedCount;
  ++Counters().FilesCnt;
  AppVars.CurrentFileName = name;
  Counters().SetCurrentFile(pagePath);
  SetWalkFolder(folder);

  frmLists.RichTextBox1 = std::move(*loaded);
  frmLists.RichTextBox2 = LowerAscii(frmLists.RichTextBox1);
  const std::string& raw = frmLists.RichTextBox1;
  const std::string& lower = frmLists.RichTextBox2;

  PageRecords records(pagePath);
  PageCopies copies;
  std::string page;  // the new page, built chunk by chunk from the raw text
  page.reserve(raw.size() + raw.size() / 8);
  std::size_t cursor = 0;  // raw bytes already in the new page
  std::size_t from = 0;    // where the next "href" search starts

  for (;;) {
    if (controls.CheckCancel() || AppVars.CancelRun) {
      AppVars.CancelRun = true;
      return;  // the page is not written
    }
    const std::size_t hit = lower.find("href", from);
    if (hit == std::string::npos) break;
    from = hit + 1;

    const auto bounds = TagBoundsAt(lower, hit);
    if (!bounds) continue;  // no tag around this hit
    const std::string_view tagText = std::string_view(lower).substr(bounds->start, bounds->end - bounds->start + 1);
    std::string tag = StripSpacesAroundEquals(tagText);
    std::string link = GetLinkAt(lower, hit);
    std::string backslashLink = ReplaceAll(link, "/", "\\");
    // Which "href" of its tag this hit is: the value to change is this one's,
    // whatever other attributes of the tag hold.
    const std::size_t hitIndex =
        static_cast<std::size_t>(StrCount(std::string_view(lower).substr(bounds->start, hit - bounds->start), "href"));

    if (StartsWith(backslashLink, "\\") || StartsWith(link, ".")) {
      const std::string verdict = ResolveRelativeLink(link);
      if (verdict == kAboveSiteRoot) {
        records.Broken(tag);
        continue;
      }
      tag = ReplaceHrefValue(tag, hitIndex, verdict);
      link = verdict;
      backslashLink = ReplaceAll(link, "/", "\\");
    }

    const int kind = isLinkInternal(backslashLink, tag);
    if (kind == kLinkExternal) {
      ++Counters().LinksExternalCnt;
      records.External(tag);
      continue;
    }
    if (kind != kLinkInternal) continue;
    std::string file;    // the link's file part, as the broken-link test found it
    std::string source;  // and the target it found on disk
    if (isLinkBroken(backslashLink, &file, &source) == kLinkBroken) {
      records.Broken(tag);
      continue;
    }
    std::size_t mediaRow = 0;
    // The file part does not depend on the link's slashes; only a link that
    // holds both kinds is looked at again, for the report that gives.
    const bool mixedSlashes = link.find('/') != std::string::npos && link.find('\\') != std::string::npos;
    const int media = mixedSlashes ? isLinkMedia(link, &mediaRow, &file) : isFileMedia(file, &mediaRow);
    if (media == kLinkMedia) {
      CountMediaLink(mediaRow);
      continue;
    }

    // A page link: copy the target under a keyworded name and point the tag at it.
    if (file.empty() || file == kFolderMissing) continue;
    // A tag that began inside text already written (a second "href" of a
    // rewritten tag) cannot be rewritten again.
    if (bounds->start < cursor) continue;
    NameProblem problem = NameProblem::None;
    const std::string newName = GetNewKeywordedFilename(file, &problem);
    if (problem == NameProblem::NoWords) {
      EndRunForLackOfWords(controls);
      return;
    }
    if (newName.empty()) continue;
    const auto splice = PlanFilenameInsert(file, tag, hitIndex);
    if (!splice) continue;
    std::string finalName;
    if (CreateNewlyKeywordedFile(link, newName, file, &finalName, mixedSlashes ? nullptr : &source) != 0) continue;

    const std::size_t keywords = AppVars.UsingCorvane ? 0 : 2 * static_cast<std::size_t>(AppVars.KeywordsPlaced);
    Counters().KeywordsAdded += keywords;
    ++Counters().PagesAdded;
    page.append(raw, cursor, bounds->start - cursor);
    page.append(splice->Join(finalName));
    copies.Add(bounds->start, bounds->end + 1, splice->Join(finalName), keywords);
    cursor = bounds->end + 1;
    ++AppVars.LinksInternalCount;
    ++Counters().LinksInternalCnt;
  }

  page.append(raw, cursor, std::string::npos);
  const std::string prefix = StringMulti(StrCount(*relative, "/"), "../");
  const auto finish = [prefix](std::string& text) {
    for (char& c : text)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    FinishPasses(text, prefix);
    text += "\r\n";
  };
  finish(page);

  const std::string targetFolder = NewSitePath() + LowerAscii(*relative);
  const std::string target = targetFolder + LowerAscii(name);
  if (!EnsureNewSiteFolder(targetFolder) || !IsInsideRoot(NewSitePath(), target)) {
    ++Counters().WriteErrors;
    ReportError({"Unable to write file:", target, "", "do_the_file.frmProcess"});
  } else {
    // Written once the copies it links to are made (see PageCopies).
    copies.WritePage(target, std::move(page), raw, finish);
  }
  ReportFailedCopies();  // of this page's links and earlier ones, as they come
}

}  // namespace tovalin
