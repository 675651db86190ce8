/*
 * The Welcome page: a bold title, a help button and the frame's Next button, which moves the
 * wizard on to the Main Menu. Controls are built and connected first; Form_Load then sets up the
 * page background and loads the help image.
 */
#include "ui/frmWelcome.h"

#include "ui/frmMenu.h"

namespace tovalin {

frmWelcome::frmWelcome(QWidget* parent) : WizardPage("frmWelcome", MenuKind::Silent, parent) {
  // The title keeps the default font, made bold.
  lblTitle = new QLabel("Welcome", Canvas());
  lblTitle->setObjectName("lblTitle");
  QFont bold = lblTitle->font();
  bold.setBold(true);
  lblTitle->setFont(bold);
  lblTitle->setGeometry(8, 0, 200, 20);

  hlpWelcome = new PictureBox(Canvas());
  hlpWelcome->setObjectName("hlpWelcome");
  hlpWelcome->SetStandInText("?");
  hlpWelcome->setGeometry(24, 152, 25, 25);
  hlpWelcome->setCursor(Qt::PointingHandCursor);

  // btnNext belongs to the page frame; this page only connects it.
  connect(btnNext, &PictureBox::clicked, this, &frmWelcome::btnNext_Click);
  connect(hlpWelcome, &PictureBox::clicked, this, &frmWelcome::hlpWelcome_Click);
  // Runs after the connections, once every control exists.
  Form_Load();
}

void frmWelcome::Form_Load() {
  SetupPage("bg_main01.jpg", true, false);
  hlpWelcome->LoadPicture(ImgPath("btnHelp.jpg"));
}

void frmWelcome::btnNext_Click() { MoveTo<frmMenu>(); }

void frmWelcome::hlpWelcome_Click() {
  // Adjacent string literals join into one help text at compile time.
  ShowHelp("Tovalin",
           "Tovalin is dedicated to getting more search engine attention to your site by employing "
           "several methods.  First of all it's going to increase the size of your site by roughly "
           "the number of pages your site contains multiplied by the average number of internal "
           "links on each page, plus the number of page on your site by using a new technology I've "
           "come up with that is based on the idea of modern cloakers, but goes several steps "
           "further.  The method uses random number generation and your site's keywords to generate "
           "truly unique and context-rich filenames for your site.  It also parses your files and "
           "increases your keyword density behind the scenes.  And the best part is, it's all done "
           "completely behind-the-scenes.  Neither you nor your visitors will notice any apparent "
           "change to your site (except, of course, your increased page-rank and sales!)");
}

}  // namespace tovalin
