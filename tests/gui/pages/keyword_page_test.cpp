// The keyword page: reading keyword files, the shortest-first sort, typing and
// the "+" rule, loading a user's file, Clear and Remove, and what Back and
// Next write.
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <string>
#include <vector>

#include "core/base/app_vars.h"
#include "core/project/list_files.h"
#include "gui/pages/frmDirectory.h"
#include "gui/pages/frmKeywords.h"
#include "gui/pages/frmKeywordsHowMany.h"
#include "gui/support/wizard_test_support.h"
#include "support/temp_dir.h"

namespace tovalin::test {
namespace {

using Items = std::vector<std::string>;

const char* const kInvalidCharacterText =
    "The character + is not allowed.\n\nPlease enter keywords in the following format:\n\nOnline Mortgage\n"
    "Mortgage\nLow Interest Loan\n\n\nPlease do not enter keywords in this format: \n\nOnline+Mortgage\nMortgage\n"
    "Low+Interest+Loan";

TEST(KeywordText, SortsShortestFirstKeepingOrderWithinALength) {
  EXPECT_EQ(SortByLength({"ccc", "a", "bb", "d"}), (Items{"a", "d", "bb", "ccc"}));
  EXPECT_EQ(SortByLength({"xy", "", "ab", "", "q"}), (Items{"", "", "q", "xy", "ab"}));
  // No length is too long to be kept.
  const std::string huge(100001, 'k');
  EXPECT_EQ(SortByLength({huge, "b", "a"}), (Items{"b", "a", huge}));
}

class KeywordPageTest : public WizardTest {
 protected:
  std::string KeyFile() const { return Store() + "0001.key"; }
  static Items Listed(const frmKeywords* page) { return KeywordItems(page->lstKeywords); }
  static void Type(frmKeywords* page, const QString& text) {
    page->Text1->setFocus();
    QTest::keyClicks(page->Text1, text);
  }
  static void PressEnter(frmKeywords* page) { QTest::keyClick(page->Text1, Qt::Key_Return); }
};

TEST_F(KeywordPageTest, OpensWithTheSavedListAndItsCount) {
  // Blank lines are no keywords: neither listed nor counted.
  WriteFile(KeyFile(), "a\r\n\r\nbb\r\n \t \r\n");
  AppVars.TotalKeywords = 7;
  auto* page = Open<frmKeywords>();
  EXPECT_EQ(Listed(page), (Items{"a", "bb"}));
  EXPECT_EQ(page->KeywordCount->text(), "2");
  EXPECT_EQ(AppVars.TotalKeywords, 2);
  EXPECT_EQ(page->windowTitle(), "Tovalin");
  EXPECT_TRUE(page->Menu().mnuTools->menuAction()->isEnabled());
  EXPECT_TRUE(page->btnNext->isVisible());
  EXPECT_TRUE(page->btnBack->isVisible());
}

TEST_F(KeywordPageTest, TypedKeywordsAddByButtonLabelAndEnterAsTyped) {
  auto* page = Open<frmKeywords>();
  EXPECT_EQ(page->KeywordCount->text(), "0");
  Type(page, "  Florida Refinance\t");
  Click(page->btn_AddKeyword);
  Type(page, "Loan");
  PressEnter(page);
  page->Text1->setText("Rates");
  page->Label2_Click();
  EXPECT_EQ(Listed(page), (Items{"Florida Refinance", "Loan", "Rates"}));
  EXPECT_EQ(page->KeywordCount->text(), "3");
  EXPECT_TRUE(page->Text1->text().isEmpty());
  // Adding does not count into TotalKeywords; leaving the page does.
  EXPECT_EQ(AppVars.TotalKeywords, 0);

  // An empty box adds nothing and says nothing.
  Click(page->btn_AddKeyword);
  PressEnter(page);
  EXPECT_EQ(page->lstKeywords->count(), 3);
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_EQ(ui_.beeps, 0);
}

TEST_F(KeywordPageTest, PlusIsRefused) {
  auto* page = Open<frmKeywords>();
  // Typed: the topic opens, the program beeps, and the "+" is in the box.
  Type(page, "Online+");
  EXPECT_EQ(page->Text1->text(), "Online+");
  EXPECT_TRUE(page->HelpOpen());
  EXPECT_EQ(page->textHBHeading->text(), "Invalid Character");
  EXPECT_EQ(page->textHBText->text(), kInvalidCharacterText);
  EXPECT_EQ(ui_.beeps, 1);
  // A second "+" while the topic is open only beeps; so does Enter.
  Type(page, "+");
  PressEnter(page);
  EXPECT_TRUE(page->HelpOpen());
  EXPECT_EQ(ui_.beeps, 3);
  EXPECT_EQ(page->lstKeywords->count(), 0);
  EXPECT_EQ(page->Text1->text(), "Online++");

  // The Add button shows the message box and keeps the text.
  page->Text1->setText("Online+Mortgage");
  Click(page->btn_AddKeyword);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].title, "Tovalin");
  EXPECT_EQ(ui_.messages[0].text,
            "Please enter keywords in the following format:\r\n\r\nOnline Mortgage\r\nMortgage\r\nLow Interest "
            "Loan\r\n\r\n\r\nPlease do not enter keywords in this format: \r\n\r\nOnline+Mortgage\r\n\r\nThe "
            "character + is not allowed.");
  EXPECT_EQ(page->Text1->text(), "Online+Mortgage");
  EXPECT_EQ(page->lstKeywords->count(), 0);

  // Once the panel is closed, the next "+" opens it again.
  Click(page->btnCloseHelp);
  EXPECT_FALSE(page->HelpOpen());
  Type(page, "+");
  EXPECT_TRUE(page->HelpOpen());
  EXPECT_EQ(page->textHBHeading->text(), "Invalid Character");
}

TEST_F(KeywordPageTest, NextSortsWritesAndMovesOn) {
  auto* page = Open<frmKeywords>();
  for (const char* kw : {"ccc", "a", "bb", "d"}) {
    page->Text1->setText(kw);
    page->btn_AddKeyword_Click();
  }
  Click(page->btnNext);
  EXPECT_EQ(ReadFile(KeyFile()), "a\r\nd\r\nbb\r\nccc\r\n");
  EXPECT_EQ(AppVars.TotalKeywords, 4);
  EXPECT_NE(Shown<frmKeywordsHowMany>("frmKeywordsHowMany"), nullptr);
  EXPECT_EQ(OnlyWindow("frmKeywords"), nullptr);

  // The next visit lists them in the saved order.
  page = Open<frmKeywords>();
  EXPECT_EQ(Listed(page), (Items{"a", "d", "bb", "ccc"}));
}

TEST_F(KeywordPageTest, AnEmptyListStopsNextButBackSavesIt) {
  WriteFile(KeyFile(), "old\r\n");
  auto* page = Open<frmKeywords>();
  ui_.answers = {true};
  Click(page->btnKeywordClear);
  EXPECT_EQ(page->KeywordCount->text(), "0");

  Click(page->btnNext);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].title, "Tovalin");
  EXPECT_EQ(ui_.messages[0].text,
            "You have not entered any keywords for your website.  In order to optimize your site you must provide "
            "keywords that target your page.");
  EXPECT_EQ(ui_.messages[0].icon, MessageIcon::Stop);
  EXPECT_EQ(ReadFile(KeyFile()), "old\r\n");
  ASSERT_NE(OnlyWindow("frmKeywords"), nullptr);

  Click(page->btnBack);
  EXPECT_EQ(ReadFile(KeyFile()), "\r\n");
  EXPECT_EQ(AppVars.TotalKeywords, 0);
  ASSERT_NE(Shown<frmDirectory>("frmDirectory"), nullptr);
  // Stored as a lone line break, the empty list reads back empty.
  page = Open<frmKeywords>();
  EXPECT_EQ(Listed(page), Items{});
  EXPECT_EQ(page->KeywordCount->text(), "0");
}

TEST_F(KeywordPageTest, LoadsUserFilesAfterTheListedKeywords) {
  const std::string lf = App() + "mine.txt";
  WriteFile(lf, "refinance\n\n   \nhome loan\n\t\n");
  auto* page = Open<frmKeywords>();
  page->Text1->setText("rates");
  page->btn_AddKeyword_Click();
  AppVars.TotalKeywords = 0;

  chosenFiles = {QString::fromStdString(lf), QString::fromStdString(lf)};
  Click(page->btnLoadKeywords);
  Click(page->btnLoadKeywords);
  EXPECT_EQ(Listed(page), (Items{"rates", "refinance", "home loan", "refinance", "home loan"}));
  EXPECT_EQ(page->KeywordCount->text(), "5");
  EXPECT_EQ(AppVars.TotalKeywords, 4);
  EXPECT_EQ(page->Text2->text().toStdString(), lf);
  EXPECT_EQ(frmKeywords::LoadingFromFile, 0);

  // A cancelled dialog loads nothing and says nothing.
  Click(page->btnLoadKeywords);
  EXPECT_EQ(page->lstKeywords->count(), 5);
  EXPECT_TRUE(ui_.messages.empty());

  // A file that is not there is reported.
  const std::string gone = App() + "gone.txt";
  chosenFiles = {QString::fromStdString(gone)};
  Click(page->btnLoadKeywords);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(
      ui_.messages[0].text,
      "The file:  " + gone + "\r\n is non-existent or an invalid file type\r\n\r\nbtnLoadKeywords.frmKeywords\r\n");
  EXPECT_EQ(page->lstKeywords->count(), 5);
  EXPECT_EQ(frmKeywords::LoadingFromFile, 0);
}

// A user's keyword file in each character set an editor may write: its
// keywords reach the list and the keyword file as UTF-8, never with a
// replacement character; a file without keywords, or not text, says so.
TEST_F(KeywordPageTest, KeywordFilesAreReadInTheirOwnEncoding) {
  const std::string cafe = "caf\xC3\xA9 au lait";  // UTF-8
  const std::string latin1Cafe = "caf\xE9 au lait";
  const auto utf16 = [](const std::u16string& text, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t c : text) {
      const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
      out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
  };
  const auto lines = [](std::initializer_list<std::string> items, const char* end) {
    std::string text;
    for (const std::string& item : items) text += item + end;
    return text;
  };
  struct Case {
    const char* name;
    std::string file;
    Items keywords;       // added after "rates"
    const char* message;  // part of the one message shown, or nullptr
  };
  const Case cases[] = {
      {"UTF-8", lines({cafe, "M\xC3\xBCnchen"}, "\n"), {cafe, "M\xC3\xBCnchen"}, nullptr},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + lines({cafe, "loan"}, "\r\n"), {cafe, "loan"}, nullptr},
      {"UTF-16 LE", utf16(u"caf\u00e9 au lait\r\nloan\r\n", false), {cafe, "loan"}, nullptr},
      {"UTF-16 BE", utf16(u"caf\u00e9 au lait\r\nloan\r\n", true), {cafe, "loan"}, nullptr},
      {"Latin-1, one accented line", lines({latin1Cafe, "loan", "rates"}, "\r\n"), {cafe, "loan", "rates"}, nullptr},
      {"Latin-1, three accented lines",
       lines({latin1Cafe, "cr\xE8me", "loan", "na\xEFve"}, "\r\n"),
       {cafe, "cr\xC3\xA8me", "loan", "na\xC3\xAFve"},
       nullptr},
      {"Latin-1, four accented lines",
       lines({latin1Cafe, "cr\xE8me", "na\xEFve", "se\xF1or"}, "\r\n"),
       {cafe, "cr\xC3\xA8me", "na\xC3\xAFve", "se\xC3\xB1or"},
       nullptr},
      {"CR LF", "home loan\r\nrefinance\r\n", {"home loan", "refinance"}, nullptr},
      {"empty", "", {}, "holds no keywords"},
      {"only a byte-order mark", "\xEF\xBB\xBF", {}, "holds no keywords"},
      {"binary", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), {}, "is not a text file"},
      {"UTF-16 without a byte-order mark", std::string("l\0o\0a\0n\0", 8), {}, "UTF-16 with a byte-order mark"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(KeyFile(), "rates\r\n");
    auto* page = Open<frmKeywords>();
    ui_.messages.clear();
    WriteFile(App() + "chosen.txt", c.file);
    chosenFiles = {QString::fromStdString(App() + "chosen.txt")};
    Click(page->btnLoadKeywords);
    if (c.message) {
      ASSERT_EQ(ui_.messages.size(), 1u);
      EXPECT_NE(ui_.messages[0].text.find(c.message), std::string::npos) << ui_.messages[0].text;
    } else {
      EXPECT_TRUE(ui_.messages.empty()) << ui_.messages[0].text;
    }
    Items expected{"rates"};
    expected.insert(expected.end(), c.keywords.begin(), c.keywords.end());
    EXPECT_EQ(Listed(page), expected);
    for (int i = 0; i < page->lstKeywords->count(); ++i)
      EXPECT_FALSE(page->lstKeywords->item(i)->text().contains(QChar::ReplacementCharacter));
    // Saved as UTF-8, shortest first.
    Click(page->btnBack);
    EXPECT_EQ(ReadFile(KeyFile()), JoinList(SortByLength(expected)));
    Settle();
  }
}

// Bad input says why and adds nothing (or, over the list's limit, says how
// much it took); the saved list is untouched.
TEST_F(KeywordPageTest, BadInputIsRefusedWithAMessage) {
  WriteFile(KeyFile(), "saved\r\n");
  std::string tooLong;
  for (std::size_t i = 0; i <= kMaxKeywordLines; ++i) tooLong += "kw\r\n";
  struct Case {
    const char* name;
    const char* typed;    // typed and added, or
    std::string file;     // loaded from a file
    const char* message;  // part of the one message shown
    int added;
  };
  const Case cases[] = {
      {"blanks typed", "   ", "", "blanks alone", 0},
      {"a tab typed", "\t", "", "blanks alone", 0},
      // What no page name could hold, as the runs check it.
      {"a slash typed", "rates/mortgage", "", "cannot be part of a file name:  it holds a '/'", 0},
      {"a folder's name typed", "..", "", "cannot be part of a file name:  it is \"..\"", 0},
      {"file lines no name could hold, each named", nullptr, "rates\r\nhome/loan\r\nloan\r\n..\r\n",
       "holds 2 lines that cannot be part of a file name, left out of the list:\r\n  line 2:  it holds a '/', which "
       "separates folders\r\n  line 4:  it is \"..\", which names a folder",
       2},
      {"many such lines: the first ten named, the rest counted", nullptr,
       [] {
         std::string text = "rates\r\n";
         for (int i = 0; i < 12; ++i) text += "a/b\r\n";
         return text;
       }(),
       "holds 12 lines that cannot be part of a file name, left out of the list:\r\n  line 2:  it holds a '/', "
       "which separates folders\r\n  line 3:",
       1},
      {"many such lines: the count of those not named", nullptr,
       [] {
         std::string text = "rates\r\n";
         for (int i = 0; i < 12; ++i) text += "a/b\r\n";
         return text;
       }(),
       "  line 11:  it holds a '/', which separates folders\r\n  ... and 2 more", 1},
      {"a file of blank lines", nullptr, "\r\n  \r\n\t\r\n", "holds no keywords", 0},
      {"a file with a NUL byte", nullptr, std::string("rates\r\n\0\0\r\n", 11), "is not a text file", 0},
      {"a file that is not text", nullptr, "GIF89a\x01\x1b\xff\r\n", "is not a text file", 0},
      {"a file over the limit", nullptr, tooLong, "The first 100001 lines were added", 100001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* page = Open<frmKeywords>();
    ui_.messages.clear();
    if (c.typed) {
      page->Text1->setText(QString::fromLatin1(c.typed));
      PressEnter(page);
    } else {
      WriteFile(App() + "chosen.txt", c.file);
      chosenFiles = {QString::fromStdString(App() + "chosen.txt")};
      Click(page->btnLoadKeywords);
    }
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_NE(ui_.messages[0].text.find(c.message), std::string::npos) << ui_.messages[0].text;
    EXPECT_EQ(page->lstKeywords->count(), 1 + c.added);
    EXPECT_EQ(page->KeywordCount->text(), QString::number(1 + c.added));
    EXPECT_EQ(ReadFile(KeyFile()), "saved\r\n");
    page->Unload();
    Settle();
  }
}

// A saved list that cannot be read is named with its project and file, and
// what to do; the page starts with an empty list.
TEST_F(KeywordPageTest, ADamagedSavedListIsNamedWithWhatToDo) {
  WriteFile(KeyFile(), std::string("rates\r\nlo\0an\r\n", 13));
  auto* page = Open<frmKeywords>();
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].text,
            "Project 0001 (Test Project):  its saved keyword list is not a text file: line 2 holds a character that "
            "no text file holds.\r\n\r\n" +
                KeyFile() +
                "\r\n\r\nThe keywords saved in it cannot be read, so the list starts empty.  Add your keywords "
                "again, or load them from a text file; Next saves the new list in place of the damaged one.");
  EXPECT_EQ(Listed(page), Items{});
  EXPECT_EQ(page->KeywordCount->text(), "0");
}

// The list wears a focus ring while it is empty, where no item could show
// that it has the focus.
TEST_F(KeywordPageTest, TheEmptyListShowsThatItHasTheFocus) {
  auto* page = Open<frmKeywords>();
  ASSERT_EQ(page->lstKeywords->count(), 0);
  QWidget* rows = page->lstKeywords->viewport();
  const QColor ring = page->lstKeywords->palette().color(QPalette::Highlight);
  const auto edge = [&] { return rows->grab().toImage().pixelColor(1, rows->height() / 2); };
  page->btnNext->setFocus(Qt::TabFocusReason);
  Settle();
  EXPECT_NE(edge(), ring);
  page->lstKeywords->setFocus(Qt::TabFocusReason);
  Settle();
  EXPECT_EQ(edge(), ring);
}

// Delete removes the highlighted keyword as Remove does, asking first.
TEST_F(KeywordPageTest, DeleteRemovesTheSelectedKeyword) {
  WriteFile(KeyFile(), "one\r\ntwo\r\n");
  auto* page = Open<frmKeywords>();
  page->lstKeywords->setFocus();
  page->lstKeywords->setCurrentRow(0);
  ui_.answers = {false, true};
  QTest::keyClick(page->lstKeywords, Qt::Key_Delete);
  EXPECT_EQ(Listed(page), (Items{"one", "two"}));
  QTest::keyClick(page->lstKeywords, Qt::Key_Delete);
  EXPECT_EQ(Listed(page), (Items{"two"}));
  ASSERT_EQ(ui_.questions.size(), 2u);
  EXPECT_EQ(ui_.questions[1].title, "Remove Keyword");
}

// File > Exit with keyword changes not yet saved asks to save them; the
// exit question follows (answered No here, so the page stays).
TEST_F(KeywordPageTest, ExitWithUnsavedChangesAsksToSaveThem) {
  WriteFile(KeyFile(), "one\r\n");
  AppVars.AskBeforeExit = true;
  auto* page = Open<frmKeywords>();

  // Nothing changed: only the exit question.
  ui_.answers = {false};
  page->Menu().optFile_Exit->trigger();
  ASSERT_EQ(ui_.questions.size(), 1u);
  EXPECT_EQ(ui_.questions[0].text, "Are you sure you want to exit?");

  page->Text1->setText("two");
  PressEnter(page);
  ui_.questions.clear();
  ui_.answers = {false, false};
  page->Menu().optFile_Exit->trigger();
  ASSERT_EQ(ui_.questions.size(), 2u);
  EXPECT_NE(ui_.questions[0].text.find("not been saved"), std::string::npos);
  EXPECT_EQ(ReadFile(KeyFile()), "one\r\n");

  ui_.questions.clear();
  ui_.answers = {true, false};
  page->Menu().optFile_Exit->trigger();
  EXPECT_EQ(ReadFile(KeyFile()), "one\r\ntwo\r\n");
  EXPECT_EQ(ui_.questions.size(), 2u);
  EXPECT_EQ(Shown<frmKeywords>("frmKeywords"), page);

  // Saved now: only the exit question again.
  ui_.questions.clear();
  ui_.answers = {false};
  page->Menu().optFile_Exit->trigger();
  EXPECT_EQ(ui_.questions.size(), 1u);
}

TEST_F(KeywordPageTest, ClearAndRemoveAskFirst) {
  WriteFile(KeyFile(), "one\r\ntwo\r\nthree\r\n");
  auto* page = Open<frmKeywords>();

  // Remove with nothing selected asks nothing.
  Click(page->btnKeywordRemove);
  EXPECT_TRUE(ui_.questions.empty());

  page->lstKeywords->setCurrentRow(1);
  ui_.answers = {false, true};
  Click(page->btnKeywordRemove);
  EXPECT_EQ(page->lstKeywords->count(), 3);
  Click(page->btnKeywordRemove);
  EXPECT_EQ(Listed(page), (Items{"one", "three"}));
  EXPECT_EQ(page->KeywordCount->text(), "2");
  ASSERT_EQ(ui_.questions.size(), 2u);
  EXPECT_EQ(ui_.questions[0].title, "Remove Keyword");
  EXPECT_EQ(ui_.questions[0].text, "Remove the following Keyword: \r\n\r\ntwo");
  EXPECT_EQ(ui_.questions[0].icon, MessageIcon::None);

  ui_.answers = {false};
  Click(page->btnKeywordClear);
  EXPECT_EQ(page->lstKeywords->count(), 2);
  ASSERT_EQ(ui_.questions.size(), 3u);
  EXPECT_EQ(ui_.questions[2].title, "Confirm Clear Keywords");
  EXPECT_EQ(ui_.questions[2].text, "Are you sure you want to clear all keywords?");
  EXPECT_EQ(ui_.questions[2].icon, MessageIcon::None);
  // Nothing reaches the file before Back or Next.
  EXPECT_EQ(ReadFile(KeyFile()), "one\r\ntwo\r\nthree\r\n");
}

TEST_F(KeywordPageTest, AFailedSaveIsReportedAndThePageStays) {
  auto* page = Open<frmKeywords>();
  page->Text1->setText("kept");
  page->btn_AddKeyword_Click();
  RemoveAll(Store());
  Click(page->btnNext);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_NE(ui_.messages[0].text.find(KeyFile()), std::string::npos);
  // The system's words for the cause stand just before the trail.
  EXPECT_NE(ui_.messages[0].text.find("No such file or directory\r\nbtnNext_Click.frmKeywords"), std::string::npos)
      << ui_.messages[0].text;
  EXPECT_EQ(OnlyWindow("frmKeywords"), page);
  EXPECT_EQ(OnlyWindow("frmKeywordsHowMany"), nullptr);
  EXPECT_EQ(Listed(page), (Items{"kept"}));
}

TEST_F(KeywordPageTest, LoadThoseKeywordsResults) {
  QListWidget list;
  AppVars.TotalKeywords = 0;
  // A project without a keyword file: 2, and nothing shown.
  EXPECT_EQ(frmKeywords::LoadThoseKeywords(&list, "0002"), 2);
  EXPECT_TRUE(ui_.messages.empty());

  WriteFile(KeyFile(), "x1\r\ny2\r\n");
  EXPECT_EQ(frmKeywords::LoadThoseKeywords(&list, ""), 0);
  EXPECT_EQ(frmKeywords::LoadThoseKeywords(&list, "0001"), 0);
  EXPECT_EQ(KeywordItems(&list), (Items{"x1", "y2", "x1", "y2"}));
  EXPECT_EQ(AppVars.TotalKeywords, 4);

  // A three-character file name is answered on the page's help panel.
  auto* page = Open<frmKeywords>();
  frmKeywords::LoadingFromFile = 1;
  EXPECT_EQ(frmKeywords::LoadThoseKeywords(&list, "/zq", page), 0);
  frmKeywords::LoadingFromFile = 0;
  EXPECT_TRUE(page->HelpOpen());
  EXPECT_EQ(page->textHBHeading->text(), "Invalid Filename");
  EXPECT_TRUE(page->textHBText->text().startsWith("/zq is an invalid file name:  "));
}

TEST_F(KeywordPageTest, HelpTopicsAndTheCloseButton) {
  auto* page = Open<frmKeywords>();
  const std::pair<PictureBox*, const char*> icons[] = {
      {page->btn_hlpAddKeyword, "Add a Keyword"},  {page->hlpClearAllKeywords, "Clear All Keywords"},
      {page->hlpKeywordRemove, "Keyword Removal"}, {page->hlpLoadKeywordFile, "Load Keywords from a File"},
      {page->hlpTitle, "Keyword Entry"},
  };
  for (const auto& [icon, heading] : icons) {
    Click(icon);
    EXPECT_TRUE(page->HelpOpen()) << heading;
    EXPECT_EQ(page->textHBHeading->text(), heading);
  }
  Click(page->btnCloseHelp);
  EXPECT_FALSE(page->HelpOpen());
  EXPECT_EQ(page->textHBHeading->text(), "Keyword Entry");
  EXPECT_TRUE(page->textHBText->text().isEmpty());

  // Leaving with the panel open closes it first.
  Click(page->hlpTitle);
  page->Text1->setText("kw");
  page->btn_AddKeyword_Click();
  Click(page->btnNext);
  auto* next = Shown<frmKeywordsHowMany>("frmKeywordsHowMany");
  ASSERT_NE(next, nullptr);
  EXPECT_FALSE(next->HelpOpen());
}

}  // namespace
}  // namespace tovalin::test
