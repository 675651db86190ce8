#include "core/run/routing_pass.h"

#include <malloc.h>
#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#include "core/base/error_report.h"
#include "core/base/strings.h"
#include "core/disk/file_services.h"
#include "core/links/folder_depth.h"
#include "core/links/link_extraction.h"
#include "core/links/link_reading.h"
#include "core/run/run_control.h"
#include "core/run/run_counters.h"
#include "core/run/site_walk.h"

namespace tovalin {

namespace {

struct Item {
  std::string path;
  bool leaveBinary = false;
};

// Errors may come from several rewriting threads; the user interface hears
// them one at a time.
std::mutex& ReportMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

std::string DepthPrefix(std::string_view root, std::string_view path) {
  if (!StartsWith(path, root)) return {};
  // Counted on the text alone: the path came from a listing of the new site.
  const auto levels = std::count(path.begin() + static_cast<std::ptrdiff_t>(root.size()), path.end(), '/');
  return StringMulti(static_cast<int>(levels), "../");
}

// One scan in place of the five passes over the whole text. The passes
// change link values only: the src and href attributes of start tags, read as
// a browser reads the page, so text, comments, scripts, styles, other
// attributes and a repeated attribute keep their bytes. In a value the passes
// for its attribute are tried in order, and a later one sees what an earlier
// one left; a double-quoted value that starts with "/imgs" gets the prefix
// before "imgs". A root-relative value is made relative in a "src" as in an
// "href". A value that would come out empty, or as a bare query or fragment,
// names the same folder as "./" would: it becomes "./", "./?q", "./#x". The
// page expansion makes domain-prefixed links relative whatever their quoting;
// so does this pass, or a page would work from one folder depth only.
// Patterns are compared without regard to case in the text itself: a
// lower-case copy of a big page would cost as much memory as the page.
std::string RouteText(std::string_view text, std::string_view domain, std::string_view prefix) {
  std::string out;
  if (!RouteLinks(text, domain, prefix, true, out)) return std::string(text);
  return out;
}

bool RouteLinks(std::string_view text, std::string_view domain, std::string_view pagePrefix, bool rootRelative,
                std::string& out) {
  const std::string_view t = text;
  const std::string dom = LowerAscii(domain);
  const std::string domBack = dom + "\\";
  const std::string domSlash = dom + "/";
  bool changed = false;
  std::size_t copied = 0;  // t before this is in out
  // Replaces the len bytes at pos by with.
  auto replace = [&](std::size_t pos, std::size_t len, std::string_view with) {
    if (!changed) {
      out.clear();
      out.reserve(t.size() + 256);
      changed = true;
    }
    out.append(text, copied, pos - copied);
    out.append(with);
    copied = pos + len;
  };

  // Under a <base> inside the site, the page's links resolve from the base's
  // folder: a root value made relative must climb from there. The base's own
  // value resolves from the page.
  std::string basePrefix(pagePrefix);
  std::size_t baseValue = std::string_view::npos;
  if (const auto span = FindBaseHref(t)) {
    baseValue = span->start;
    const LinkBase b = ReadBaseHref(t.substr(span->start, span->length),
                                    "/" + StringMulti(static_cast<int>(pagePrefix.size() / 3), "_/"), domain);
    if (b.kind == LinkBase::Kind::Site)
      basePrefix = StringMulti(static_cast<int>(std::count(b.folder.begin(), b.folder.end(), '/')) - 1, "../");
  }
  StartTagScanner markup(t);
  while (const MarkupAttribute* attribute = markup.Next()) {
    if (attribute->repeated || !attribute->value) continue;
    const bool src = EqualsNoCase(attribute->name, "src");
    if (!src && !IsHrefName(attribute->name)) continue;
    const std::size_t value = attribute->value->start;
    const std::string_view v = t.substr(value, attribute->value->length);
    auto at = [&](std::size_t pos, std::string_view s) {
      return pos - value <= v.size() && v.size() - (pos - value) >= s.size() &&
             EqualsNoCase(v.substr(pos - value, s.size()), s);
    };
    // Whether the value ends at q, or only a query or fragment follows.
    auto endsAt = [&](std::size_t q) { return q - value >= v.size() || v[q - value] == '?' || v[q - value] == '#'; };
    // A '/' that ends a replaced part must not be followed by another:
    // "//host/x" is a protocol-relative link to another host, and
    // "..//host/x" nonsense.
    auto singleSlashAt = [&](std::size_t slash) { return slash + 1 - value >= v.size() || v[slash + 1 - value] != '/'; };

    // p: where the value goes on in t. Once a pass has put a non-empty
    // prefix in front, no later pass can match this value.
    std::size_t p = value;
    bool done = false;
    const std::string_view prefix = value == baseValue ? pagePrefix : std::string_view(basePrefix);
    auto pass = [&](bool matches, std::size_t len) {
      if (done || !matches) return;
      const bool nothingLeft = prefix.empty() && endsAt(p + len);
      replace(p, len, nothingLeft ? std::string_view("./") : prefix);
      p += len;
      done = nothingLeft || !prefix.empty();
    };
    if (src) {
      pass(at(p, domBack), domBack.size());
      pass(at(p, domSlash) && singleSlashAt(p + dom.size()), domSlash.size());
    } else {
      pass(at(p, domSlash) && singleSlashAt(p + dom.size()), domSlash.size());
    }
    if (rootRelative) pass(at(p, "/") && singleSlashAt(p), 1);
    if (!done && attribute->quote == '"' && at(p, "/imgs")) replace(p, 1, prefix);
  }
  if (changed) out.append(text, copied, std::string::npos);
  return changed;
}

std::optional<std::string> RoutedIfChanged(std::string_view bytes, std::string_view domain, std::string_view prefix) {
  // A file the passes leave as it is is not copied: a big page would be held
  // twice.
  std::string routed;
  if (!RouteLinks(bytes, domain, prefix, true, routed)) {
    if (EndsWith(bytes, "\r\n")) return std::nullopt;
    routed.reserve(bytes.size() + 2);
    routed.assign(bytes);
  }
  if (!EndsWith(routed, "\r\n")) routed += "\r\n";
  return routed;
}

std::string RoutedBytes(std::string_view bytes, std::string_view domain, std::string_view prefix) {
  std::optional<std::string> routed = RoutedIfChanged(bytes, domain, prefix);
  return routed ? std::move(*routed) : std::string(bytes);
}

CopyTransform CopyRouting(const RunContext& run, const std::string& destination) {
  const RunControls* controls = run.routeAsWritten;
  if (!controls) return {};
  // As the pass decides for the file: by its name, or, without filters, by
  // its bytes.
  const bool useFilters = controls->UseFileExtensionFilters;
  const std::size_t slash = destination.find_last_of('/');
  const std::string_view name = std::string_view(destination).substr(slash == std::string::npos ? 0 : slash + 1);
  if (useFilters && !PassesFilter(name, controls->Filters())) return {};
  std::string prefix = DepthPrefix(run.settings.newSite, destination);
  std::string key = "route " + run.settings.domain + (useFilters ? " " : " text ") + prefix;
  // The copy writer's threads run it: it holds what it needs.
  return {[domain = run.settings.domain, prefix = std::move(prefix),
           leaveBinary = !useFilters](std::string_view bytes) -> std::optional<std::string> {
            if (leaveBinary && IsBinaryText(bytes)) return std::nullopt;
            return RoutedIfChanged(bytes, domain, prefix);
          },
          std::move(key)};
}

bool RouteTheFile(const RunSettings& run, const std::string& path, bool leaveBinary) {
  // Only the new site is ever rewritten.
  if (!IsInsideRoot(run.newSite, path)) return false;
  RewriteResult result = RewriteResult::Failed;
  try {
    result = RewriteFile(path, [&](std::string& bytes) {
      if (leaveBinary && IsBinaryText(bytes)) return false;
      std::optional<std::string> routed = RoutedIfChanged(bytes, run.domain, DepthPrefix(run.newSite, path));
      if (!routed) return false;
      bytes = std::move(*routed);
      return true;
    });
  } catch (const std::bad_alloc&) {
    errno = ENOMEM;  // this file is left as it was; the pass goes on
  }
  switch (result) {
    case RewriteResult::Written: return true;
    case RewriteResult::Unchanged: return false;
    case RewriteResult::Missing: {
      std::lock_guard<std::mutex> lock(ReportMutex());
      DebugReport({"Something is screwy.  A file that was found during a directory sweep is not found now:  ",
                   "RouteTheFile().frmProcess"});
      return false;
    }
    case RewriteResult::Failed: break;
  }
  Counters().CountFailure(true, "files that could not be written", errno);
  std::lock_guard<std::mutex> lock(ReportMutex());
  ReportError({"Unable to write file:", path, "", "RouteTheFile().frmProcess"});
  return false;
}

namespace {

// The files of the whole pass go to a few threads as the folders are listed,
// so no thread is made or waited for per folder. The queue is bounded: past
// kMaxQueued paths the lister rewrites files itself until there is room.
class RoutePool {
 public:
  explicit RoutePool(const RunSettings& run) : run_(run) {
    const std::size_t threads = std::min<std::size_t>(8, std::max(1u, std::thread::hardware_concurrency()));
    for (std::size_t t = 1; t < threads; ++t)
      helpers_.emplace_back([this] {
        ::pthread_setname_np(::pthread_self(), "tovalin-route");  // for profilers and debuggers
        Help();
      });
  }
  ~RoutePool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (auto& helper : helpers_) helper.join();
  }
  RoutePool(const RoutePool&) = delete;
  RoutePool& operator=(const RoutePool&) = delete;

  void Add(std::vector<Item>&& items) {
    if (items.empty()) return;
    while (RouteOne(kMaxQueued)) {
    }
    bool idle;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (auto& item : items) queue_.push_back(std::move(item));
      idle = waiting_ > 0;
    }
    // Waking a thread costs more than a file: only idle ones are woken.
    if (idle) wake_.notify_all();
  }
  // Rewrites what is left, with the helpers; returns when all is done.
  void Finish() {
    while (RouteOne(0)) {
    }
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return busy_ == 0; });
  }

 private:
  static constexpr std::size_t kMaxQueued = 4096;
  static constexpr std::size_t kHelperTake = 16;

  // Takes one file from the queue while it holds more than keep, and
  // rewrites it; false when it held no more.
  bool RouteOne(std::size_t keep) {
    Item item;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (queue_.size() <= keep) return false;
      item = std::move(queue_.front());
      queue_.pop_front();
      ++busy_;
    }
    RouteTheFile(run_, item.path, item.leaveBinary);
    Done();
    return true;
  }
  void Done() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (--busy_ == 0 && queue_.empty()) idle_.notify_all();
  }
  // A helper takes a few files at a time: one lock per file keeps eight
  // threads waiting on each other.
  void Help() {
    std::vector<Item> taken;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      ++waiting_;
      wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      --waiting_;
      if (queue_.empty()) return;  // stopping
      const std::size_t share = std::clamp<std::size_t>(queue_.size() / (helpers_.size() + 1), 1, kHelperTake);
      taken.clear();
      for (std::size_t i = 0; i < share; ++i) {
        taken.push_back(std::move(queue_.front()));
        queue_.pop_front();
      }
      ++busy_;
      lock.unlock();
      for (const Item& item : taken) RouteTheFile(run_, item.path, item.leaveBinary);
      lock.lock();
      if (--busy_ == 0 && queue_.empty()) idle_.notify_all();
    }
  }

  const RunSettings& run_;
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<Item> queue_;
  std::size_t waiting_ = 0, busy_ = 0;
  bool stop_ = false;
  std::vector<std::thread> helpers_;
};

void RouteFolder(const std::string& folder, const RunControls& controls, RoutePool& pool) {
  const std::string here = AddSlash(folder);
  // The switch and the filters are read for every file, in list order; the
  // rewrites themselves are independent of each other.
  std::vector<Item> items;
  for (const auto& name : ListFiles(here)) {
    const bool useFilters = controls.UseFileExtensionFilters;
    if (!useFilters || PassesFilter(name, controls.Filters())) items.push_back({here + name, !useFilters});
  }
  pool.Add(std::move(items));
  for (const auto& sub : ListFolders(here)) RouteFolder(sub, controls, pool);
}

}  // namespace

void RouteNav(const RunSettings& run, const std::string& folder, const RunControls& controls) {
  {
    RoutePool pool(run);
    RouteFolder(folder, controls, pool);
    pool.Finish();
  }
  // Each rewriting thread kept freed memory of its own.
  ::malloc_trim(0);
}

}  // namespace tovalin
