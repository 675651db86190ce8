// libFuzzer target for the link model: arbitrary bytes are one page of a
// small fixed site; every href attribute goes through extraction, resolution
// and classification, and the whole input is also
// tried as a bare link. Aborts when the link model hands the disk a path
// outside the site folder or breaks one of the invariants below.
//
// The first input byte chooses the page's folder, the domain name and whether
// the lists hold a blank line; the rest is the page.

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/base/strings.h"
#include "core/base/user_interface.h"
#include "core/disk/file_services.h"
#include "core/links/link_classification.h"
#include "core/links/link_disk.h"
#include "core/links/link_extraction.h"
#include "core/links/link_resolution.h"
#include "core/links/walk_folder.h"

namespace {

using namespace tovalin;

class SilentUI : public UserInterface {
 public:
  void ShowMessage(const std::string&, const std::string&, MessageIcon = MessageIcon::None) override {}
  bool AskYesNo(const std::string&, const std::string&, MessageIcon = MessageIcon::Stop) override { return false; }
  void Beep() override {}
  void EndProgram() override {}
};

SilentUI silent;
std::string top;  // holds site/ and the bait beside it
std::string site;
RunSettings run;  // the run whose links are read

void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "link model fuzz: %s: [%s]\n", what, detail.c_str());
  abort();
}

void Write(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

bool InSite(const std::string& path) { return IsInsideRoot(site, path) && path.compare(0, site.size(), site) == 0; }

void SetUpSite() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "tovalin-fuzz-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) Fail("mkdtemp", tmpl);
  top = std::filesystem::canonical(tmpl).string() + "/";
  site = top + "site/";
  Write(site + "index.htm", "x");
  Write(site + "pic.jpg", "x");
  Write(site + "sub/page.htm", "x");
  Write(site + "sub/a/b.htm", "x");
  Write(site + "a/index.htm", "x");
  Write(site + "about/default.htm", "x");
  Write(site + "docs/notes.txt", "x");
  std::filesystem::create_directories(site + "empty");
  // Bait that no link may reach.
  Write(top + "secret.htm", "x");
  Write(top + "outside/index.htm", "x");
  Write(top + "sitex/index.htm", "x");
}

void Configure(std::uint8_t config) {
  static const char* const folders[] = {"", "sub", "sub/a", "a"};
  std::string folder = site + folders[config & 3];
  if (folder.back() == '/') folder.pop_back();
  SetWalkFolder(folder);
  run.siteDir = site;
  run.domain = (config & 4) ? "" : ((config & 8) ? "Example.COM" : "example.com");
  run.ListDomainExtensions = {".com", ".org", ".net"};
  run.ListIndexes = {"index.htm", "default.htm"};
  run.ListLinkTrash = {"mailto:", "javascript:"};
  run.lstMediaExtensions = {"jpg", "gif", "pdf"};
  if (config & 16) {
    run.ListDomainExtensions.push_back("");
    run.ListIndexes.insert(run.ListIndexes.begin(), "");
    run.ListLinkTrash.push_back("");
    run.lstMediaExtensions.push_back("");
  }
}

// One link through the classic link model.
void ClassifyLink(std::string link) {
  std::string backslashed = ReplaceAll(link, "/", "\\");
  if (StartsWith(backslashed, "\\") || StartsWith(link, ".")) {
    const std::string verdict = ResolveRelativeLink(link);
    if (verdict == kAboveSiteRoot) return;  // broken
    link = verdict;
    backslashed = ReplaceAll(link, "/", "\\");
  }
  const int kind = isLinkInternal(backslashed);
  if (kind != kLinkInternal && kind != kLinkExternal && kind != kLinkIgnored) Fail("isLinkInternal", link);
  // The same link in another letter case, as a page may spell it.
  std::string spelled = backslashed;
  for (std::size_t i = 0; i < spelled.size(); i += 2)
    if (spelled[i] >= 'a' && spelled[i] <= 'z') spelled[i] = static_cast<char>(spelled[i] - 'a' + 'A');
  if (kind == kLinkInternal && isLinkBroken(backslashed, nullptr, nullptr, spelled) != kLinkBroken) {
    if (!SitePathBelowRoot(LinkFolderOf(backslashed))) Fail("LinkFolder leaves the site", backslashed);
    std::size_t row = 0;
    if (isLinkMedia(link, &row) == kLinkMedia && row >= run.lstMediaExtensions.size()) Fail("media row", link);
  }
  GetFileFromLink(link, 0, 1);
  GetFileFromLink(link, 1, 0);
  AllAfterSiteRootNet(link, 0);
  AllAfterSiteRootNet(link, 1);
  const auto below = SitePathBelowRoot(link);
  if (below && !InSite(*below)) Fail("SitePathBelowRoot leaves the site", *below);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetUpSite();
  atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(top, ec);
  });
  SetUserInterface(&silent);
  static const ReadLinksOf links(run);
  SetLinkDiskObserver([](const std::string& path) {
    if (!InSite(path)) Fail("disk access outside the site folder", path);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Configure(data[0]);
  const std::string page(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string lower = LowerAscii(page);

  int links = 0;
  StartTagScanner scanner(lower);
  std::size_t lastEnd = 0;
  while (const MarkupAttribute* a = scanner.Next()) {
    if (a->tag.start > a->tag.end || a->tag.end >= lower.size() || lower[a->tag.start] != '<' ||
        lower[a->tag.end] != '>' || a->tag.end < lastEnd)
      Fail("tag", page);
    lastEnd = a->tag.end;
    if (a->value && (a->value->start <= a->tag.start || a->value->start + a->value->length > a->tag.end))
      Fail("value outside its tag", page);
    if (a->repeated || !IsHrefName(a->name) || !a->value || ++links > 64) continue;
    ClassifyLink(lower.substr(a->value->start, a->value->length));
  }

  // The whole input as a bare link.
  ClassifyLink(lower);
  return 0;
}
