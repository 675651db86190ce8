// The side windows that the menu bar opens (the filter window, About, Error
// Reporting). Each is registered by the code that builds it; the menu only
// knows how to ask for it.
#pragma once

#include <functional>

class QWidget;

namespace tovalin {

enum class SideWindow { Filters, About, ErrorReporting };

// Shows the window beside `current` (the window whose menu was used).
using SideWindowOpener = std::function<void(QWidget* current)>;

void SetSideWindowOpener(SideWindow window, SideWindowOpener opener);
// Asks the registered opener; without one the request is logged and ignored.
void OpenSideWindow(SideWindow window, QWidget* current);

// Shows a modeless side window: placed beside `current` the first time, then
// shown and brought to the front (an open window is only brought forward).
void ShowBeside(QWidget* window, QWidget* current);

}  // namespace tovalin
