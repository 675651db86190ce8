/*
 * A single About window: a QPointer in a function-local static holds the one instance, ShowWindow
 * creates it when none exists and places it beside the calling window, and Loaded reports it. The
 * constructor lays out the heading, two pictures, the text label and the help and Done buttons,
 * wires the buttons, then calls Form_Load to load images and text. The help box carries a near
 * copy of the label's text with CR LF breaks.
 */
#include "ui/frmAbout.h"

#include <QPointer>

#include "ui/page_controls.h"
#include "ui/window_openers.h"

namespace tovalin {

namespace {

// QPointer becomes null when the window is destroyed, so afterwards Loaded returns nullptr and
// ShowWindow builds a new one.
QPointer<frmAbout>& TheWindow() {
  static QPointer<frmAbout> window;
  return window;
}

// Shared by the label and the help text so both end with the same paragraph.
const char* const kSecondParagraph =
    "This is done primarily by use of keyword-embedding technology and beefing up your site through added bulk.";

}  // namespace

frmAbout* frmAbout::Loaded() { return TheWindow().data(); }

void frmAbout::ShowWindow(QWidget* current) {
  if (!TheWindow()) TheWindow() = new frmAbout;
  ShowBeside(TheWindow().data(), current);
}

frmAbout::frmAbout() : WizardPage("frmAbout", MenuKind::About) {
  SetCloseBoxAsksExit(false);
  QWidget* page = Canvas();
  Label1 = MakeHeading(page, "Label1", "About", QRect(8, 0, 200, 17));

  Image2 = new PictureBox(page);
  Image2->setObjectName("Image2");
  Image2->setGeometry(40, 32, 286, 54);
  imgLogo = new PictureBox(page);
  imgLogo->setObjectName("imgLogo");
  imgLogo->setGeometry(40, 104, 128, 128);

  lblDetails = MakePlainLabel(page, "lblDetails", QRect(192, 104, 368, 200));

  hlpTitle = MakePicture(page, "hlpTitle", QRect(560, 4, 25, 25), "?");
  btnDone = MakePicture(page, "btnDone", QRect(496, 356, 89, 33), "Done");

  connect(btnDone, &PictureBox::clicked, this, &frmAbout::btnDone_Click);
  connect(hlpTitle, &PictureBox::clicked, this, &frmAbout::hlpTitle_Click);
  // Called last, once every control it fills exists.
  Form_Load();
}

void frmAbout::Form_Load() {
  SetupPage("bg_main01.jpg", false, false);
  lblDetails->setText(
      QStringLiteral("Tovalin software is dedicated to producing amazing results for your personal website or "
                     "online business with regards to garnering tremendous attention from (and higher ranking "
                     "through) the world's leading search engines.\n\n") +
      kSecondParagraph);
  btnDone->LoadPicture(ImgPath("btnDone.jpg"));
  hlpTitle->LoadPicture(ImgPath("btnHelp.jpg"));
  imgLogo->LoadPicture(ImgPath("logoAbout.jpg"));
  Image2->LoadPicture(ImgPath("title_sm.jpg"));
  // The menu kind has switched off Options, Tools and Help > About.
}

void frmAbout::btnDone_Click() { Unload(); }

void frmAbout::hlpTitle_Click() {
  ShowHelp("About",
           QStringLiteral("Tovalin software is dedicated to producing amazing results for your personal website or "
                          "online business with regards to garnering tremendous attention from and ranking through "
                          "the world's leading search engines.\r\n\r\n") +
               kSecondParagraph);
}

}  // namespace tovalin
