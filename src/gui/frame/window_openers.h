// The side windows that the menu bar opens (the filter window, About, Error
// Reporting). Each is registered by the code that builds it; the menu only
// knows how to ask for it.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>

class QWidget;

namespace tovalin {

enum class SideWindow { Filters, About, ErrorReporting };

// Shows the window beside `current` (the window whose menu was used).
using SideWindowOpener = std::function<void(QWidget* current)>;

void SetSideWindowOpener(SideWindow window, SideWindowOpener opener);
// Asks the registered opener; without one the request is logged and ignored.
void OpenSideWindow(SideWindow window, QWidget* current);

// Shows a modeless side window: placed beside `current` the first time (see
// PlaceSideBySide), then shown and brought to the front (an open window is
// only brought forward).
void ShowBeside(QWidget* window, QWidget* current);

// Where a side window whose frame is `side` big goes beside a window whose
// frame is `page`, on the free area of their screen: right of it, else left
// of it. Where neither side has room but the area is wide enough for both,
// the page moves over as far as needed; on a narrower area the side window
// goes to the side with more room and covers as little of the page as it
// can. Tops are kept level where the screen allows.
struct SidePlaces {
  QPoint page;
  QPoint side;
};
SidePlaces PlaceSideBySide(const QRect& page, const QSize& side, const QRect& area);

}  // namespace tovalin
