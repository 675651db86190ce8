// The keyword page: the project's master keyword list, typed in one at a time
// or loaded from a text file. Back and Next sort it shortest first and write
// it to <App>/NNNN_store/NNNN.key.
//
// Keywords are UTF-8: a keyword file in another character set is decoded as it
// is read, since its keywords go into file names. Each list item keeps the
// keyword's bytes (item data kKeywordBytes), which are what is saved.
#pragma once

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/project/keyword_file.h"
#include "gui/frame/page_controls.h"
#include "gui/frame/page_frame.h"

namespace tovalin {

class frmKeywords;

// The item data role that holds a keyword's bytes.
inline constexpr int kKeywordBytes = Qt::UserRole + 1;

// Appends a keyword (its bytes) to a list box.
void AddKeywordItem(QListWidget* list, const std::string& keyword);
// The bytes of every item, top to bottom.
std::vector<std::string> KeywordItems(const QListWidget* list);

// Shortest first; keywords of one length keep their order.
std::vector<std::string> SortByLength(std::vector<std::string> keywords);

// Asks for the keyword file to load; "" when the user cancels. Tests put in
// their own.
using KeywordFileChooser = std::function<QString(QWidget* parent)>;
void SetKeywordFileChooser(KeywordFileChooser chooser);

class frmKeywords : public WizardPage {
  Q_OBJECT

 public:
  explicit frmKeywords(QWidget* parent = nullptr);

  // Appends the keywords of a file to list and adds one to TotalKeywords for
  // each; a file that is not text, or a user's file without a keyword, adds
  // none and says so. While LoadingFromFile is above 0, name is the file's full path;
  // otherwise it is a project number ("" for the current one) and the file is
  // that project's keyword file. 0 when read (or when the "Invalid Filename"
  // topic was shown on page), 2 when there is no such file.
  static int LoadThoseKeywords(QListWidget* list, const std::string& name, frmKeywords* page = nullptr);
  // 1 while a user's text file is being loaded.
  static int LoadingFromFile;

  void btn_AddKeyword_Click();
  void Label2_Click();
  // Acts on "+" and Enter; other keys type normally.
  void Text1_KeyPress(int keyAscii);
  void btnLoadKeywords_Click();
  void btnKeywordClear_Click();
  void btnKeywordRemove_Click();
  void btnBack_Click();
  void btnNext_Click();
  void btn_hlpAddKeyword_Click();
  void hlpClearAllKeywords_Click();
  void hlpKeywordRemove_Click();
  void hlpLoadKeywordFile_Click();
  void hlpTitle_Click();
  void btnCloseHelp_Click() override;
  // Keyword changes not saved yet; saved as Back and Next save them.
  QString UnsavedEdits() const override;
  bool SaveEdits() override;

  QLineEdit* Text1 = nullptr;
  QListWidget* lstKeywords = nullptr;
  QLabel* KeywordCount = nullptr;
  PictureBox* btn_AddKeyword = nullptr;
  PictureBox* btnLoadKeywords = nullptr;
  PictureBox* btnKeywordClear = nullptr;
  PictureBox* btnKeywordRemove = nullptr;
  PictureBox* btn_hlpAddKeyword = nullptr;
  PictureBox* hlpClearAllKeywords = nullptr;
  PictureBox* hlpKeywordRemove = nullptr;
  PictureBox* hlpLoadKeywordFile = nullptr;
  PictureBox* hlpTitle = nullptr;
  QLineEdit* Text2 = nullptr;  // hidden: the file chosen last
  QLabel* lblTitle = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label9 = nullptr;
  ClickLabel* Label2 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* Label8 = nullptr;
  QLabel* Label7 = nullptr;
  QLabel* Label6 = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Form_Load();
  void ShowCount();
  void ShowInvalidCharacter();
  // The sort and the save of Back and Next; false (after the error report)
  // when the keyword file was not written.
  bool SortAndSave(const char* handler);

  // The list as it was loaded or last saved, to tell unsaved changes.
  std::vector<std::string> saved_;
};

}  // namespace tovalin
