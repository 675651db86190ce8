// The frame of the side windows that only inform (About, Error Reporting): a
// title, a text, a help mark and Done, which closes the window. Each kind is
// opened once, beside the current window.
#pragma once

#include <QLabel>
#include <QRect>
#include <QString>

#include "gui/frame/page_frame.h"

namespace tovalin {

class InfoWindow : public WizardPage {
  Q_OBJECT

 public:
  void btnDone_Click();
  virtual void hlpTitle_Click() = 0;

  QLabel* Label1 = nullptr;
  QLabel* lblDetails = nullptr;
  PictureBox* hlpTitle = nullptr;
  PictureBox* btnDone = nullptr;

 protected:
  // details: where the text lies.
  InfoWindow(const char* formName, MenuKind menuKind, const QString& title, const QRect& details);
  // The background and the frame's own pictures; a window loads its others
  // after these.
  void LoadFramePictures();
};

}  // namespace tovalin
