// The start-up window: gives the shared state its start values, shows the
// splash picture for three seconds, then opens the first page.
#pragma once

#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <string>

#include "gui/frame/picture_box.h"

namespace tovalin {

// The program's version with its release letter, as the splash, About and
// the help pages show it.
inline constexpr const char* kProgramVersion = TOVALIN_VERSION;

class frmSplash : public QWidget {
  Q_OBJECT

 public:
  // appPath: <App>, ending in '/'.
  explicit frmSplash(std::string appPath, QWidget* parent = nullptr);

  // Opens the Welcome page when ShowWelcome is "1", else the Main Menu, and
  // closes the splash. Runs once.
  void Timer1_Timer();

  PictureBox* Picture = nullptr;
  QLabel* Label1 = nullptr;
  QTimer* Timer1 = nullptr;

 private:
  void Form_Load();

  std::string app_path_;
};

}  // namespace tovalin
