#include "gui/frame/window_openers.h"

#include <QDebug>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <array>

namespace tovalin {
namespace {

std::array<SideWindowOpener, 3>& Openers() {
  static std::array<SideWindowOpener, 3> openers;
  return openers;
}

}  // namespace

void SetSideWindowOpener(SideWindow window, SideWindowOpener opener) {
  Openers()[static_cast<std::size_t>(window)] = std::move(opener);
}

void OpenSideWindow(SideWindow window, QWidget* current) {
  const SideWindowOpener& opener = Openers()[static_cast<std::size_t>(window)];
  if (!opener) {
    qWarning() << "no window registered for side window" << static_cast<int>(window);
    return;
  }
  opener(current);
}

SidePlaces PlaceSideBySide(const QRect& page, const QSize& side, const QRect& area) {
  constexpr int kGap = 8;
  const int areaRight = area.left() + area.width();  // one past the last column
  const int top = std::clamp(page.top(), area.top(), std::max(area.top(), area.top() + area.height() - side.height()));
  const int roomRight = areaRight - (page.left() + page.width());
  const int roomLeft = page.left() - area.left();
  const int need = side.width() + kGap;
  if (roomRight >= need) return {page.topLeft(), {page.left() + page.width() + kGap, top}};
  if (roomLeft >= need) return {page.topLeft(), {page.left() - need, top}};
  if (page.width() + need <= area.width()) {
    // Both fit across: the page makes room on the side that has more.
    if (roomRight >= roomLeft) {
      const int pageLeft = areaRight - need - page.width();
      return {{pageLeft, page.top()}, {pageLeft + page.width() + kGap, top}};
    }
    return {{area.left() + need, page.top()}, {area.left(), top}};
  }
  const int left = roomRight >= roomLeft ? std::max(area.left(), areaRight - side.width()) : area.left();
  return {page.topLeft(), {left, top}};
}

void ShowBeside(QWidget* window, QWidget* current) {
  if (!window->isVisible() && current) {
    const QRect page = current->frameGeometry();
    // The window's frame as the desktop draws it (title bar and borders),
    // taken from the current window: a window not yet shown has none. Two
    // pixels spare for rounding at fractional scales.
    const QSize frame = page.size() - current->geometry().size();
    const QSize outer = window->size() + frame + QSize(2, 2);
    if (const QScreen* screen = current->screen()) {
      const SidePlaces places = PlaceSideBySide(page, outer, screen->availableGeometry());
      // move() places the frame's top left corner.
      if (places.page != page.topLeft()) current->move(places.page);
      window->move(places.side);
    }
  }
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace tovalin
