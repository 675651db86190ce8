/*
 * Builds the Create a New Project page: a project name, a domain, and a help button beside each.
 * Next checks the name and domain, creates the project on disk, and only then records the project
 * in AppVars. It then goes on to the site-folder page in "create" mode. Back returns to the
 * load-or-create page.
 */
#include "gui/pages/frmCreate.h"

#include "core/base/app_vars.h"
#include "core/project/project_files.h"
#include "gui/frame/page_controls.h"
#include "gui/pages/frmDirectory.h"
#include "gui/pages/frmLoadCreate.h"

namespace tovalin {

namespace {

// Gives "(example:  mywebsite.com)", shown under both text boxes.
QString Example() { return QStringLiteral("(example:  %1)").arg(kExampleDomain); }

}  // namespace

frmCreate::frmCreate(QWidget* parent) : WizardPage("frmCreate", MenuKind::WizardNoTools, parent) {
  QWidget* page = Canvas();
  Label1 = MakeFieldName(page, "Label1", "Create a New Project", QRect(8, 0, 300, 17));
  Label3 = MakeLabel(page, "Label3",
                     "Create a name for your new project so it can be saved.  You can later come back, modify your "
                     "project, and run it again.  You can make this name anything you choose.",
                     QRect(40, 40, 520, 48), true);

  Label2 = MakeLabel(page, "Label2", "Name your project:", QRect(40, 100, 200, 18));
  // Sizes the label to its text, so the help button below lands 10 pixels right of the text's real
  // end.
  Label2->adjustSize();
  hlpProjName = MakePicture(page, "hlpProjName", QRect(Label2->geometry().right() + 10, 96, 25, 25), "?");
  txtProjName = new QLineEdit(page);
  txtProjName->setObjectName("txtProjName");
  txtProjName->setGeometry(40, 124, 320, 24);
  Label4 = MakeLabel(page, "Label4", Example(), QRect(40, 152, 320, 18));

  Label7 = MakeLabel(page, "Label7",
                     "You must enter the domain name that refers to the site you are about to expand.  This is the "
                     "domain that Tovalin will use to gain the maximum benefit for your site.",
                     QRect(40, 192, 520, 48), true);
  Label5 = MakeLabel(page, "Label5", "Your Site's Domain Name:", QRect(40, 252, 200, 18));
  Label5->adjustSize();
  hlpDomainName = MakePicture(page, "hlpDomainName", QRect(Label5->geometry().right() + 10, 248, 25, 25), "?");
  txtDomainName = new QLineEdit(page);
  txtDomainName->setObjectName("txtDomainName");
  txtDomainName->setGeometry(40, 276, 320, 24);
  Label6 = MakeLabel(page, "Label6", Example(), QRect(40, 304, 320, 18));

  SetFirstFocus(txtProjName);
  // Tab order runs down the page, each field followed by its help button, then Back and Next.
  SetReadingOrder({txtProjName, hlpProjName, txtDomainName, hlpDomainName, btnBack, btnNext});
  connect(btnNext, &PictureBox::clicked, this, &frmCreate::btnNext_Click);
  connect(btnBack, &PictureBox::clicked, this, &frmCreate::btnBack_Click);
  connect(hlpProjName, &PictureBox::clicked, this, &frmCreate::hlpProjName_Click);
  connect(hlpDomainName, &PictureBox::clicked, this, &frmCreate::hlpDomainName_Click);
  Form_Load();
}

void frmCreate::Form_Load() {
  SetupPage("bg_main01.jpg", true, true);
  hlpProjName->LoadPicture(ImgPath("btnHelp.jpg"));
  hlpDomainName->LoadPicture(ImgPath("btnHelp.jpg"));
}

void frmCreate::btnNext_Click() {
  // The text is taken untrimmed, so only a truly empty box is refused as a name.
  const std::string name = txtProjName->text().toStdString();
  const std::string typedDomain = txtDomainName->text().toStdString();
  // A name of spaces is a name.
  // A refusal keeps its reason in view, also when Next is pressed again.
  if (name.empty()) {
    ShowHelpOpen("Project Name",
             "You must enter a name for your project to continue.  This is the name your project will be saved "
             "under for future use.  You can make this name anything you desire but I recommend using your domain "
             "name.");
    return;
  }
  // A domain that is nothing but "http://", "www." or slashes is no domain.
  std::string problem;
  // CleanDomain returns an empty string on refusal. It may also fill in a reason; when it does
  // not, the standard kNoDomainText is shown.
  const std::string domain = CleanDomain(typedDomain, &problem);
  if (domain.empty()) {
    ShowHelpOpen("Domain Name", problem.empty() ? QString(kNoDomainText) : QString::fromStdString(problem));
    return;
  }
  // On a failure the report has been shown and nothing is left on disk; the
  // user can try again from here.
  auto number = CreateProject(name, domain);
  if (!number) return;

  AppVars.ProjectName = name;
  AppVars.DomainName = domain;
  AppVars.ProjNum = *number;
  // "create" makes the site-folder page's Back return to the load-or-create page rather than the
  // load page.
  AppVars.ProjectMode = "create";
  MoveTo<frmDirectory>();
}

void frmCreate::btnBack_Click() { MoveTo<frmLoadCreate>(); }

void frmCreate::hlpProjName_Click() {
  ShowHelp("Project Name",
           "You can name your project session anything you'd like.  I recommend using something meaningful and easy "
           "to remember so you can pick it from a list to be loaded, edited, and re-expanded at a future time.");
}

void frmCreate::hlpDomainName_Click() {
  QString example = QString::fromLatin1(kExampleDomain);
  QString capital = example;
  // Upper-cases only the first character, so "mywebsite.com" becomes "Mywebsite.com" at the start
  // of the second sentence.
  capital[0] = capital[0].toUpper();
  ShowHelp("Domain Name", QStringLiteral("This is a straightforward step.  Simply enter %1.  %2 is the domain name of "
                                         "your website that tells your visitors' browser (and the search engines) "
                                         "where to find your site.")
                              .arg(example, capital));
}

}  // namespace tovalin
