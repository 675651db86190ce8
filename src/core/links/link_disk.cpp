/*
 * Sends each link disk query through one shared observer before the file services answer it.
 * SetLinkDiskObserver replaces that observer, and every query hands it its path first.
 */
#include "core/links/link_disk.h"

#include <utility>

#include "core/disk/file_services.h"

namespace tovalin {

namespace {

LinkDiskObserver& Observer() {
  // A function-local static is built on first use, so the observer can be set before any query
  // runs.
  static LinkDiskObserver observer;
  return observer;
}

void Watch(const std::string& path) {
  if (Observer()) Observer()(path);
}

}  // namespace

void SetLinkDiskObserver(LinkDiskObserver observer) { Observer() = std::move(observer); }

bool LinkFileExists(const std::string& path) {
  Watch(path);
  return FileExists(path);
}

std::optional<std::string> LinkFindFile(const std::string& path) {
  Watch(path);
  return ResolveFile(path, true);
}

bool LinkDirExists(const std::string& path) {
  Watch(path);
  return ifDirExists(path);
}

bool LinkDirHasFiles(const std::string& path) {
  Watch(path);
  // ListFiles runs only when the folder exists.
  return ifDirExists(path) && !ListFiles(path).empty();
}

}  // namespace tovalin
