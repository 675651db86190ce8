/*
 * Builds the single About window and fills it. ShowWindow creates the window on first use, reuses
 * it while it still exists, and places it beside the calling window. The constructor lays out the
 * two pictures and the version label, then Form_Load sets the description text and loads both
 * pictures.
 */
#include "gui/pages/frmAbout.h"

#include <QPointer>

#include "gui/frame/page_controls.h"
#include "gui/frame/window_openers.h"
#include "gui/pages/frmSplash.h"

namespace tovalin {

namespace {

// The QPointer turns null once the window is deleted, so Loaded then returns nullptr and the next
// ShowWindow builds a fresh window.
QPointer<frmAbout>& TheWindow() {
  static QPointer<frmAbout> window;
  return window;
}

// Shared by the window text and the help topic. Their first paragraphs differ in wording and in
// line breaks ("\n" here, "\r\n" in the help).
const char* const kSecondParagraph =
    "This is done primarily by use of keyword-embedding technology and beefing up your site through added bulk.";

}  // namespace

frmAbout* frmAbout::Loaded() { return TheWindow().data(); }

void frmAbout::ShowWindow(QWidget* current) {
  if (!TheWindow()) TheWindow() = new frmAbout;
  ShowBeside(TheWindow().data(), current);
}

frmAbout::frmAbout() : InfoWindow("frmAbout", MenuKind::About, "About", QRect(192, 104, 368, 200)) {
  QWidget* page = Canvas();
  Image2 = new PictureBox(page);
  Image2->setObjectName("Image2");
  Image2->setGeometry(40, 32, 286, 54);
  imgLogo = new PictureBox(page);
  imgLogo->setObjectName("imgLogo");
  imgLogo->setGeometry(40, 104, 128, 128);
  lblVersion = MakeLabel(page, "lblVersion", QStringLiteral("Version ") + kProgramVersion, QRect(40, 240, 128, 17));
  Form_Load();
}

void frmAbout::Form_Load() {
  LoadFramePictures();
  lblDetails->setText(
      QStringLiteral("Tovalin software is dedicated to producing amazing results for your personal website or "
                     "online business with regards to garnering tremendous attention from (and higher ranking "
                     "through) the world's leading search engines.\n\n") +
      kSecondParagraph);
  // Pictures load after the text, through ImgPath, so they come from the same image folder as the
  // frame pictures.
  imgLogo->LoadPicture(ImgPath("logoAbout.jpg"));
  Image2->LoadPicture(ImgPath("title_sm.jpg"));
  // The menu kind has switched off Options, Tools and Help > About.
}

void frmAbout::hlpTitle_Click() {
  ShowHelp("About",
           QStringLiteral("Tovalin software is dedicated to producing amazing results for your personal website or "
                          "online business with regards to garnering tremendous attention from and ranking through "
                          "the world's leading search engines.\r\n\r\n") +
               kSecondParagraph);
}

}  // namespace tovalin
