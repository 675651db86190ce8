/*
 * Keeps failure tallies, notes, the stop reason and per-row media counts behind one mutex, while
 * the totals are atomics bumped outside it. Counters() returns one function-local static shared by
 * every caller.
 */
#include "core/run/run_counters.h"

#include <cstring>

#include "core/base/error_report.h"

namespace tovalin {

RunCounters& Counters() {
  static RunCounters counters;
  return counters;
}

bool RunCounters::CountFailure(bool write, const std::string& what, int error, std::string_view once) {
  // The error text is built before the lock is taken.
  std::string cause = error ? SystemErrorText(error) : "cause unknown";
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The pair (what, once) is remembered; a second failure with the same pair returns false and
    // counts nothing.
    if (!once.empty() && !counted_once_.emplace(what, std::string(once)).second) return false;
    ++failures_[{what, std::move(cause)}];
  }
  // An atomic total, so it is bumped after the lock is released.
  ++(write ? WriteErrors : ReadErrors);
  return true;
}

void RunCounters::CountFailure(bool write, const std::string& what, std::string cause) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++failures_[{what, std::move(cause)}];
  ++(write ? WriteErrors : ReadErrors);
}

void RunCounters::Note(std::string line) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only the first 1000 notes are kept; later ones are only counted.
  if (notes_.size() < 1000)
    notes_.push_back(std::move(line));
  else
    ++notes_left_out_;
}

std::size_t RunCounters::NotesLeftOut() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return notes_left_out_;
}

void RunCounters::StopOnError(std::string why) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only the first reason is kept; an empty one is stored as "an unknown error".
  if (stop_reason_.empty()) stop_reason_ = why.empty() ? "an unknown error" : std::move(why);
  StoppedByError = true;
}

std::string RunCounters::StopReason() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return stop_reason_;
}

std::map<std::pair<std::string, std::string>, std::size_t> RunCounters::Failures() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return failures_;
}

std::vector<std::string> RunCounters::Notes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return notes_;
}

namespace {

void CountRow(std::vector<std::size_t>& counts, std::size_t row) {
  // Grows the vector so row exists: row 5 in a vector of size 2 makes it size 6, zero-filled.
  if (counts.size() <= row) counts.resize(row + 1, 0);
  ++counts[row];
}

std::vector<std::size_t> FirstRows(std::vector<std::size_t> counts, std::size_t rows) {
  // Pads with zeros or cuts to exactly rows entries, on a copy.
  counts.resize(rows, 0);
  return counts;
}

}  // namespace

void RunCounters::CountMediaFile(std::size_t row) {
  ++MediaFilesFound;
  std::lock_guard<std::mutex> lock(mutex_);
  CountRow(media_files_, row);
}

void RunCounters::CountMediaLink(std::size_t row) {
  ++LinksMedia;
  std::lock_guard<std::mutex> lock(mutex_);
  CountRow(media_links_, row);
}

std::vector<std::size_t> RunCounters::MediaFilesPerRow(std::size_t rows) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return FirstRows(media_files_, rows);
}

std::vector<std::size_t> RunCounters::MediaLinksPerRow(std::size_t rows) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return FirstRows(media_links_, rows);
}

}  // namespace tovalin
