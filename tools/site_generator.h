// Test sites: pages in nested folders whose links take the forms real sites
// use (relative, "./", "..", root-relative, domain-prefixed, folder links to
// index pages; double quotes, apostrophes, no quotes; any letter case), plus
// external links, links to missing pages, media links and the media files.
// Also single pages of the shapes that stress the cost of one page.
// Deterministic for a seed. Used by the tests and by tovalin-make-site.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace tovalin::sitegen {

struct SiteSpec {
  std::size_t pages = 100;
  std::size_t internalLinks = 20;  // per page, to pages that exist
  std::size_t externalLinks = 5;
  std::size_t brokenLinks = 2;   // to pages that do not exist
  std::size_t mediaLinks = 3;    // to media files that exist
  std::size_t pageBytes = 4096;  // about; links and filler text
  std::size_t pagesPerFolder = 50;
  // When above pagesPerFolder, each folder holds from pagesPerFolder to this
  // many pages, as real sites vary.
  std::size_t maxPagesPerFolder = 0;
  std::size_t subfolders = 4;  // children per folder in the folder tree
  std::size_t mediaFiles = 0;  // 0: one per 20 pages, at least 10
  std::size_t mediaBytes = 2048;
  std::string domain = "example.com";
  std::uint64_t seed = 1;
};

struct Site {
  std::vector<std::string> pages;    // paths below the site folder
  std::vector<std::string> media;    // paths below the site folder
  std::vector<std::string> folders;  // "" for the site folder, else "a/b/"
};

namespace detail {

inline void Write(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// The relative path from folder `from` to `to` (both "" or "a/b/").
inline std::string Relative(const std::string& from, const std::string& to) {
  std::size_t common = 0;
  for (std::size_t i = 0; i < from.size() && i < to.size() && from[i] == to[i]; ++i)
    if (from[i] == '/') common = i + 1;
  std::string up;
  for (std::size_t i = common; i < from.size(); ++i)
    if (from[i] == '/') up += "../";
  return up + to.substr(common);
}

constexpr const char* kWords[] = {"mortgage", "rates",  "refinance", "loan",    "home",   "equity",
                                  "credit",   "lender", "closing",   "payment", "escrow", "appraisal"};
constexpr const char* kMediaExt[] = {"jpg", "gif", "png", "mp3", "pdf"};

}  // namespace detail

// Writes a site into root (which must not hold one already).
inline Site GenerateSite(const std::filesystem::path& root, const SiteSpec& spec) {
  using detail::Relative;
  std::mt19937_64 rng(spec.seed);
  auto pick = [&rng](std::size_t n) { return n ? static_cast<std::size_t>(rng() % n) : 0; };

  Site site;
  // Folders form a tree of `subfolders` children each; names in mixed case.
  // Folder sizes are drawn from their own generator, so a site without varied
  // sizes is the same as before they existed.
  const std::size_t perFolder = spec.pagesPerFolder ? spec.pagesPerFolder : 1;
  const std::size_t fanout = spec.subfolders ? spec.subfolders : 1;
  std::mt19937_64 sizes(spec.seed ^ 0x5eedf01d5eedf01dULL);
  std::vector<std::size_t> folderOf(spec.pages);
  std::vector<bool> isIndex(spec.pages);
  site.folders.push_back("");
  std::size_t left = 0;  // pages still to place in the newest folder
  for (std::size_t i = 0; i < spec.pages; ++i) {
    if (left == 0) {
      if (i > 0) {
        const std::size_t k = site.folders.size();
        const std::string& parent = site.folders[(k - 1) / fanout];
        site.folders.push_back(parent + (k % 2 ? "Section" : "topic") + std::to_string(k) + "/");
      }
      left = spec.maxPagesPerFolder > perFolder
                 ? perFolder + static_cast<std::size_t>(sizes() % (spec.maxPagesPerFolder - perFolder + 1))
                 : perFolder;
      // The first page of a folder is its index page, the target of folder links.
      isIndex[i] = true;
    }
    folderOf[i] = site.folders.size() - 1;
    --left;
    std::string name =
        isIndex[i] ? "index.htm"
                   : (i % 7 == 3 ? "Page-" + std::to_string(i) + ".HTML" : "page-" + std::to_string(i) + ".htm");
    site.pages.push_back(site.folders[folderOf[i]] + name);
  }

  const std::size_t mediaCount = spec.mediaFiles ? spec.mediaFiles : std::max<std::size_t>(10, spec.pages / 20);
  for (std::size_t m = 0; m < mediaCount; ++m) {
    const char* ext = detail::kMediaExt[m % std::size(detail::kMediaExt)];
    site.media.push_back(std::string(m % 2 ? "media/" : "imgs/") + "file-" + std::to_string(m) + "." + ext);
  }
  for (const auto& media : site.media) {
    std::string bytes(spec.mediaBytes, '\0');
    for (std::size_t b = 0; b < bytes.size(); ++b) bytes[b] = static_cast<char>(rng() & 0xff);
    if (!bytes.empty()) bytes[bytes.size() / 2] = '\0';
    detail::Write(root / media, bytes);
  }

  const std::string quotes[] = {"\"", "'", ""};
  const std::string dom = spec.domain;
  for (std::size_t i = 0; i < spec.pages; ++i) {
    const std::string& here = site.folders[folderOf[i]];
    std::vector<std::string> links;
    for (std::size_t l = 0; l < spec.internalLinks; ++l) {
      const std::size_t j = pick(spec.pages);
      const std::string& target = site.pages[j];
      const std::string& there = site.folders[folderOf[j]];
      const std::string name = target.substr(there.size());
      std::string link;
      switch (l % 7) {
        case 0: link = Relative(here, there) + name; break;                // b.htm, a/b.htm, ../b.htm
        case 1: link = "/" + target; break;                                // root-relative
        case 2: link = "http://www." + dom + "/" + target; break;          // domain-prefixed
        case 3: link = there == here ? "./" + name : "/" + target; break;  // ./b.htm
        case 4: link = "/" + there; break;                                 // folder link: its index page
        case 5: link = "http://www." + dom + "/" + there; break;
        default: link = Relative(here, there) + name + "#top"; break;
      }
      links.push_back(link);
    }
    for (std::size_t l = 0; l < spec.externalLinks; ++l)
      links.push_back(l % 2 ? "https://shop" + std::to_string(pick(50)) + ".net/item.htm"
                            : "http://www.partner" + std::to_string(pick(50)) + ".org/page.htm");
    for (std::size_t l = 0; l < spec.brokenLinks; ++l)
      links.push_back(l % 2 ? "/gone/missing-" + std::to_string(l) + ".htm" : "missing-" + std::to_string(i) + ".htm");
    for (std::size_t l = 0; l < spec.mediaLinks; ++l) {
      const std::string& media = site.media[pick(site.media.size())];
      links.push_back(l % 2 ? "/" + media : Relative(here, "") + media);
    }
    // Shuffle so the kinds interleave as on real pages.
    for (std::size_t k = links.size(); k > 1; --k) std::swap(links[k - 1], links[pick(k)]);

    std::string page =
        "<HTML><head><title>Page " + std::to_string(i) +
        "</title></head>\r\n<body background=\"/imgs/file-0.jpg\">\r\n<img src=\"/imgs/file-2.png\">\r\n";
    std::size_t linkNo = 0;
    std::size_t approx = page.size() + links.size() * 110;
    for (const auto& link : links) {
      const std::string& q = quotes[linkNo % 3];
      const std::string word = detail::kWords[pick(std::size(detail::kWords))];
      page += (linkNo % 4 == 1 ? "<A HREF=" : "<a href=") + q + link + q + ">" + word + " " + std::to_string(linkNo) +
              "</a>";
      ++linkNo;
      // Filler text between links, to reach about the page size.
      std::string para = "\r\n<p>";
      const std::size_t want = spec.pageBytes > approx ? (spec.pageBytes - approx) / (links.size() + 1) : 0;
      while (para.size() < want) {
        para += detail::kWords[pick(std::size(detail::kWords))];
        para += ' ';
      }
      page += para + "</p>\r\n";
    }
    page += "</body></HTML>\r\n";
    detail::Write(root / site.pages[i], page);
  }
  return site;
}

// Single pages whose shape makes one page costly: many hits in one tag, a
// script block full of "href" keys, "href" with no tag at all, and a huge page
// with a single link, on its own or linked from the page it links to (so that
// the run copies it too).
enum class BigPage { SingleTag, Json, NoTag, Huge, HugeLinked };

struct BigPageFacts {
  std::size_t bytes = 0;
  std::size_t hrefs = 0;  // occurrences of "href"
};

// Writes root/index.htm of the given kind, about `bytes` long, and root/t.htm,
// the page that its links name.
inline BigPageFacts GenerateBigPage(const std::filesystem::path& root, BigPage kind, std::size_t bytes,
                                    std::uint64_t seed = 1) {
  std::mt19937_64 rng(seed);
  auto word = [&rng] { return std::string(detail::kWords[rng() % std::size(detail::kWords)]); };
  detail::Write(root / "t.htm",
                kind == BigPage::HugeLinked
                    ? "<html><head><title>Target</title></head><body><p><a href=\"index.htm\">the "
                      "big page</a></p></body></html>\r\n"
                    : "<html><head><title>Target</title></head><body><p>target page</p></body></html>\r\n");

  BigPageFacts facts;
  std::string page;
  switch (kind) {
    case BigPage::SingleTag:
      page = "<html><body><a ";
      while (page.size() < bytes) {
        page += "href=t.htm ";
        ++facts.hrefs;
      }
      page += ">t</a></body></html>\r\n";
      break;
    case BigPage::Json: {
      page =
          "<html><head><title>Catalogue</title></head>\r\n<body>\r\n<h1>Rates</h1>\r\n"
          "<p><a href=\"t.htm\">all rates</a> <a href=\"http://www.partner1.org/\">partner</a></p>\r\n"
          "<script type=\"application/json\" id=\"catalogue\">\r\n{\"items\":[\r\n";
      facts.hrefs = 1;
      const std::string end = "]}\r\n</script>\r\n<p>" + word() + "</p>\r\n</body></html>\r\n";
      for (std::size_t n = 0; page.size() + end.size() < bytes; ++n) {
        if (n) page += ",\r\n";
        page += "{\"id\":" + std::to_string(n) + ",\"href\":\"/guides/" + word() + "-" + std::to_string(n) +
                ".htm\",\"r\":" + std::to_string(rng() % 10) + "}";
        ++facts.hrefs;
      }
      page += end;
      ++facts.hrefs;  // the partner link
      break;
    }
    case BigPage::NoTag:
      page.reserve(bytes + 4);
      while (page.size() < bytes) {
        page += "href";
        ++facts.hrefs;
      }
      break;
    case BigPage::Huge:
    case BigPage::HugeLinked: {
      // Written in blocks: the page may be far larger than the generator needs
      // to hold.
      const std::filesystem::path path = root / "index.htm";
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      const std::string head =
          "<html><head><title>Huge</title></head><body>\r\n<p><a href=\"t.htm\">target</a></p>\r\n";
      std::string block;
      while (block.size() < (1u << 16)) {
        std::string para = "<p>";
        for (int w = 0; w < 12; ++w) para += word() + " ";
        block += para + "</p>\r\n";
      }
      const std::string tail = "</body></html>\r\n";
      out << head;
      facts.bytes = head.size();
      while (facts.bytes + tail.size() < bytes) {
        const std::size_t n = std::min(block.size(), bytes - tail.size() - facts.bytes);
        out.write(block.data(), static_cast<std::streamsize>(n));
        facts.bytes += n;
      }
      out << tail;
      facts.bytes += tail.size();
      facts.hrefs = 1;
      if (!out) throw std::runtime_error("cannot write " + path.string());
      return facts;
    }
  }
  detail::Write(root / "index.htm", page);
  facts.bytes = page.size();
  return facts;
}

}  // namespace tovalin::sitegen
