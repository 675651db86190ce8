#include "core/run/run_counters.h"

namespace tovalin {

RunCounters& Counters() {
  static RunCounters counters;
  return counters;
}

}  // namespace tovalin
