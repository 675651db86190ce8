#include "core/run/routing_pass.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/strings.h"
#include "core/run/run_control.h"

namespace tovalin::test {
namespace {

using namespace std::string_literals;

// A page's text as a run writes it, without the CR LF it adds: the passes of
// RouteLinks with root-relative values made relative.
std::string RouteText(std::string_view text, std::string_view domain, std::string_view prefix) {
  std::string out;
  return RouteLinks(text, domain, prefix, true, out) ? out : std::string(text);
}

TEST(RouteTextTest, FivePassesKeepTheTextsOwnBytes) {
  struct Case {
    std::string text, prefix, routed;
  };
  const Case cases[] = {
      // Root-relative links become relative to the page's folder.
      {R"(<a href="/x.htm">)", "../../", R"(<a href="../../x.htm">)"},
      {R"(<a href="/x.htm">)", "", R"(<a href="x.htm">)"},
      {R"(<A HREF="/Sub/X.HTM">)", "../", R"(<A HREF="../Sub/X.HTM">)"},
      {"<a href='/x.htm'> <a href=/y.htm>", "../", "<a href='../x.htm'> <a href=../y.htm>"},
      // Domain-prefixed src and href values, the domain in any letter case.
      {R"(<img src="Example.COM\a.gif">)", "../", R"(<img src="../a.gif">)"},
      {R"(<img src="example.com/a.gif"><a HREF="EXAMPLE.com/B/c.htm">)", "../",
       R"(<img src="../a.gif"><a HREF="../B/c.htm">)"},
      {"<img src='example.com/a.gif'><a href=example.com/c.htm>", "", "<img src='a.gif'><a href=c.htm>"},
      // Pictures below /imgs in src and href values; no other text changes.
      {R"(<td background="/imgs/bg.gif">)", "../", R"(<td background="/imgs/bg.gif">)"},
      {R"(<p title="/imgs/t">"/imgs/in-text"</p>)", "../", R"(<p title="/imgs/t">"/imgs/in-text"</p>)"},
      {R"(<img src="/imgs/a.gif">)", "", R"(<img src="imgs/a.gif">)"},
      {R"(<img SRC="/IMGS/A.gif">)", "../", R"(<img SRC="../IMGS/A.gif">)"},
      // Protocol-relative links name another host and stay as they are.
      {R"(<a href="//cdn.example.org/x.htm"><a href='//h/x'><a href=//h/y>)", "../",
       R"(<a href="//cdn.example.org/x.htm"><a href='//h/x'><a href=//h/y>)"},
      {R"(<script src="//cdn.example.com/x.js">)", "../", R"(<script src="//cdn.example.com/x.js">)"},
      // Everything else keeps its bytes: text, scripts, other links.
      {R"(<a href="http://www.example.com/a.htm">Home</a>)", "../",
       R"(<a href="http://www.example.com/a.htm">Home</a>)"},
      {"<script>document.getElementById('X').href='https://youtu.be/AbC';</script>", "../",
       "<script>document.getElementById('X').href='https://youtu.be/AbC';</script>"},
      {R"(<!-- <a href="/x.htm"> --><pre>href="/x.htm"</pre><a data-href="/x.htm" title='src="/y"'>)", "../",
       R"(<!-- <a href="/x.htm"> --><pre>href="/x.htm"</pre><a data-href="/x.htm" title='src="/y"'>)"},
      {R"(<textarea><a href="/x.htm"></textarea><a href="/1.htm" href="/2.htm">)", "../",
       R"(<textarea><a href="/x.htm"></textarea><a href="../1.htm" href="/2.htm">)"},
      {"", "../", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(RouteText(c.text, "Example.com", c.prefix), c.routed) << c.text;
}

// Root-relative values keep naming the same place: the root itself becomes
// "./" at the root, never an empty value or a bare anchor; src is treated as
// href; script and style text is code and keeps its bytes.
TEST(RouteTextTest, RootLinksNameTheSamePlaceAndCodeIsLeftAlone) {
  struct Case {
    std::string value, atRoot, oneDeep;
  };
  const Case values[] = {
      {"/", "./", "../"},
      {"/#x", "./#x", "../#x"},
      {"/?q=1", "./?q=1", "../?q=1"},
      {"/a.htm", "a.htm", "../a.htm"},
      {"example.com/", "./", "../"},
      {"example.com/#x", "./#x", "../#x"},
  };
  for (const auto& v : values) {
    for (const char* attr : {"href", "src"}) {
      const std::string tag = "<a " + std::string(attr) + "=\"" + v.value + "\">";
      EXPECT_EQ(RouteText(tag, "example.com", ""), "<a " + std::string(attr) + "=\"" + v.atRoot + "\">") << tag;
      EXPECT_EQ(RouteText(tag, "example.com", "../"), "<a " + std::string(attr) + "=\"" + v.oneDeep + "\">") << tag;
    }
    for (const std::string& code :
         {"<script>x.innerHTML='<a href=\"" + v.value + "\">';var s=\"/imgs/a.gif\";</script>",
          "<STYLE type=text/css>a{b:url(\"" + v.value + "\")} i[href=\"" + v.value + "\"]{}</Style>"}) {
      for (const char* prefix : {"", "../"}) {
        const std::string page = code + "<a href=\"" + v.value + "\">";
        const std::string routed = RouteText(page, "example.com", prefix);
        EXPECT_EQ(routed.substr(0, code.size()), code) << page;
        EXPECT_EQ(routed.substr(code.size()),
                  "<a href=\"" + (std::string(prefix).empty() ? v.atRoot : v.oneDeep) + "\">")
            << page;
      }
    }
  }
  // Under a <base> in the site, root values climb from the base's folder;
  // the base's own value from the page's.
  const std::pair<const char*, const char*> based[] = {
      {R"(<base href="/a/b/"><a href="/x.htm">)", R"(<base href="../a/b/"><a href="../../x.htm">)"},
      {R"(<base href="c/"><a href="/x.htm"><img src="/imgs/i.gif">)",
       R"(<base href="c/"><a href="../../x.htm"><img src="../../imgs/i.gif">)"},
      {R"(<base href="http://www.example.com/"><a href="/">)", R"(<base href="http://www.example.com/"><a href="./">)"},
  };
  for (const auto& [page, routed] : based) EXPECT_EQ(RouteText(page, "example.com", "../"), routed) << page;
  // The script element's own src is an attribute, not code.
  EXPECT_EQ(RouteText("<script src=\"/js/a.js\"></script>", "example.com", "../"),
            "<script src=\"../js/a.js\"></script>");
  // A script never closed runs to the end of the text.
  EXPECT_EQ(RouteText("<script>a='<a href=\"/\">'", "example.com", ""), "<script>a='<a href=\"/\">'");
}

// The passes the plain way, one after the other over the whole text, each
// for the three quotings, patterns found ignoring letter case and only the
// domain part replaced; a root-relative value is made relative in "src" as in
// "href", and at the root a value left empty (or a bare query or fragment)
// gets "./". On text whose only '=' stand between an attribute's name and its
// value, RouteText must give the same in one scan. ("/imgs" needs no step of
// its own here: the root-relative pass has made such values relative.)
std::string FivePassesInTurn(std::string_view text, const std::string& dom, const std::string& pre) {
  // At every match of from, the bytes after its first keep are replaced.
  auto replaceAll = [&pre](std::string& t, const std::string& from, std::size_t keep, const std::string& q) {
    const std::string lower = LowerAscii(t);
    const std::string find = LowerAscii(from);
    std::string out;
    std::size_t pos = 0;
    for (std::size_t hit = lower.find(find); hit != std::string::npos; hit = lower.find(find, pos)) {
      const std::size_t after = hit + find.size();
      const bool otherName = hit > 0 && lower[hit - 1] != ' ';  // "xsrc=", "data-href="
      const bool protocolRelative = find.back() == '/' && after < t.size() && t[after] == '/';
      const bool ends = after >= t.size() || t[after] == '?' || t[after] == '#' ||
                        (q.empty() ? t[after] == ' ' || t[after] == '>' : t[after] == q[0]);
      if (otherName || protocolRelative) {
        out.append(t, pos, after - pos);
      } else {
        out.append(t, pos, hit + keep - pos);
        out.append(pre.empty() && ends ? "./" : pre);
      }
      pos = after;
    }
    out.append(t, pos, std::string::npos);
    t = out;
  };
  std::string t(text);
  const std::string quotes[] = {"\"", "'", ""};
  for (const auto& q : quotes) replaceAll(t, "src=" + q + dom + "\\", 4 + q.size(), q);
  for (const auto& q : quotes) replaceAll(t, "src=" + q + dom + "/", 4 + q.size(), q);
  for (const auto& q : quotes) replaceAll(t, "href=" + q + dom + "/", 5 + q.size(), q);
  for (const auto& q : quotes) replaceAll(t, "href=" + q + "/", 5 + q.size(), q);
  for (const auto& q : quotes) replaceAll(t, "src=" + q + "/", 4 + q.size(), q);
  return t;
}

TEST(RouteTextTest, OneScanGivesWhatThePassesInTurnGive) {
  const char* const names[] = {"src", "SRC", "href", "HREF", "title", "xsrc", "data-href"};
  const char* const quotes[] = {"\"", "'", ""};
  const char* const pieces[] = {"/",    "//",    "example.com", "Example.COM", "\\", "/imgs",
                                "imgs", "a.htm", "?",           "#",           "x"};
  const std::string prefixes[] = {"", "../", "../../"};
  std::mt19937 rng(12345);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const int tags = 1 + static_cast<int>(rng() % 3);
    for (int k = 0; k < tags; ++k) {
      const std::string q = quotes[rng() % 3];
      text += "<a " + std::string(names[rng() % std::size(names)]) + "=" + q;
      const int n = static_cast<int>(rng() % 5) + (q.empty() ? 1 : 0);
      for (int i = 0; i < n; ++i) text += pieces[rng() % std::size(pieces)];
      text += q + (rng() % 2 ? ">" : " x>") + (rng() % 2 ? "text /" : "");
    }
    const std::string& pre = prefixes[rng() % 3];
    ASSERT_EQ(RouteText(text, "example.com", pre), FivePassesInTurn(text, "example.com", pre))
        << "text: " << text << "  prefix: " << pre;
  }
}

TEST(DepthPrefixTest, CountsFolderLevelsBelowTheNewSite) {
  const std::string site = "/app/0001/";
  EXPECT_EQ(DepthPrefix(site, site + "p.htm"), "");
  EXPECT_EQ(DepthPrefix(site, site + "a/p.htm"), "../");
  EXPECT_EQ(DepthPrefix(site, site + "a/b/p.htm"), "../../");
  EXPECT_EQ(DepthPrefix(site, "/elsewhere/p.htm"), "");
}

// The copy of a linked file is routed as it is written, as the walk treats the
// file: by the filters read when the copy is made, or without filters by its
// bytes; routing what was routed changes nothing.
TEST(CopyRoutingTest, ACopyIsRoutedAsThePageItCopiesWouldBe) {
  RunSettings settings;
  settings.newSite = "/app/0001/";
  settings.domain = "example.com";
  RunContext run(settings);
  RunControls controls;
  const std::string gif = "GIF89a\0<a href=\"/X\">"s;
  struct Case {
    const char* what;
    bool useFilters;
    std::vector<std::string> filters;
    std::string destination;  // below the new site
    std::string bytes;
    std::optional<std::string> written;  // nullopt: the source's bytes as they are
  };
  const Case cases[] = {
      {"a page at the root", true, {"htm"}, "123-rates.htm", "<A HREF=\"/a/b/p.htm\">", "<A HREF=\"a/b/p.htm\">\r\n"},
      {"a page two folders down", true, {"htm"}, "a/b/123-rates.htm",
       "<a href=\"example.com/a/q.htm\"><img src=\"/imgs/x.gif\">",
       "<a href=\"../../a/q.htm\"><img src=\"../../imgs/x.gif\">\r\n"},
      {"routed already", true, {"htm"}, "a/123-rates.htm", "<a href=\"../index.htm\">\r\n", std::nullopt},
      {"only the CR LF missing", true, {"htm"}, "123-rates.htm", "plain", "plain\r\n"},
      {"a file the filters pass", true, {"TXT"}, "b.txt", "See <a href=\"/X\">", "See <a href=\"X\">\r\n"},
      {"a file they do not pass", true, {"TXT"}, "123-rates.htm", "<a href=\"/X\">", std::nullopt},
      {"without filters, text", false, {}, "a/Notes.TXT", "<a href=\"/X\">", "<a href=\"../X\">\r\n"},
      {"without filters, a binary file", false, {}, "a/logo.htm", gif, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    controls.UseFileExtensionFilters = c.useFilters;
    controls.SetFilters(c.filters);
    run.routeAsWritten = &controls;
    const CopyTransform route = CopyRouting(run, settings.newSite + c.destination);
    if (!route) {
      EXPECT_FALSE(c.written.has_value());
      continue;
    }
    const std::optional<std::string> written = route(c.bytes);
    EXPECT_EQ(written, c.written);
    if (written) {
      EXPECT_EQ(route(*written), std::nullopt) << "routed twice";
    }
  }
  // A run that does not route as it writes copies every file as it is.
  run.routeAsWritten = nullptr;
  EXPECT_FALSE(CopyRouting(run, settings.newSite + "123-rates.htm"));
}

}  // namespace
}  // namespace tovalin::test
