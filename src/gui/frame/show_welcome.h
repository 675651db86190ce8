// ShowWelcome holds the stored text ("1", "0" or "") until the menu item
// turns it into a flag; here the flag is kept as "1" or "0".
#pragma once

namespace tovalin {

// Only "1" means on: an empty, unknown or damaged setting must not bring the
// Welcome page back.
bool ShowWelcomeIsOn();
void SetShowWelcome(bool on);

}  // namespace tovalin
