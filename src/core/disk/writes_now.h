// Whole-file writes made at once, without waiting for queued copies: for
// the steps the copy writer runs in its queue's order.
#pragma once

#include <string_view>

namespace tovalin::disk {

// WriteWholeFile without the wait.
bool WriteWholeFileNow(std::string_view path, std::string_view bytes);

}  // namespace tovalin::disk
