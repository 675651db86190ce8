/*
 * Reads and writes the Show Welcome setting, kept as one-character text.
 */
#include "gui/frame/show_welcome.h"

#include "core/base/app_vars.h"

namespace tovalin {

bool ShowWelcomeIsOn() { return AppVars.ShowWelcome == "1"; }

void SetShowWelcome(bool on) { AppVars.ShowWelcome.assign(1, on ? '1' : '0'); }

}  // namespace tovalin
