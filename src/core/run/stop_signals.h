// SIGINT, SIGTERM and SIGHUP taken by a thread of their own (sigwait), never
// by a handler, so that a signal can do what Cancel does: a handler may call
// almost nothing, a thread may lock and wait.
#pragma once

#include <functional>

namespace tovalin {

// Blocks the three signals in the calling thread and every thread it starts
// from then on (call it before any other thread starts), and calls onSignal
// with each one that arrives, on the watcher's thread.
void WatchStopSignals(std::function<void(int signal)> onSignal);

}  // namespace tovalin
