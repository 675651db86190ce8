/*
 * Turns SIGINT, SIGTERM and SIGHUP into calls made on a detached thread that waits for them with
 * sigwait in an endless loop.
 */
#include "core/run/stop_signals.h"

#include <pthread.h>
#include <signal.h>

#include <thread>

namespace tovalin {

namespace {

sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, sig);
  return set;
}

}  // namespace

void WatchStopSignals(std::function<void(int signal)> onSignal) {
  const sigset_t set = StopSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread([set, onSignal = std::move(onSignal)] {
    for (;;) {
      int sig = 0;
      // A failed sigwait is skipped and the loop waits again.
      if (sigwait(&set, &sig) == 0) onSignal(sig);
    }
  }).detach();
}

}  // namespace tovalin
