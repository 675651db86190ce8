// Where the links being read lie: the run whose site they belong to (its
// site folder and domain) and the folder whose files the walk is handling
// (the run page's hidden file list File1). Both belong to the thread that
// reads the links: the walk sets them as it goes, the link model reads them.
#pragma once

#include <string>

#include "core/base/run_settings.h"

namespace tovalin {

// While one is alive, the links this thread reads belong to the run of these
// settings (which must outlive it); the one before comes back after it.
class ReadLinksOf {
 public:
  explicit ReadLinksOf(const RunSettings& run);
  ~ReadLinksOf();
  ReadLinksOf(const ReadLinksOf&) = delete;
  ReadLinksOf& operator=(const ReadLinksOf&) = delete;

 private:
  const RunSettings* before_;
};
// The run set for this thread; empty settings (no site, no domain) when none is.
const RunSettings& LinkRun();

// A native absolute path, with or without a trailing '/'.
void SetWalkFolder(std::string folder);
const std::string& WalkFolder();

}  // namespace tovalin
