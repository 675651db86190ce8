/*
 * Per-thread state for link reading: the run's settings, which ReadLinksOf stacks by restoring the
 * pointer it replaced (empty settings when none is set), and the walk's current folder.
 */
#include "core/links/walk_folder.h"

#include <utility>

namespace tovalin {

namespace {
thread_local const RunSettings* tRun = nullptr;
thread_local std::string tFolder;
}  // namespace

ReadLinksOf::ReadLinksOf(const RunSettings& run) : before_(tRun) { tRun = &run; }
ReadLinksOf::~ReadLinksOf() { tRun = before_; }

const RunSettings& LinkRun() {
  static const RunSettings none;
  return tRun ? *tRun : none;
}

void SetWalkFolder(std::string folder) { tFolder = std::move(folder); }
const std::string& WalkFolder() { return tFolder; }

}  // namespace tovalin
