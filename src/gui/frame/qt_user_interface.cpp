#include "gui/frame/qt_user_interface.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QSpacerItem>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <type_traits>

#include "core/run/run_sequence.h"
#include "gui/frame/page_controls.h"
#include "gui/frame/page_frame.h"

namespace tovalin {
namespace {

// Runs f on the user-interface thread and hands back its result.
template <class F>
auto OnGuiThread(F f) -> std::invoke_result_t<F> {
  using Result = std::invoke_result_t<F>;
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread()) return f();
  if constexpr (std::is_void_v<Result>) {
    QMetaObject::invokeMethod(app, f, Qt::BlockingQueuedConnection);
  } else {
    Result result{};
    QMetaObject::invokeMethod(app, f, Qt::BlockingQueuedConnection, &result);
    return result;
  }
}

QMessageBox::Icon BoxIcon(MessageIcon icon) {
  return icon == MessageIcon::Stop ? QMessageBox::Critical : QMessageBox::NoIcon;
}

// Widens a box so that the desktop's title bar shows its whole title beside
// the window buttons.
void KeepTitleWhole(QMessageBox& box) {
  // Title bars use a bolder, larger face than the text, and keep room for
  // the icon and the window buttons.
  QFont titleFont = box.font();
  titleFont.setBold(true);
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
  constexpr int kButtonsRoom = 160;
  const int wanted = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + kButtonsRoom;
  // A spacer across the box's grid sets its least width; the box still sizes
  // itself to its text.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
    grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

}  // namespace

namespace {

// The box waits over the active window, which may be closed and deleted
// while it waits (the run page leaves as its run ends) and take the box, its
// child, with it: so the box is not on the stack, and a box gone with its
// window counts as closed (No to a question).
int ShowBox(QMessageBox::Icon icon, const std::string& title, const std::string& text,
            QMessageBox::StandardButtons buttons, QWidget* over) {
  // The new message replaces an older one still shown in the window's panel.
  ShutStaleMessage(over);
  QPointer<QMessageBox> box = new QMessageBox(icon, QString::fromStdString(title), FromCrLf(text), buttons, over);
  if (buttons & QMessageBox::No) {
    // No is the default, so a stray Enter does not end the program.
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
  }
  KeepTitleWhole(*box);
  const int answer = box->exec();
  if (!box) return QMessageBox::Cancel;
  delete box;
  return answer;
}

}  // namespace

void QtUserInterface::ShowMessage(const std::string& title, const std::string& text, MessageIcon icon) {
  OnGuiThread([&] { ShowBox(BoxIcon(icon), title, text, QMessageBox::Ok, QApplication::activeWindow()); });
}

void QtUserInterface::ShowNotice(const std::string& title, const std::string& text) {
  // Over no window: the window active now may go before the user has read it.
  OnGuiThread([&] { ShowBox(QMessageBox::NoIcon, title, text, QMessageBox::Ok, nullptr); });
}

bool QtUserInterface::AskYesNo(const std::string& title, const std::string& text, MessageIcon icon) {
  return OnGuiThread([&] {
    return ShowBox(BoxIcon(icon), title, text, QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow()) ==
           QMessageBox::Yes;
  });
}

void QtUserInterface::Beep() {
  // Nothing to wait for: posted, not carried.
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(
        app, [] { QApplication::beep(); }, Qt::AutoConnection);
}

void QtUserInterface::EndProgram() {
  // At once, from any thread and from inside any nested event loop: no window
  // gets its closing handler. Only a run's walk is stopped first, so that its
  // queued copies and pages are all written.
  FinishRunBeforeExit();
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(0);
}

}  // namespace tovalin
