#include "gui/pages/frmMenu.h"

#include "gui/browser/help_pages.h"
#include "gui/frame/caption_fit.h"
#include "gui/pages/frmLoadCreate.h"

namespace tovalin {

namespace {

ClickLabel* MakeClickLabel(QWidget* parent, const char* name, const QString& text, const QFont& font, const QRect& at) {
  auto* label = new ClickLabel(text, parent);
  label->setObjectName(name);
  label->setFont(font);
  label->setGeometry(at);
  return label;
}

// The band's edge, where its focus ring is drawn.
constexpr int kBandEdge = 2;

// A band's caption (or title picture), its line of explanation and its help
// icon, inside the band's picture: the line clear of the band's lower edge,
// the icon at its right end, centred on its height.
void PlaceBand(const QWidget* band, QWidget* caption, int captionTop, QWidget* line, QWidget* help) {
  const QRect r = band->geometry();
  constexpr int kLineBottomMargin = 8;
  constexpr int kHelpRightMargin = 12;
  caption->move(caption->x(), r.top() + captionTop);
  line->move(line->x(), r.bottom() + 1 - kLineBottomMargin - line->height());
  help->move(r.right() + 1 - kHelpRightMargin - help->width(), r.top() + (r.height() - help->height()) / 2);
}

}  // namespace

frmMenu::frmMenu(QWidget* parent) : WizardPage("frmMenu", MenuKind::WizardNoTools, parent) {
  QWidget* page = Canvas();
  lblTitle = MakeHeading(page, "lblTitle", "Main Menu", Twips(120, 0, 1335, 255));

  const QFont caption = PageFont("Impact", 26.25);
  const QFont line = PageFont("MS Sans Serif", 9.75);

  // Each band: the button picture, its caption (for the first band the title
  // picture) and a line of explanation, all answering a click, and a help
  // icon at its right end. The buttons are placed by the load step.
  btnTovalin = MakePicture(page, "btnTovalin", Twips(0, 0, 8370, 1185), "Tovalin");
  imgTitle = MakePicture(page, "imgTitle", Twips(1935, 1170, 4290, 810));
  Label1 = MakeClickLabel(page, "Label1", "Boost your site's size, relevance, and ranking!", line,
                          Twips(2175, 1995, 4200, 255));
  hlpTovalin = MakePicture(page, "hlpTovalin", Twips(8325, 1680, 375, 375), "?");

  btnFAQ = MakePicture(page, "btnFAQ", Twips(0, 0, 8370, 1185), "FAQ");
  Label2 = MakeClickLabel(page, "Label2", "FAQ", caption, Twips(1800, 2640, 3135, 615));
  Label3 = MakeClickLabel(page, "Label3", "Find answers to Frequently Asked Questions here.", line,
                          Twips(1920, 3360, 5175, 255));
  hlpFAQ = MakePicture(page, "hlpFAQ", Twips(8325, 3240, 375, 375), "?");

  btnContact = MakePicture(page, "btnContact", Twips(0, 0, 8370, 1185), "Support");
  Label4 = MakeClickLabel(page, "Label4", "Support", caption, Twips(1815, 4275, 3615, 615));
  Label5 = MakeClickLabel(page, "Label5", "Need a hand?  Come talk to me or find out more about the software.", line,
                          Twips(1935, 4995, 6015, 255));
  hlpContact = MakePicture(page, "hlpContact", Twips(8325, 4800, 375, 375), "?");

  // The captions and help icons lie over the button pictures.
  for (QWidget* w : std::initializer_list<QWidget*>{imgTitle, Label1, hlpTovalin, Label2, Label3, hlpFAQ, Label4,
                                                    Label5, hlpContact})
    w->raise();

  // The bands are the pictures the captions are drawn on.
  for (PictureBox* band : {btnTovalin, btnFAQ, btnContact}) MarkBackdrop(band);

  for (PictureBox* b : {btnTovalin, imgTitle}) connect(b, &PictureBox::clicked, this, &frmMenu::btnTovalin_Click);
  // The title answers a click like its band, which Tab already reaches.
  imgTitle->setFocusPolicy(Qt::NoFocus);
  connect(Label1, &ClickLabel::clicked, this, &frmMenu::btnTovalin_Click);
  connect(btnFAQ, &PictureBox::clicked, this, &frmMenu::btnFAQ_Click);
  for (ClickLabel* l : {Label2, Label3}) connect(l, &ClickLabel::clicked, this, &frmMenu::btnFAQ_Click);
  connect(btnContact, &PictureBox::clicked, this, &frmMenu::btnContact_Click);
  for (ClickLabel* l : {Label4, Label5}) connect(l, &ClickLabel::clicked, this, &frmMenu::btnContact_Click);
  connect(hlpTovalin, &PictureBox::clicked, this, &frmMenu::hlpTovalin_Click);
  connect(hlpFAQ, &PictureBox::clicked, this, &frmMenu::hlpFAQ_Click);
  connect(hlpContact, &PictureBox::clicked, this, &frmMenu::hlpContact_Click);
  Form_Load();
}

void frmMenu::Form_Load() {
  SetupPage("bg_main01.jpg", false, false);
  btnContact->move(18, 269);
  btnFAQ->move(18, 169);
  btnTovalin->move(18, 70);
  btnTovalin->LoadPicture(ImgPath("mnuTovalin.jpg"));
  btnFAQ->LoadPicture(ImgPath("mnuFAQ.jpg"));
  btnContact->LoadPicture(ImgPath("mnuContact.jpg"));
  imgTitle->LoadPicture(ImgPath("title_sm.jpg"));
  for (PictureBox* icon : {hlpTovalin, hlpFAQ, hlpContact}) icon->LoadPicture(ImgPath("btnHelp.jpg"));
  // Placed once the pictures have their sizes. The title picture keeps clear
  // of the band's edge and its focus ring; its lowest rows, plain
  // background, give way to the line below it.
  imgTitle->resize(imgTitle->width(), imgTitle->height() - kBandEdge);
  PlaceBand(btnTovalin, imgTitle, kBandEdge, Label1, hlpTovalin);
  PlaceBand(btnFAQ, Label2, 4, Label3, hlpFAQ);
  PlaceBand(btnContact, Label4, 4, Label5, hlpContact);
}

void frmMenu::btnTovalin_Click() { MoveTo<frmLoadCreate>(); }

// The help window is a window of its own: the Main Menu and its help panel
// stay as they are.
void frmMenu::btnFAQ_Click() { OpenHelpPage("/help"); }

void frmMenu::btnContact_Click() { OpenHelpPage("/contact"); }

void frmMenu::hlpTovalin_Click() {
  ShowHelp("Tovalin", "Click Tovalin to launch the program and get your site beefed up and optimized!");
}

void frmMenu::hlpFAQ_Click() {
  ShowHelp("FAQ",
           "Clicking this option will give you a list of the most Frequently Asked Questions regarding this "
           "software.");
}

void frmMenu::hlpContact_Click() {
  ShowHelp("Support / Contact", "This is here in case you need help or need to contact the maker of Tovalin.");
}

}  // namespace tovalin
