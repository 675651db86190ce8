/*
 * The menu page offers Create or Load as two large pictures, each with two caption labels over it
 * and a help area on its top-left corner. The constructor builds the controls, and Form_Load loads
 * the pictures, moves them and only then places captions and help areas from each option's new
 * position. The picture and both captions lead to the same choice. Load goes to the project list
 * only when the first project's folder exists; otherwise it shows a message and the page stays.
 */
#include "gui/pages/frmLoadCreate.h"

#include "core/base/app_vars.h"
#include "core/base/user_interface.h"
#include "core/disk/file_services.h"
#include "gui/frame/caption_fit.h"
#include "gui/pages/frmCreate.h"
#include "gui/pages/frmLoad.h"
#include "gui/pages/frmMenu.h"

namespace tovalin {

namespace {

// Both option pictures share this size; PlaceCaptions reads it back through the geometry.
constexpr QSize kOptionSize{248, 260};

// The two captions over an option picture, centred in its upper half.
void PlaceCaptions(QWidget* option, ClickLabel* first, ClickLabel* second) {
  // For an option at (27, 54), 248 wide: the first caption goes to (27, 98), 248 by 40, and the
  // second to (39, 140), 224 by 20.
  const QRect r = option->geometry();
  first->setGeometry(r.x(), r.y() + 44, r.width(), 40);
  second->setGeometry(r.x() + 12, r.y() + 86, r.width() - 24, 20);
  // Raised so the labels stay above the picture and catch clicks over it.
  first->raise();
  second->raise();
}

ClickLabel* MakeCaption(QWidget* parent, const char* name, const QString& text, const QFont& font) {
  auto* label = new ClickLabel(text, parent);
  label->setObjectName(name);
  label->setFont(font);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

PictureBox* MakeOption(QWidget* parent, const char* name, const QString& standIn) {
  auto* box = new PictureBox(parent);
  box->setObjectName(name);
  box->SetStandInFill(QColor(0xe6, 0xee, 0xf3));
  box->resize(kOptionSize);
  box->setCursor(Qt::PointingHandCursor);
  box->setAccessibleName(standIn);
  return box;
}

// A click area over the option picture's top-left corner, where its
// picture shows the help mark.
PictureBox* MakeHelpArea(QWidget* parent, const char* name) {
  auto* area = new PictureBox(parent);
  area->setObjectName(name);
  // With auto size off, the area stays 30 by 30.
  area->SetAutoSize(false);
  area->resize(30, 30);
  area->setCursor(Qt::WhatsThisCursor);
  return area;
}

}  // namespace

frmLoadCreate::frmLoadCreate(QWidget* parent) : WizardPage("frmLoadCreate", MenuKind::WizardNoTools, parent) {
  QWidget* page = Canvas();
  lblTitle = MakeHeading(page, "lblTitle", "Load or Create Menu", QRect(8, 0, 200, 17));

  const QFont big = PageFont("Arial", 20.25, true);
  const QFont small = PageFont("Arial", 9);
  btnCreate = MakeOption(page, "btnCreate", "Create");
  lblCreate1 = MakeCaption(page, "lblCreate1", "Create", big);
  lblCreate2 = MakeCaption(page, "lblCreate2", "a new Tovalin website project", small);
  hlpCreate = MakeHelpArea(page, "hlpCreate");
  btnLoad = MakeOption(page, "btnLoad", "Load");
  // The captions and help areas are drawn on the two option pictures.
  MarkBackdrop(btnCreate);
  MarkBackdrop(btnLoad);
  lblLoad1 = MakeCaption(page, "lblLoad1", "Load", big);
  lblLoad2 = MakeCaption(page, "lblLoad2", "an existing Tovalin website project", small);
  hlpLoad = MakeHelpArea(page, "hlpLoad");

  // Enter on a fresh page chooses Create, not the help mark drawn before it.
  SetFirstFocus(btnCreate);
  // Each help mark is drawn on its option's corner and explains that option.
  SetReadingOrder({btnCreate, hlpCreate, btnLoad, hlpLoad, btnBack});
  connect(btnCreate, &PictureBox::clicked, this, &frmLoadCreate::btnCreate_Click);
  connect(lblCreate1, &ClickLabel::clicked, this, &frmLoadCreate::btnCreate_Click);
  connect(lblCreate2, &ClickLabel::clicked, this, &frmLoadCreate::btnCreate_Click);
  connect(btnLoad, &PictureBox::clicked, this, &frmLoadCreate::btnLoad_Click);
  connect(lblLoad1, &ClickLabel::clicked, this, &frmLoadCreate::lblLoad1_Click);
  connect(lblLoad2, &ClickLabel::clicked, this, &frmLoadCreate::btnLoad_Click);
  connect(hlpCreate, &PictureBox::clicked, this, &frmLoadCreate::hlpCreate_Click);
  connect(hlpLoad, &PictureBox::clicked, this, &frmLoadCreate::hlpLoad_Click);
  connect(btnBack, &PictureBox::clicked, this, &frmLoadCreate::btnBack_Click);
  Form_Load();
}

void frmLoadCreate::Form_Load() {
  SetupPage("bg_load.jpg", false, true);
  btnCreate->LoadPicture(ImgPath("optCreate.jpg"));
  btnLoad->LoadPicture(ImgPath("optLoad.jpg"));
  // The moves must come before PlaceCaptions and the help-area moves, which take their positions
  // from these.
  btnCreate->move(27, 54);
  btnLoad->move(325, 54);
  PlaceCaptions(btnCreate, lblCreate1, lblCreate2);
  PlaceCaptions(btnLoad, lblLoad1, lblLoad2);
  // Each help area takes its option's top-left point and is raised last so it gets clicks on that
  // corner.
  hlpCreate->move(btnCreate->pos());
  hlpLoad->move(btnLoad->pos());
  hlpCreate->raise();
  hlpLoad->raise();
}

void frmLoadCreate::btnCreate_Click() { MoveTo<frmCreate>(); }

// Both load paths check a folder named "0001", built through different helpers here and in
// lblLoad1_Click.
void frmLoadCreate::btnLoad_Click() { LoadChoice(AppVars.AppPath + "0001"); }

void frmLoadCreate::lblLoad1_Click() { LoadChoice(StorePath("0001")); }

// The folder of project 0001 is taken as a sign that any project exists.
void frmLoadCreate::LoadChoice(const std::string& firstProjectFolder) {
  if (ifDirExists(firstProjectFolder)) {
    MoveTo<frmLoad>();
    return;
  }
  UI().ShowMessage("Tovalin", "You cannot load a project until you have first created one.");
}

// Back returns to the main menu.
void frmLoadCreate::btnBack_Click() { MoveTo<frmMenu>(); }

void frmLoadCreate::hlpCreate_Click() {
  ShowHelp("Create Project",
           "By choosing to create a new project, you can set up an expansion project that will be saved so you may "
           "alter settings or keywords in the future.  This will make it easy for you to re-expand your site in the "
           "future.");
}

void frmLoadCreate::hlpLoad_Click() {
  ShowHelp("Load a Project", "Load an expansion project you have previously created.");
}

}  // namespace tovalin
