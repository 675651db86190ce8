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

void ShowBeside(QWidget* window, QWidget* current) {
  if (!window->isVisible() && current) {
    // Down and to the right of the page, kept on its screen.
    QPoint at = current->frameGeometry().topLeft() + QPoint(40, 40);
    if (const QScreen* screen = current->screen()) {
      // The window's frame as the desktop draws it (title bar and borders),
      // taken from the current window: a window not yet shown has none.
      const QSize frame = current->frameGeometry().size() - current->geometry().size();
      // Two pixels spare for rounding at fractional scales.
      const QSize outer = window->size() + frame + QSize(2, 2);
      const QRect area = screen->availableGeometry();
      at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - outer.width())));
      at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height())));
    }
    // move() places the frame's top left corner.
    window->move(at);
  }
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace tovalin
