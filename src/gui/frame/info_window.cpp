/*
 * Builds the frame shared by the inform-only side windows, which holds a heading, a details label,
 * a help mark and Done. Done unloads the window, and LoadFramePictures fills in the background and
 * the frame's own images.
 */
#include "gui/frame/info_window.h"

#include "gui/frame/page_controls.h"

namespace tovalin {

InfoWindow::InfoWindow(const char* formName, MenuKind menuKind, const QString& title, const QRect& details)
    : WizardPage(formName, menuKind) {
  // With this off, the close box offers to save this window's edits and closes only this window,
  // without exiting the program.
  SetCloseBoxAsksExit(false);
  QWidget* page = Canvas();
  Label1 = MakeHeading(page, "Label1", title, QRect(8, 0, 200, 17));
  lblDetails = MakePlainLabel(page, "lblDetails", details);
  // Below the header band, not across its lower edge.
  hlpTitle = MakePicture(page, "hlpTitle", QRect(560, 32, 25, 25), "?");
  btnDone = MakePicture(page, "btnDone", QRect(496, 356, 89, 33), "Done");

  connect(btnDone, &PictureBox::clicked, this, &InfoWindow::btnDone_Click);
  // Enter and Escape both press Done; while the help panel is open, Escape shuts the panel first.
  SetDefaultButton(btnDone);
  SetEscapeButton(btnDone);
  connect(hlpTitle, &PictureBox::clicked, this, &InfoWindow::hlpTitle_Click);
}

void InfoWindow::LoadFramePictures() {
  // Both false, so Next and Back stay hidden.
  SetupPage("bg_main01.jpg", false, false);
  btnDone->LoadPicture(ImgPath("btnDone.jpg"));
  hlpTitle->LoadPicture(ImgPath("btnHelp.jpg"));
}

// Unload closes at once, without asking about unsaved edits.
void InfoWindow::btnDone_Click() { Unload(); }

}  // namespace tovalin
