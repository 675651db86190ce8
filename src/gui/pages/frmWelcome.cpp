/*
 * Builds the Welcome page on the wizard canvas: a heading, the title picture, a tagline, a help
 * icon, and a tick box with its own caption, all placed in twips through Twips(). Form_Load then
 * sets the page background, loads the pictures and disables the Tools menu. Each click on the tick
 * box writes the ShowWelcome setting at once, Next moves to the Main Menu, and the help icon
 * passes the product description to ShowHelp.
 */
#include "gui/pages/frmWelcome.h"

#include <QAction>
#include <QMenu>

#include "core/project/settings.h"
#include "gui/frame/page_controls.h"
#include "gui/pages/frmMenu.h"

namespace tovalin {

frmWelcome::frmWelcome(QWidget* parent) : WizardPage("frmWelcome", MenuKind::Silent, parent) {
  QWidget* page = Canvas();
  lblTitle = MakeHeading(page, "lblTitle", "Welcome", Twips(120, 0, 1095, 255));

  Label1 = new QLabel("Welcome to", page);
  Label1->setObjectName("Label1");
  Label1->setFont(PageFont("Arial", 27.75, true));
  Label1->setGeometry(Twips(2595, 1320, 3495, 615));

  hlpWelcome = MakePicture(page, "hlpWelcome", Twips(360, 2280, 375, 375), "?");

  imgTitle = new PictureBox(page);
  imgTitle->setObjectName("imgTitle");
  imgTitle->setGeometry(Twips(870, 2280, 6930, 1170));

  Label2 = new QLabel("Your site, grown for the search engines.", page);
  Label2->setObjectName("Label2");
  Label2->setFont(PageFont("Arial", 15.75));
  Label2->setGeometry(Twips(1575, 3720, 5535, 495));

  chkHideWelcome = new QCheckBox(page);
  chkHideWelcome->setObjectName("chkHideWelcome");
  chkHideWelcome->setGeometry(Twips(120, 5400, 255, 255));

  // A label of its own, so that clicking the text leaves the box alone.
  Label3 = new QLabel("Don't show this Welcome Screen in the future", page);
  Label3->setObjectName("Label3");
  Label3->setGeometry(Twips(360, 5430, 3375, 255));
  // Fits the label to its text, so the 3375-twip width given above no longer holds.
  Label3->adjustSize();

  // clicked, not toggled: QCheckBox emits clicked only on user action, so setting the box from
  // code would not write the setting.
  connect(chkHideWelcome, &QCheckBox::clicked, this, &frmWelcome::chkHideWelcome_Click);
  // btnNext belongs to the base page; this page only connects it.
  connect(btnNext, &PictureBox::clicked, this, &frmWelcome::btnNext_Click);
  connect(hlpWelcome, &PictureBox::clicked, this, &frmWelcome::hlpWelcome_Click);
  Form_Load();
}

void frmWelcome::Form_Load() {
  SetupPage("bg_main01.jpg", true, false);
  imgTitle->LoadPicture(ImgPath("title.jpg"));
  hlpWelcome->LoadPicture(ImgPath("btnHelp.jpg"));
  // No project exists yet whose filters could be edited.
  Menu().mnuTools->menuAction()->setEnabled(false);
}

void frmWelcome::chkHideWelcome_Click() {
  // Takes effect at the next start; this run keeps its ShowWelcome value.
  SaveVariableOrReport("ShowWelcome", chkHideWelcome->isChecked() ? "0" : "1", 0, "chkHideWelcome_Click.frmWelcome");
}

void frmWelcome::btnNext_Click() { MoveTo<frmMenu>(); }

void frmWelcome::hlpWelcome_Click() {
  ShowHelp("Tovalin",
           "Tovalin is dedicated to getting more search engine attention to your site by employing several methods.  "
           "First of all it's going to increase the size of your site by roughly the number of pages your site "
           "contains multiplied by the average number of internal links on each page, plus the number of page on "
           "your site by using a new technology I've come up with that is based on the idea of modern cloakers, but "
           "goes several steps further.  The method uses random number generation and your site's keywords to "
           "generate truly unique and context-rich filenames for your site.  It also parses your files and increases "
           "your keyword density behind the scenes.  And the best part is, it's all done completely "
           "behind-the-scenes.  Neither you nor your visitors will notice any apparent change to your site (except, "
           "of course, your increased page-rank and sales!)");
}

}  // namespace tovalin
