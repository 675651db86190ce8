/*
 * Builds the start-up splash window, a picture filling it and a version label along its foot, then
 * fills the shared values through Init_Vars, centres itself on the primary screen and starts a
 * one-shot three-second timer. When the timer fires, it opens either the Welcome page or the Main
 * Menu, depending on ShowWelcomeIsOn, and closes itself.
 */
#include "gui/pages/frmSplash.h"

#include <QDebug>
#include <QGuiApplication>
#include <QScreen>
#include <exception>

#include "core/base/app_vars.h"
#include "core/project/startup.h"
#include "gui/frame/show_welcome.h"
#include "gui/pages/frmMenu.h"
#include "gui/pages/frmWelcome.h"

namespace tovalin {

frmSplash::frmSplash(std::string appPath, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen), app_path_(std::move(appPath)) {
  setObjectName("frmSplash");
  // Timer1_Timer ends by calling close(), which with this flag also deletes the splash, so nothing
  // may use it after that call.
  setAttribute(Qt::WA_DeleteOnClose);

  Picture = new PictureBox(this);
  Picture->setObjectName("Picture");
  Picture->SetAutoSize(false);
  Picture->SetStandInFill(QColor(0x23, 0x3f, 0x6b));

  Label1 = new QLabel(this);
  Label1->setObjectName("Label1");
  Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(3000);
  // One tick: the splash is gone after it, whatever the tick met.
  Timer1->setSingleShot(true);
  connect(Timer1, &QTimer::timeout, this, &frmSplash::Timer1_Timer);

  Form_Load();
}

void frmSplash::Form_Load() {
  try {
    Init_Vars(app_path_);
  } catch (const std::exception& e) {
    qCritical() << "start-up values incomplete:" << e.what();
  }

  setFixedSize(447, 302);
  // The picture covers the whole fixed 447 by 302 area; the label runs 30 pixels above the bottom
  // edge, inset 12 pixels on each side.
  Picture->setGeometry(rect());
  Label1->setGeometry(12, height() - 30, width() - 24, 20);
  // Subtracting the window's own centre from the centre of the screen's free area gives the
  // top-left corner that centres it; with no primary screen, the window stays where it was.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());

  setWindowTitle(QString::fromStdString(AppVars.AppTitle));
  Picture->LoadPicture(ImgPath("bg_splash.jpg"));
  Label1->setText(QStringLiteral("Version ") + kProgramVersion);
  // Without its picture the splash is a dark panel; keep the label readable.
  if (!Picture->HasPicture()) Label1->setStyleSheet("color: white;");

  Timer1->start();
}

void frmSplash::Timer1_Timer() {
  Timer1->stop();
  try {
    WizardPage* first =
        ShowWelcomeIsOn() ? static_cast<WizardPage*>(new frmWelcome) : static_cast<WizardPage*>(new frmMenu);
    first->show();
  } catch (const std::exception& e) {
    qCritical() << "first page not opened:" << e.what();
  }
  close();
}

}  // namespace tovalin
