// One run as the walk and the page expansion see it: the
// settings taken when it started, passed down to every step, and the little
// state that carries from one page's names to the next.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <utility>

#include "core/base/run_settings.h"

namespace tovalin {

class RunControls;

struct RunContext {
  explicit RunContext(RunSettings s) : settings(std::move(s)), keywordsPerFilename(settings.keywordsPerFilename) {}

  const RunSettings settings;
  // Pages and copies are written routed (their links made relative), by the
  // file-extension switch and filters of these controls; a run always sets
  // it. Null: written as the expansion leaves them.
  const RunControls* routeAsWritten = nullptr;

  // Words per new name: lowered for the rest of the run by the first
  // original name shorter than it.
  long keywordsPerFilename = 0;
  // The last new name's number and the words placed in it.
  std::string lastNumber;
  long keywordsPlaced = 0;

  // Folders of the new site that pages and copies went to, and the lookup
  // epoch they were confirmed in (see ConfirmNewSiteFolder).
  std::unordered_set<std::string> newSiteFolders;
  std::uint64_t newSiteFoldersEpoch = 0;
};

}  // namespace tovalin
