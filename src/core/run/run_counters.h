// The run's counters and the current file: what the run page shows and the
// report step reads. Written by the walk, the copy writer and its crew, read
// by anyone.
#pragma once

#include <atomic>
#include <cstddef>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovalin {

struct CounterValues {
  std::size_t FilesCnt = 0;          // "Files Processed:"
  std::size_t PagesAdded = 0;        // "Pages added to site:"
  std::size_t KeywordsAdded = 0;     // "Keywords added to site:"
  std::size_t LinksInternalCnt = 0;  // "Internal Links Processed:"
  std::size_t LinksExternalCnt = 0;  // "External Links Found:"
  std::size_t LinksBrokenCnt = 0;    // "Broken Links Found:"
  std::size_t LinksMedia = 0;        // "Media Links Found:"
  std::size_t MediaFilesFound = 0;   // "Media Files Found:"
  std::size_t WriteErrors = 0;       // files that could not be copied or written
  std::size_t ReadErrors = 0;        // files and folders of the site that could not be read
  std::string CurrentFile;           // "Current File:"
};

class RunCounters {
 public:
  std::atomic<std::size_t> FilesCnt{0};
  std::atomic<std::size_t> PagesAdded{0};
  std::atomic<std::size_t> KeywordsAdded{0};
  std::atomic<std::size_t> LinksInternalCnt{0};
  std::atomic<std::size_t> LinksExternalCnt{0};
  std::atomic<std::size_t> LinksBrokenCnt{0};
  std::atomic<std::size_t> LinksMedia{0};
  std::atomic<std::size_t> MediaFilesFound{0};
  std::atomic<std::size_t> WriteErrors{0};
  std::atomic<std::size_t> ReadErrors{0};
  // The walk or a worker stopped the run on an error (not a cancel).
  std::atomic<bool> StoppedByError{false};

  // A failure counted in WriteErrors or ReadErrors, with what failed (a
  // short text such as "files could not be written") and the system's error
  // number: the run's summary gives each its own line.
  // With once (a path, say), a failure of the same what and once is counted
  // only the first time; false when it was counted before.
  bool CountFailure(bool write, const std::string& what, int error, std::string_view once = {});
  // The same with the cause in words, where no error number says it.
  void CountFailure(bool write, const std::string& what, std::string cause);
  // Something the run left out on purpose or could not follow, for its
  // summary ("version-control data left out: .git").
  void Note(std::string line);
  // The walk or a worker stopped the run on this error.
  void StopOnError(std::string why);
  std::string StopReason() const;
  // "what: cause" -> how many, and the notes, in the order they came.
  std::map<std::pair<std::string, std::string>, std::size_t> Failures() const;
  std::vector<std::string> Notes() const;
  // How many notes came after the first 1000, which alone are kept.
  std::size_t NotesLeftOut() const;

  // A media file or a media link of row row of the run's media extensions:
  // counted in MediaFilesFound or LinksMedia, and for the row.
  void CountMediaFile(std::size_t row);
  void CountMediaLink(std::size_t row);
  // The counts of rows 0 .. rows-1.
  std::vector<std::size_t> MediaFilesPerRow(std::size_t rows) const;
  std::vector<std::size_t> MediaLinksPerRow(std::size_t rows) const;

  void SetCurrentFile(std::string path) {
    std::lock_guard<std::mutex> lock(mutex_);
    current_file_ = std::move(path);
  }
  std::string CurrentFile() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return current_file_;
  }
  CounterValues Snapshot() const {
    CounterValues v;
    v.FilesCnt = FilesCnt;
    v.PagesAdded = PagesAdded;
    v.KeywordsAdded = KeywordsAdded;
    v.LinksInternalCnt = LinksInternalCnt;
    v.LinksExternalCnt = LinksExternalCnt;
    v.LinksBrokenCnt = LinksBrokenCnt;
    v.LinksMedia = LinksMedia;
    v.MediaFilesFound = MediaFilesFound;
    v.WriteErrors = WriteErrors;
    v.ReadErrors = ReadErrors;
    v.CurrentFile = CurrentFile();
    return v;
  }
  // Every counter back to 0, as when the run page loads.
  void Reset() {
    FilesCnt = PagesAdded = KeywordsAdded = LinksInternalCnt = LinksExternalCnt = 0;
    LinksBrokenCnt = LinksMedia = MediaFilesFound = WriteErrors = ReadErrors = 0;
    StoppedByError = false;
    SetCurrentFile({});
    std::lock_guard<std::mutex> lock(mutex_);
    failures_.clear();
    counted_once_.clear();
    notes_.clear();
    notes_left_out_ = 0;
    stop_reason_.clear();
    media_files_.clear();
    media_links_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::string current_file_;
  std::map<std::pair<std::string, std::string>, std::size_t> failures_;
  std::set<std::pair<std::string, std::string>> counted_once_;  // what, once
  std::vector<std::string> notes_;
  std::size_t notes_left_out_ = 0;
  std::string stop_reason_;
  std::vector<std::size_t> media_files_, media_links_;
};

// The counters of the current run.
RunCounters& Counters();

}  // namespace tovalin
