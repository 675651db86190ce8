// The folder whose files the walk is handling: the folder of the run page's
// hidden file list File1. The walk sets it whenever it moves to a folder; the
// link resolution reads it to know where the page being expanded lies.
#pragma once

#include <string>

namespace tovalin {

// A native absolute path, with or without a trailing '/'.
void SetWalkFolder(std::string folder);
const std::string& WalkFolder();

}  // namespace tovalin
