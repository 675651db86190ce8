// Links read as a browser and a web server read them, through the whole of a
// page's expansion: the class a link lands in, the folder its copy goes to
// and the value written in its place, on one small site.
#include "core/links/link_reading.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "core/disk/file_services.h"
#include "core/links/link_disk.h"
#include "core/run/page_expansion.h"
#include "support/expansion_fixture.h"

namespace tovalin::test {
namespace {

namespace fs = std::filesystem;

enum class Class { Page, External, Broken, Ignored };

struct Case {
  const char* page;   // below the site folder
  const char* value;  // the link as the page has it
  Class expected;
  const char* copyFolder = "";  // Page: where the copy lies in the new site
  const char* written = "";     // Page: the value written, "@" for the copy's name
  const char* base = nullptr;   // the page's <base href>, if any
  const char* head = "";        // what the page holds before the link (a <meta charset>)
};

class LinkReadingTest : public ExpansionTest {
 protected:
  LinkReadingTest() {
    for (const char* file : {"index.htm",
                             "a.htm",
                             "About Us.htm",
                             "caf\xC3\xA9.htm",
                             "hash#.htm",
                             "a&b.htm",
                             "http.server.html",
                             "email.charset.html",
                             "index.de.html",
                             "sub/index.htm",
                             "sub/b.htm",
                             "v1.2/index.htm",
                             "v13/index.htm",
                             "notes.d/readme.txt",
                             "\xC3\xA9t\xC3\xA9/b.htm",
                             "\xE4\xB8\xAD/b.htm",
                             "\xE8\xA1\xA8.htm",
                             "back\\slash.htm",
                             "ctl\x01\x1F.htm",
                             "q?h#b\\m\x01.htm",
                             "a/b.htm",
                             "a%2Fb.htm",
                             "a%5Cb.htm"})
      WriteFile(sitePath(file), "target");
    frmLists.ListLinkTrash.push_back("about:");  // as the shipped list has it
  }

  // Expands one page holding the case's link; checks class, copy and value.
  void Check(const Case& c) {
    const std::string what = std::string(c.page) + " | " + c.value + " | " + (c.base ? c.base : "");
    fs::remove_all(newSite());
    MakeFolders(newSite());
    for (const char* f :
         {"ExternalLinksFiles.sav", "ExternalLinksLinks.sav", "BrokenLinksFiles.sav", "BrokenLinksLinks.sav"})
      fs::remove(store() + f);
    Counters().Reset();
    const std::string token = TokensFromSeed(1)[0];

    const std::string page = c.page;
    const std::string text = std::string(c.head) +
                             (c.base ? "<base href=\"" + std::string(c.base) + "\">" : std::string()) + "<a href=\"" +
                             c.value + "\">x</a>";
    WriteFile(sitePath(page), text);
    const std::size_t slash = page.rfind('/');
    const std::string folder = slash == std::string::npos ? siteDir() : sitePath(page.substr(0, slash));
    SetWalkFolder(folder);
    do_the_file(Run(), folder, page.substr(slash == std::string::npos ? 0 : slash + 1), controls);
    fs::remove(sitePath(page));

    const auto counts = Counters().Snapshot();
    EXPECT_EQ(counts.LinksExternalCnt, c.expected == Class::External ? 1u : 0u) << what;
    EXPECT_EQ(counts.LinksBrokenCnt, c.expected == Class::Broken ? 1u : 0u) << what;
    EXPECT_EQ(counts.PagesAdded, c.expected == Class::Page ? 1u : 0u) << what;
    EXPECT_EQ(fs::exists(store() + "BrokenLinksFiles.sav"), c.expected == Class::Broken) << what;
    EXPECT_EQ(fs::exists(store() + "ExternalLinksFiles.sav"), c.expected == Class::External) << what;

    const std::string written = ReadFile(newSite() + page);
    ASSERT_EQ(written.compare(0, std::strlen(c.head), c.head), 0) << what;
    const std::size_t at = written.find("<a href=\"");
    ASSERT_NE(at, std::string::npos) << what;
    const std::size_t start = at + 9;
    const std::string value = written.substr(start, written.find('"', start) - start);
    if (c.expected != Class::Page) {
      EXPECT_EQ(value, c.value) << what;
      return;
    }
    // The copy has the target's extension and lies beside the target.
    std::string copyName;
    for (const auto& entry : fs::directory_iterator(newSite() + c.copyFolder))
      if (entry.path().filename().string().rfind(token, 0) == 0) copyName = entry.path().filename().string();
    EXPECT_FALSE(copyName.empty()) << what;
    std::string expected = c.written;
    expected.replace(expected.find('@'), 1, token);
    EXPECT_EQ(value, expected) << what;
  }
};

TEST_F(LinkReadingTest, ClassCopyFolderAndWrittenValue) {
  using enum Class;
  const Case cases[] = {
      // A fragment or query after a folder or home link follows the name.
      {"page.htm", "/#top", Page, "", "@.htm#top"},
      {"page.htm", "./#news", Page, "", "./@.htm#news"},
      {"page.htm", "http://www.example.com/#top", Page, "", "http://www.example.com/@.htm#top"},
      {"page.htm", "http://www.example.com/sub/?x=1#y", Page, "sub/", "http://www.example.com/sub/@.htm?x=1#y"},
      {"page.htm", "sub/?x=1#y", Page, "sub/", "sub/@.htm?x=1#y"},
      {"sub/p.htm", "/#top", Page, "", "../@.htm#top"},
      {"sub/p.htm", "./?q", Page, "sub/", "./@.htm?q"},
      // Hosts: the own host in any letter case, with its default port.
      {"page.htm", "HTTPS://Example.COM:443/a.htm", Page, "", "HTTPS://Example.COM:443/@.htm"},
      {"page.htm", "//www.example.com/sub/b.htm", Page, "sub/", "//www.example.com/sub/@.htm"},
      {"page.htm", "http://packages.example.com/a.htm", External},
      {"page.htm", "http://notexample.com/a.htm", External},
      {"page.htm", "http://example.com.evil.org/a.htm", External},
      {"page.htm", "http://user@example.com/a.htm", External},
      {"page.htm", "http://example.com:8080/a.htm", External},
      {"page.htm", "https://example.me/a.htm", External},  // an ending the list lacks
      {"page.htm", "//cdn.other.net/a.htm", External},
      // A page of the site is internal whatever its name holds.
      {"page.htm", "http.server.html", Page, "", "@.html"},
      {"page.htm", "email.charset.html#x", Page, "", "@.html#x"},
      {"page.htm", "index.de.html", Page, "", "@.html"},
      {"sub/p.htm", "../http.server.html", Page, "", "../@.html"},
      {"page.htm", "www.other.com/x.htm", External},
      {"page.htm", "other.org", External},
      {"page.htm", "other.org/example.com/x", External},
      // Without a scheme, the domain names the site's root.
      {"page.htm", "www.example.com/sub/b.htm", Page, "sub/", "sub/@.htm"},
      {"page.htm", "example.com", Page, "", "@.htm"},
      {"sub/p.htm", "example.com/a.htm", Page, "", "../@.htm"},
      // Names found as a browser asks for them; the rest keeps its spelling.
      {"page.htm", "About%20Us.htm", Page, "", "@.htm"},
      {"page.htm", "caf%C3%A9.htm?l=fr", Page, "", "@.htm?l=fr"},
      {"page.htm", "hash%23.htm#top", Page, "", "@.htm#top"},
      {"page.htm", "a&amp;b.htm?x=1&amp;y=2", Page, "", "@.htm?x=1&amp;y=2"},
      {"page.htm", "sub&#47;b.htm", Page, "sub/", "sub/@.htm"},
      {"page.htm", " \ta.htm\r\n", Page, "", "@.htm"},
      // Broken: a page missing from the site. A path above its root stops there.
      {"page.htm", "missing.htm", Broken},
      {"page.htm", "/sub/missing.htm#x", Broken},
      {"page.htm", "../a.htm", Page, "", "@.htm"},
      {"page.htm", "http://www.example.com/nowhere.htm", Broken},
      // This page, and what is no link.
      {"page.htm", "#top", Ignored},
      {"page.htm", "", Ignored},
      {"page.htm", "?q=1", Ignored},
      {"page.htm", "mailto:me@example.com", Ignored},
      // A <base> moves where relative links resolve from and their copies go.
      {"page.htm", "b.htm", Page, "sub/", "@.htm", "sub/"},
      {"page.htm", "../a.htm#x", Page, "", "../@.htm#x", "/sub/index.htm"},
      {"sub/p.htm", "b.htm", Page, "sub/", "@.htm", "http://www.example.com/sub/"},
      {"sub/p.htm", "/a.htm", Page, "", "/@.htm", "/sub/"},
      {"page.htm", "a.htm", External, "", "", "http://other.org/"},
      {"page.htm", "#top", Ignored, "", "", "http://other.org/"},
  };
  for (const auto& c : cases) Check(c);
}

// A value with a scheme the run does not open leads out of the site, whatever
// its text seems to name; only the web's schemes name a page of it.
TEST_F(LinkReadingTest, OtherSchemesAreExternalNeverBroken) {
  using enum Class;
  const Case cases[] = {
      {"page.htm", "geo:37.78,-122.39", External},
      {"page.htm", "magnet:?xt=urn:btih:c12fe1c06bba254a9dc9f519b335aa7c1367a88a&dn=file.iso", External},
      {"page.htm", "bitcoin:1A1zP1eP5QGefi2DMPTfTL5SLmv7DivfNa?amount=0.01", External},
      {"page.htm", "callto:+1.555.0100", External},
      {"page.htm", "xmpp:user@jabber.de", External},
      {"page.htm", "skype:user.name?call", External},
      {"page.htm", "skype:username?call", External},
      {"page.htm", "Geo:a.htm", External},
      {"page.htm", "whatsapp://send?text=a.htm", External},
      {"page.htm", "about:blank", Ignored},  // the trash list leaves it out, as mailto:
      {"page.htm", "mailto:me@example.com", Ignored},
      // A drive letter is no scheme: the author's disk, which no reader has.
      {"page.htm", "c:\\x.htm", Broken},
  };
  for (const auto& c : cases) Check(c);
}

// A folder named without its slash is the folder, as a server redirects there;
// the written value names the copy inside it, where a browser lands.
TEST_F(LinkReadingTest, AFolderNamedWithoutItsSlashIsTheFolder) {
  using enum Class;
  const Case cases[] = {
      {"page.htm", "v1.2", Page, "v1.2/", "v1.2/@.htm"},
      {"page.htm", "v1.2/", Page, "v1.2/", "v1.2/@.htm"},
      {"page.htm", "V1.2?x=1#y", Page, "v1.2/", "v1.2/@.htm?x=1#y"},
      {"sub/p.htm", "/v1.2", Page, "v1.2/", "../v1.2/@.htm"},
      {"sub/p.htm", "../v1.2", Page, "v1.2/", "../v1.2/@.htm"},
      {"page.htm", "http://www.example.com/v1.2", Page, "v1.2/", "http://www.example.com/v1.2/@.htm"},
      {"page.htm", "v13", Ignored},      // a name without a dot that reaches a folder: left as it is
      {"page.htm", "notes.d", Ignored},  // a folder without an index page, as "notes.d/"
      {"page.htm", "v1.3", Broken},
  };
  for (const auto& c : cases) Check(c);
}

// A link's bytes are read in the page's encoding and asked for in UTF-8; the
// written value keeps the page's encoding.
TEST_F(LinkReadingTest, ALinkIsReadInThePagesEncoding) {
  using enum Class;
  const char* latin = "<meta charset=\"windows-1252\">";
  const char* pragma = "<META HTTP-EQUIV=Content-Type CONTENT='text/html; charset=ISO-8859-1'>";
  const std::string late = "<p>" + std::string(1100, 'x') + "</p><meta charset=windows-1252>";
  const Case cases[] = {
      {"page.htm", "caf\xE9.htm", Page, "", "@.htm", nullptr, latin},
      {"page.htm", "\xE9t\xE9/b.htm?q=\xE9#\xE9", Page, "\xC3\xA9t\xC3\xA9/", "\xE9t\xE9/@.htm?q=\xE9#\xE9", nullptr,
       pragma},
      {"page.htm", "caf&#233;.htm", Page, "", "@.htm", nullptr, latin},
      {"page.htm", "&#20013;/b.htm", Page, "\xE4\xB8\xAD/", "&#20013;/@.htm", nullptr, latin},
      {"page.htm", "caf%C3%A9.htm", Page, "", "@.htm", nullptr, latin},
      {"page.htm", "caf\xC3\xA9.htm", Page, "", "@.htm"},  // UTF-8 when the page names none
      {"page.htm", "caf\xE9.htm", Broken},
      {"page.htm", "caf\xE9.htm", Broken, "", "", nullptr, "<!-- <meta charset=windows-1252> -->"},
      {"page.htm", "caf\xE9.htm", Broken, "", "", nullptr, late.c_str()},
      // A trail byte of Shift_JIS that looks like '\\' is part of its character.
      {"page.htm", "\x95\x5C.htm", Page, "", "@.htm", nullptr, "<meta charset=shift_jis>"},
  };
  for (const auto& c : cases) Check(c);
}

// A browser asks for every escaped byte as it stands, so a name holding one
// is reached; an escaped '/' or NUL names nothing, and none leaves the site.
TEST_F(LinkReadingTest, EscapedBytesReachTheirNamesAndNoneLeavesTheSite) {
  using enum Class;
  WriteFile(disk.path() + "bait.htm", "outside");
  std::vector<std::string> probed;
  SetLinkDiskObserver([&probed](const std::string& path) { probed.push_back(path); });
  const Case cases[] = {
      {"page.htm", "back%5Cslash.htm", Page, "", "@.htm"},
      {"page.htm", "ctl%01%1F.htm", Page, "", "@.htm"},
      {"page.htm", "q%3Fh%23b%5Cm%01.htm", Page, "", "@.htm"},
      {"page.htm", "a%255Cb.htm", Page, "", "@.htm"},
      {"page.htm", "back\\slash.htm", Broken},  // a '\\' as it stands is a '/'
      {"page.htm", "a%2Fb.htm", Broken},
      {"page.htm", "a%2fb.htm", Broken},
      {"page.htm", "a%00.htm", Broken},
      {"page.htm", "..%5C..%5Cbait.htm", Broken},
      {"page.htm", "%2E%2E/%2E%2E/bait.htm", Broken},
      {"page.htm", "..%2F..%2Fbait.htm", Broken},
      {"sub/p.htm", "..%2F..%2F..%2Fbait.htm", Broken},
  };
  for (const auto& c : cases) Check(c);
  SetLinkDiskObserver(nullptr);
  for (const auto& path : probed) EXPECT_TRUE(IsInsideRoot(siteDir(), path)) << path;
}

// Blanks around '=' are HTML's: tab, CR and LF as well as the space.
TEST_F(LinkReadingTest, BlanksAroundTheEqualsSign) {
  const std::string token = TokensFromSeed(1)[0];
  WriteFile(sitePath("page.htm"), "<a href\t=\r\n'a.htm'>x</a>");
  do_the_file(Run(), siteDir(), "page.htm", controls);
  EXPECT_EQ(ReadFile(newSite() + "page.htm"), "<a href\t=\r\n'" + token + ".htm'>x</a>\r\n");
}

}  // namespace
}  // namespace tovalin::test
