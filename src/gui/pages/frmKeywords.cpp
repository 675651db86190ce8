/*
 * Edits the project's keyword list in the wizard. Keywords are added from the entry box one at a
 * time or loaded from a text file chosen through a replaceable chooser, and each list item keeps
 * its raw bytes under kKeywordBytes. LoadThoseKeywords serves both the project's saved list and
 * user files; the static LoadingFromFile flag tells it which one it is reading, changing both the
 * path it opens and the checks it applies. Leaving by Back, Next or SaveEdits passes through
 * SortAndSave, which reorders the list shortest first, writes it, and only then moves saved_, the
 * baseline UnsavedEdits compares against.
 */
#include "gui/pages/frmKeywords.h"

#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <cerrno>

#include "core/base/app_vars.h"
#include "core/base/error_report.h"
#include "core/base/text_encoding.h"
#include "core/base/user_interface.h"
#include "core/disk/file_services.h"
#include "core/project/project.h"
#include "core/run/keyworded_names.h"
#include "gui/pages/frmDirectory.h"
#include "gui/pages/frmKeywordsHowMany.h"

namespace tovalin {

// Shared by every instance: 1 only while btnLoadKeywords_Click is loading a user's file, otherwise
// 0.
int frmKeywords::LoadingFromFile = 0;

namespace {

const char* const kInvalidCharacter = "Invalid Character";

// Shown by the Add button, while key presses show kInvalidCharacterText in the help panel.
const char* const kPlusRefusal =
    "Please enter keywords in the following format:\r\n"
    "\r\n"
    "Online Mortgage\r\n"
    "Mortgage\r\n"
    "Low Interest Loan\r\n"
    "\r\n"
    "\r\n"
    "Please do not enter keywords in this format: \r\n"
    "\r\n"
    "Online+Mortgage\r\n"
    "\r\n"
    "The character + is not allowed.";

const char* const kInvalidCharacterText =
    "The character + is not allowed.\r\n"
    "\r\n"
    "Please enter keywords in the following format:\r\n"
    "\r\n"
    "Online Mortgage\r\n"
    "Mortgage\r\n"
    "Low Interest Loan\r\n"
    "\r\n"
    "\r\n"
    "Please do not enter keywords in this format: \r\n"
    "\r\n"
    "Online+Mortgage\r\n"
    "Mortgage\r\n"
    "Low+Interest+Loan";

const char* const kNoKeywords =
    "You have not entered any keywords for your website.  In order to optimize your site you must provide keywords "
    "that target your page.";

// Appended to the message for a user file that is not text, so the user learns which encodings are
// accepted.
const char* const kEncodingsRead =
    "Keyword files are read as UTF-8, as UTF-16 with a byte-order mark, or else as Windows-1252 (Latin-1).";

const char* const kBlankKeyword = "A keyword cannot be made of blanks alone.  Please type a word or phrase.";

// AnyFile mode lets a name that does not exist be returned. LoadThoseKeywords then answers 2 and
// the Load handler reports it. Cancel, or an empty selection, returns an empty string.
QString ChooseWithDialog(QWidget* parent) {
  QFileDialog dialog(parent, QStringLiteral("Open Keyword File"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters({QStringLiteral("Text files (*.txt)"), QStringLiteral("All files (*)")});
  dialog.setDefaultSuffix(QStringLiteral("txt"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

// The list box, which wears a focus ring also while it is empty: with no
// item, the box would take the focus without a sign of it.
class KeywordList : public QListWidget {
 public:
  using QListWidget::QListWidget;

 protected:
  // The ring is drawn only when the list has focus and no items. It is a 2-pixel Highlight-colored
  // rectangle inset one pixel in the viewport, so the border is not clipped.
  void paintEvent(QPaintEvent* event) override {
    QListWidget::paintEvent(event);
    if (!hasFocus() || count() > 0) return;
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(viewport()->rect()).adjusted(1, 1, -1, -1));
  }
  // Repaints on each focus change so the ring appears and disappears at once, not at the next
  // unrelated paint.
  void focusInEvent(QFocusEvent* event) override {
    QListWidget::focusInEvent(event);
    viewport()->update();
  }
  void focusOutEvent(QFocusEvent* event) override {
    QListWidget::focusOutEvent(event);
    viewport()->update();
  }
};

// Function-local static, so the chooser exists before first use. SetKeywordFileChooser replaces it
// for the rest of the process.
KeywordFileChooser& Chooser() {
  static KeywordFileChooser chooser = ChooseWithDialog;
  return chooser;
}

}  // namespace

// The display text comes from the bytes, but the bytes are stored separately, so KeywordItems
// returns exactly what was added.
void AddKeywordItem(QListWidget* list, const std::string& keyword) {
  auto* item = new QListWidgetItem(QString::fromStdString(keyword));
  item->setData(kKeywordBytes, QByteArray::fromStdString(keyword));
  list->addItem(item);
}

std::vector<std::string> KeywordItems(const QListWidget* list) {
  std::vector<std::string> items;
  items.reserve(static_cast<std::size_t>(list->count()));
  for (int i = 0; i < list->count(); ++i)
    items.push_back(list->item(i)->data(kKeywordBytes).toByteArray().toStdString());
  return items;
}

// Stable sort on byte length, so ties keep their order. For example, loan, "a b", online mortgage,
// car becomes "a b", car, loan, online mortgage.
std::vector<std::string> SortByLength(std::vector<std::string> keywords) {
  std::stable_sort(keywords.begin(), keywords.end(),
                   [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
  return keywords;
}

// An empty chooser restores the file dialog rather than leaving nothing to call.
void SetKeywordFileChooser(KeywordFileChooser chooser) {
  Chooser() = chooser ? std::move(chooser) : KeywordFileChooser(ChooseWithDialog);
}

frmKeywords::frmKeywords(QWidget* parent) : WizardPage("frmKeywords", MenuKind::Wizard, parent) {
  QWidget* page = Canvas();
  lblTitle = MakeFieldName(page, "lblTitle", "Keywords", QRect(8, 0, 200, 17));
  // Below the header band, at the head of the column of help icons.
  hlpTitle = MakePicture(page, "hlpTitle", QRect(559, 32, 25, 25), "?");

  // Clicking this instruction text adds the typed keyword, through Label2_Click.
  Label2 = new ClickLabel(
      "Enter keyword phrases that are most relevant to your site's content and purpose.  After typing a keyword or "
      "phrase, press the Enter key or click the \"Add Keyword\" button to add it to your list.",
      page);
  Label2->setObjectName("Label2");
  Label2->setWordWrap(true);
  Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Label2->setGeometry(16, 32, 272, 80);

  Label4 = MakeLabel(page, "Label4", "Keyword", QRect(16, 120, 120, 16));
  Text1 = new QLineEdit(page);
  Text1->setObjectName("Text1");
  Text1->setGeometry(16, 138, 240, 24);
  Label5 = MakeLabel(page, "Label5", "Example: Florida Refinance Loan", QRect(16, 166, 272, 16));
  btn_AddKeyword = MakePicture(page, "btn_AddKeyword", QRect(16, 190, 110, 33), "Add Keyword");
  btn_hlpAddKeyword = MakePicture(page, "btn_hlpAddKeyword", QRect(134, 194, 25, 25), "?");

  Label9 = MakeLabel(page, "Label9", "Load keywords from text file (one per line)", QRect(16, 252, 272, 16));
  btnLoadKeywords = MakePicture(page, "btnLoadKeywords", QRect(16, 272, 110, 33), "Load");
  hlpLoadKeywordFile = MakePicture(page, "hlpLoadKeywordFile", QRect(134, 276, 25, 25), "?");

  // The right column keeps the page's margin: its help icons end 16 pixels
  // before the window's edge.
  Label6 = MakeLabel(page, "Label6", "Master Keyword List", QRect(296, 32, 256, 16));
  Label6->setFont(PageFont("MS Sans Serif", 8.25, true));
  Label3 = MakeLabel(page, "Label3", "Here are your keywords that will be used in the expansion process",
                     QRect(296, 50, 256, 32), true);
  lstKeywords = new KeywordList(page);
  lstKeywords->setObjectName("lstKeywords");
  lstKeywords->setGeometry(296, 86, 176, 200);
  Label8 = MakeLabel(page, "Label8", "To remove a keyword, click on the keyword and press the remove button.",
                     QRect(296, 290, 288, 32), true);
  btnKeywordRemove = MakePicture(page, "btnKeywordRemove", QRect(480, 86, 75, 33), "Remove");
  hlpKeywordRemove = MakePicture(page, "hlpKeywordRemove", QRect(559, 90, 25, 25), "?");
  btnKeywordClear = MakePicture(page, "btnKeywordClear", QRect(480, 130, 75, 33), "Clear");
  hlpClearAllKeywords = MakePicture(page, "hlpClearAllKeywords", QRect(559, 134, 25, 25), "?");
  Label7 = MakeLabel(page, "Label7", "Total Keywords: ", QRect(296, 326, 100, 16));
  Label7->adjustSize();
  // Placed 4 pixels past Label7's fitted width, so the number follows the label whatever width the
  // font gives it.
  KeywordCount = MakeLabel(page, "KeywordCount", "0", QRect(Label7->geometry().right() + 4, 326, 80, 16));

  // Hidden; holds the path last chosen by Load.
  Text2 = new QLineEdit(QStringLiteral("/"), page);
  Text2->setObjectName("Text2");
  Text2->hide();

  SetFirstFocus(Text1);
  // The left column (typing, loading a file), then the right one from its
  // top: the page's help, the list and what acts on it.
  SetReadingOrder({Text1, btn_AddKeyword, btn_hlpAddKeyword, btnLoadKeywords, hlpLoadKeywordFile, hlpTitle, lstKeywords,
                   btnKeywordRemove, hlpKeywordRemove, btnKeywordClear, hlpClearAllKeywords, btnBack, btnNext});
  // Delete in the list and Enter or "+" in the entry box are handled in eventFilter.
  Text1->installEventFilter(this);
  lstKeywords->installEventFilter(this);
  connect(btn_AddKeyword, &PictureBox::clicked, this, &frmKeywords::btn_AddKeyword_Click);
  connect(Label2, &ClickLabel::clicked, this, &frmKeywords::Label2_Click);
  connect(btnLoadKeywords, &PictureBox::clicked, this, &frmKeywords::btnLoadKeywords_Click);
  connect(btnKeywordClear, &PictureBox::clicked, this, &frmKeywords::btnKeywordClear_Click);
  connect(btnKeywordRemove, &PictureBox::clicked, this, &frmKeywords::btnKeywordRemove_Click);
  connect(btnBack, &PictureBox::clicked, this, &frmKeywords::btnBack_Click);
  connect(btnNext, &PictureBox::clicked, this, &frmKeywords::btnNext_Click);
  connect(btn_hlpAddKeyword, &PictureBox::clicked, this, &frmKeywords::btn_hlpAddKeyword_Click);
  connect(hlpClearAllKeywords, &PictureBox::clicked, this, &frmKeywords::hlpClearAllKeywords_Click);
  connect(hlpKeywordRemove, &PictureBox::clicked, this, &frmKeywords::hlpKeywordRemove_Click);
  connect(hlpLoadKeywordFile, &PictureBox::clicked, this, &frmKeywords::hlpLoadKeywordFile_Click);
  connect(hlpTitle, &PictureBox::clicked, this, &frmKeywords::hlpTitle_Click);
  Form_Load();
}

// The loader only runs when the project's file exists. TotalKeywords is then set from the list's
// count, replacing whatever the loader added to it. saved_ is taken last, so a freshly opened page
// reports no unsaved edits.
void frmKeywords::Form_Load() {
  SetupPage("bg_main01.jpg", true, true);
  btn_AddKeyword->LoadPicture(ImgPath("btnAddKeyword.jpg"));
  btnLoadKeywords->LoadPicture(ImgPath("btnLoad.jpg"));
  btnKeywordClear->LoadPicture(ImgPath("btnClear.jpg"));
  btnKeywordRemove->LoadPicture(ImgPath("btnRemove.jpg"));
  for (PictureBox* icon : {btn_hlpAddKeyword, hlpClearAllKeywords, hlpKeywordRemove, hlpLoadKeywordFile, hlpTitle})
    icon->LoadPicture(ImgPath("btnHelp.jpg"));

  if (FileExists(ProjectFilePath(AppVars.ProjNum, ProjectFile::Keywords)))
    LoadThoseKeywords(lstKeywords, AppVars.ProjNum, this);
  AppVars.TotalKeywords = lstKeywords->count();
  ShowCount();
  saved_ = KeywordItems(lstKeywords);
}

// Returns 2 only for a missing file whose path is not three bytes long, and 0 in every other case.
// A null page suppresses the help panel, but message boxes still appear.
int frmKeywords::LoadThoseKeywords(QListWidget* list, const std::string& name, frmKeywords* page) {
  std::string path;
  // An empty name means the current project. The number is used for the project path and in the
  // damaged-file message.
  const std::string number = name.empty() ? AppVars.ProjNum : name;
  if (LoadingFromFile > 0)
    path = name;
  else
    path = ProjectFilePath(number, ProjectFile::Keywords);
  if (!FileExists(path)) {
    // A missing path exactly three bytes long gets a help panel asking for a full location instead
    // of the report that a return of 2 brings.
    if (path.size() == 3) {
      if (page)
        page->ShowHelp("Invalid Filename",
                       QString::fromStdString(path) +
                           " is an invalid file name:  Please provide the direct location to the file containing "
                           "your keywords.  \r\n\r\nFor Example: \r\n/home/you/Documents/MyKeywords.txt");
      return 0;
    }
    return 2;
  }
  // A file that cannot be read adds nothing.
  const std::optional<KeywordFile> file = ReadKeywordFile(path);
  // An unreadable file, signalled by an empty optional, adds nothing and shows nothing from here.
  if (!file) return 0;
  // The project's own list failing the text check is reported as a damaged file. The list stays
  // empty, and the next save replaces the file.
  if (!file->isText && LoadingFromFile == 0) {
    // The project's own list: what is lost, and how to make it again.
    UI().ShowMessage(
        AppVars.AppTitle,
        DamagedFileMessage(number, number == AppVars.ProjNum ? AppVars.ProjectName : std::string(),
                           "its saved keyword list is not a text file: line " + std::to_string(file->badLine) +
                               " holds a character that no text file holds.",
                           path,
                           "The keywords saved in it cannot be read, so the list starts empty.  Add "
                           "your keywords again, or load them from a text file; Next saves the new "
                           "list in place of the damaged one."));
    return 0;
  }
  if (!file->isText) {
    // Adding its bytes would fill the list with garbage keywords.
    UI().ShowMessage(AppVars.AppTitle,
                     "The file:  " + path + "\r\n\r\nis not a text file with one keyword a line:  line " +
                         std::to_string(file->badLine) + " holds a character that no text file holds.  " +
                         kEncodingsRead + "  No keywords were added from it.");
    return 0;
  }
  const std::vector<std::string>& keywords = file->keywords;
  // all_of is true for an empty vector too, so an empty user file also gets "holds no keywords".
  // The project's own blank list passes on and adds nothing.
  const bool noKeyword =
      std::all_of(keywords.begin(), keywords.end(), [](const std::string& keyword) { return keyword.empty(); });
  if (noKeyword && LoadingFromFile > 0) {
    UI().ShowMessage(AppVars.AppTitle, "The file:  " + path + "\r\n\r\nholds no keywords.");
    return 0;
  }
  // Each line left out is named, up to a screenful, then counted.
  constexpr std::size_t kNamedLines = 10;
  std::size_t leftOut = 0;
  std::string named;
  for (std::size_t line = 0; line < keywords.size(); ++line) {
    // A blank line is no keyword, as a typed blank one is refused.
    if (keywords[line].empty()) continue;
    // A user's line that no page name could hold is left out here, as the
    // run would leave it out of every name.
    if (LoadingFromFile > 0) {
      if (const std::string why = KeywordProblem(keywords[line]); !why.empty()) {
        if (leftOut++ < kNamedLines) named += "\r\n  line " + std::to_string(line + 1) + ":  " + why;
        continue;
      }
    }
    AddKeywordItem(list, keywords[line]);
    // Counts each added keyword on top of the current total. Form_Load and SortAndSave later reset
    // it from the list's count.
    ++AppVars.TotalKeywords;
  }
  if (leftOut > 0) {
    if (leftOut > kNamedLines) named += "\r\n  ... and " + std::to_string(leftOut - kNamedLines) + " more";
    UI().ShowMessage(AppVars.AppTitle, "The file:  " + path + "\r\n\r\nholds " + std::to_string(leftOut) +
                                           (leftOut == 1 ? " line that cannot" : " lines that cannot") +
                                           " be part of a file name, left out of the list:" + named);
  }
  // keywords.size() is the number of lines kept, which is what the message reports as added.
  if (file->cut)
    UI().ShowMessage(AppVars.AppTitle, "The file:  " + path +
                                           "\r\n\r\nholds more lines than the keyword list takes.  " + "The first " +
                                           std::to_string(keywords.size()) + " lines were added.");
  return 0;
}

void frmKeywords::ShowCount() { KeywordCount->setText(QString::number(lstKeywords->count())); }

// Checks run in order: empty text, any "+", blank-only after TrimKeyword, then KeywordProblem.
// Only a keyword passing all four is added, and duplicates are not looked for.
void frmKeywords::btn_AddKeyword_Click() {
  const QString typed = Text1->text();
  if (typed.isEmpty()) return;
  if (typed.contains('+')) {
    UI().ShowMessage("Tovalin", kPlusRefusal);
    return;
  }
  const std::string keyword = TrimKeyword(typed.toStdString());
  if (keyword.empty()) {
    UI().ShowMessage(AppVars.AppTitle, kBlankKeyword);
    return;
  }
  if (const std::string why = KeywordProblem(keyword); !why.empty()) {
    UI().ShowMessage(AppVars.AppTitle, "This keyword cannot be part of a file name:  " + why + ".");
    return;
  }
  AddKeywordItem(lstKeywords, keyword);
  Text1->clear();
  ShowCount();
}

void frmKeywords::Label2_Click() { btn_AddKeyword_Click(); }

void frmKeywords::ShowInvalidCharacter() {
  // An open panel already on this topic stays open.
  ShowHelpOpen(kInvalidCharacter, kInvalidCharacterText);
  UI().Beep();
}

// Warns on "+" as it is typed; eventFilter still lets the character into the box. Enter repeats
// the check, since text can arrive by paste.
void frmKeywords::Text1_KeyPress(int keyAscii) {
  if (keyAscii == '+') {
    ShowInvalidCharacter();
  } else if (keyAscii == 13) {
    if (Text1->text().isEmpty()) return;
    if (Text1->text().contains('+'))
      ShowInvalidCharacter();
    else
      btn_AddKeyword_Click();
  }
}

// Delete on the list is consumed and removes the selection. Enter on an empty box falls through so
// the page presses Next.
bool frmKeywords::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lstKeywords && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    btnKeywordRemove_Click();
    return true;
  }
  if (watched == Text1 && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // With nothing typed there is nothing to add: Enter goes on to the
      // page, which presses Next as on every other page.
      if (Text1->text().isEmpty()) return false;
      Text1_KeyPress(13);
      return true;
    }
    // The "+" is typed into the box all the same.
    if (key->text() == QLatin1String("+")) Text1_KeyPress('+');
  }
  return WizardPage::eventFilter(watched, event);
}

// The flag is set before the chooser runs and cleared at the end on every path, since nothing
// returns early in between.
void frmKeywords::btnLoadKeywords_Click() {
  LoadingFromFile = 1;
  const QString chosen = Chooser()(this);
  // A cancelled dialog loads nothing and says nothing.
  if (!chosen.isEmpty()) {
    Text2->setText(chosen);
    const std::string file = chosen.toStdString();
    if (LoadThoseKeywords(lstKeywords, file, this) == 2)
      ReportError(
          {"The file:  " + file, " is non-existent or an invalid file type", "", "btnLoadKeywords.frmKeywords"});
  }
  ShowCount();
  LoadingFromFile = 0;
}

// The count is refreshed whether or not the user confirmed.
void frmKeywords::btnKeywordClear_Click() {
  if (UI().AskYesNo("Confirm Clear Keywords", "Are you sure you want to clear all keywords?", MessageIcon::None))
    lstKeywords->clear();
  ShowCount();
}

// Only the first selected item is removed. The prompt shows its stored bytes, not the display
// text.
void frmKeywords::btnKeywordRemove_Click() {
  const QList<QListWidgetItem*> selected = lstKeywords->selectedItems();
  if (selected.isEmpty()) return;
  QListWidgetItem* item = selected.front();
  const std::string keyword = item->data(kKeywordBytes).toByteArray().toStdString();
  if (UI().AskYesNo("Remove Keyword", "Remove the following Keyword: \r\n\r\n" + keyword, MessageIcon::None))
    delete lstKeywords->takeItem(lstKeywords->row(item));
  ShowCount();
}

// The list is rebuilt sorted before the write, so it stays sorted even if the save fails. saved_
// moves only on success, so a failed save still reports unsaved edits.
bool frmKeywords::SortAndSave(const char* handler) {
  const std::vector<std::string> sorted = SortByLength(KeywordItems(lstKeywords));
  lstKeywords->clear();
  for (const std::string& keyword : sorted) AddKeywordItem(lstKeywords, keyword);
  AppVars.TotalKeywords = static_cast<long>(sorted.size());
  ShowCount();

  errno = 0;
  if (!SaveKeywords(AppVars.ProjNum, sorted)) {
    const int error = errno;
    // The page stays, so the list is not lost with it.
    ReportError({"Tovalin could not save your keyword list.", "",
                 ProjectFilePath(AppVars.ProjNum, ProjectFile::Keywords), SystemErrorText(error),
                 std::string(handler) + ".frmKeywords"});
    return false;
  }
  saved_ = sorted;
  return true;
}

// Order-sensitive, so a list that differs from saved_ only in order still counts as unsaved.
QString frmKeywords::UnsavedEdits() const {
  return KeywordItems(lstKeywords) != saved_ ? QStringLiteral("the keyword list") : QString();
}

// The handler name only labels the error report when the write fails.
bool frmKeywords::SaveEdits() { return SortAndSave("Form_Unload"); }

// Back saves even an empty list. A failed save keeps the page so the user can try again.
void frmKeywords::btnBack_Click() {
  if (!SortAndSave("btnBack_Click")) return;
  MoveTo<frmDirectory>();
}

// An empty list is refused before anything is written, so Next never saves an empty list.
void frmKeywords::btnNext_Click() {
  if (lstKeywords->count() == 0) {
    UI().ShowMessage(AppVars.AppTitle, kNoKeywords, MessageIcon::Stop);
    return;
  }
  if (!SortAndSave("btnNext_Click")) return;
  MoveTo<frmKeywordsHowMany>();
}

void frmKeywords::btn_hlpAddKeyword_Click() {
  ShowHelp("Add a Keyword",
           "Type a keyword into the blank, and click the 'Add Keyword' button or press the Enter key to add it to "
           "your Master Keyword List found on the right.  I would also suggest using only single keywords such as "
           "'Refinance' rather then 'home loan' unless your keyword density is already optimized towards a specific "
           "keyword phrase.");
}

void frmKeywords::hlpClearAllKeywords_Click() {
  ShowHelp("Clear All Keywords",
           "Click the 'Clear All' button if you wish to remove all keywords currently stored in you Master Keyword "
           "List.\r\n\r\nNOTE:  This cannot be undone.  To restore the keywords, you must add them again manually or "
           "load them from a stored text file.");
}

void frmKeywords::hlpKeywordRemove_Click() {
  ShowHelp("Keyword Removal",
           "In the Master Keyword List, select a keyword to be removed by clicking on it, and then click the "
           "'Remove' button to remove it from your list.");
}

void frmKeywords::hlpLoadKeywordFile_Click() {
  ShowHelp("Load Keywords from a File",
           "You may already have or wish to create a text file with a list of keywords for your site.  If you have "
           "such a text file, then simply click the 'Load' button, then browse to your file and load it to add the "
           "keywords to your Master Keyword List.\r\n\r\nNOTE:  The format of the text file must be one keyword or "
           "phrase per line.");
}

void frmKeywords::hlpTitle_Click() {
  ShowHelp("Keyword Entry",
           "This step is crucial.  You must select several keywords that you feel are 'key' to your site's focus, "
           "intention, and content.\r\n\r\nThe search engines will see a keyword density increase when these "
           "keywords are used to create unique filenames in the expansion process.  This will help your page "
           "ranking of each page on your newly-enlarged site.");
}

// The base call resets the panel. The page's own title topic is then written back as the heading.
void frmKeywords::btnCloseHelp_Click() {
  // The closed panel keeps this page's title topic as its heading.
  WizardPage::btnCloseHelp_Click();
  textHBHeading->setText(QStringLiteral("Keyword Entry"));
}

}  // namespace tovalin
