#include "core/links/walk_folder.h"

#include <utility>

namespace tovalin {

namespace {
std::string& Folder() {
  static std::string folder;
  return folder;
}
}  // namespace

void SetWalkFolder(std::string folder) { Folder() = std::move(folder); }
const std::string& WalkFolder() { return Folder(); }

}  // namespace tovalin
