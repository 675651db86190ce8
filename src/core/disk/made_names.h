// The names this process has made on disk since a folder was emptied for a
// run, so that a run can tell a name free beneath that folder without asking
// the disk: in a folder of thousands of files every such look costs.
#pragma once

#include <string_view>

namespace tovalin::disk {

// Called by whatever makes a name: a file, a folder, what a rename leads to.
void NoteMade(std::string_view name);

// folder (its path as the run names it) was found empty just now; what this
// process makes from now on is noted, until ForgetEmptied. One run at a time
// (ProcessRun).
void TrustEmptied(std::string_view folder);
void ForgetEmptied();
// path lies beneath the folder emptied for the one run going on.
bool TrustsEmptied(std::string_view path);

// True when name was surely not made in folder (ending in '/') since it lay
// beneath the emptied folder, by this process. Another program that writes
// there is not seen: a write to the name then fails rather than replace it.
// The names are held as bits of a fixed size, so false means only "ask the
// disk".
bool NeverMadeSinceEmptied(std::string_view folder, std::string_view name);

}  // namespace tovalin::disk
