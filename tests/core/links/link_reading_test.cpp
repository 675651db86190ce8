// Links read as a browser and a web server read them, through the whole of a
// page's expansion: the class a link lands in, the folder its copy goes to
// and the value written in its place, on one small site.
#include "core/links/link_reading.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/expansion_fixture.h"
#include "core/run/page_expansion.h"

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
};

class LinkReadingTest : public ExpansionTest {
 protected:
  LinkReadingTest() {
    for (const char* file : {"index.htm", "a.htm", "About Us.htm", "caf\xC3\xA9.htm", "hash#.htm", "a&b.htm",
                             "http.server.html", "email.charset.html", "index.de.html", "sub/index.htm", "sub/b.htm"})
      WriteFile(sitePath(file), "target");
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
    const std::string text =
        (c.base ? "<base href=\"" + std::string(c.base) + "\">" : std::string()) + "<a href=\"" + c.value + "\">x</a>";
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

// Blanks around '=' are HTML's: tab, CR and LF as well as the space.
TEST_F(LinkReadingTest, BlanksAroundTheEqualsSign) {
  const std::string token = TokensFromSeed(1)[0];
  WriteFile(sitePath("page.htm"), "<a href\t=\r\n'a.htm'>x</a>");
  do_the_file(Run(), siteDir(), "page.htm", controls);
  EXPECT_EQ(ReadFile(newSite() + "page.htm"), "<a href\t=\r\n'" + token + ".htm'>x</a>\r\n");
}

}  // namespace
}  // namespace tovalin::test
