// The keyworded copies one page links to, and the page's write once they are
// made. A copy can fail behind the run (a full disk, a folder that may not be
// written): the page is then written with those links as they were found, and
// the counters drop what those copies had added. So no page links to a copy
// that is not there, and the counts are those of the copies that are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tovalin {

class PageCopies {
 public:
  PageCopies() = default;
  // Without WritePage, the counts still drop for copies that failed.
  ~PageCopies();
  PageCopies(const PageCopies&) = delete;
  PageCopies& operator=(const PageCopies&) = delete;

  // A link value (raw bytes [start, end) of the page, which were original)
  // replaced by text, which links to the copy CopyFoundFileToFreeName made
  // last; keywords: what it added to KeywordsAdded. Added in page order.
  void Add(std::size_t start, std::size_t end, std::string text, std::string original, std::size_t keywords);

  // Writes page (the raw page with every value replaced) at target once the
  // copies are made, with finish applied; the values of failed copies go back
  // to their original bytes first. A page that cannot be written is reported
  // and counted.
  using Finish = std::function<void(std::string& page)>;
  void WritePage(const std::string& target, std::string page, Finish finish);

 private:
  struct Splice {
    std::size_t start, end;
    std::string text, original;
    std::uint64_t ticket;
    std::size_t keywords;
  };
  std::vector<std::uint64_t> Tickets() const;
  // Takes back what the failed copies among splices added to the counters.
  static void Uncount(const std::vector<Splice>& splices, const std::vector<std::uint64_t>& failed);

  std::vector<Splice> splices_;
  std::size_t queued_ = 0;
  bool handed_ = false;
};

}  // namespace tovalin
