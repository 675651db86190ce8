// The folder list of the site-folder page.
#include "gui/pages/folder_list.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>

#include "gui/support/pages_test_support.h"

namespace tovalin::test {
namespace {

namespace fs = std::filesystem;

class FolderListTest : public UiTest {
 protected:
  TempDir top_{"tovalin-folders"};
  std::string top() const { return top_.path(); }  // ends in '/'
  std::string topNoSlash() const { return top().substr(0, top().size() - 1); }

  void SetUp() override {
    UiTest::SetUp();
    for (const char* f : {"site/beta", "site/Alpha", "site/gamma/deep", "site/.hidden"}) MakeFolders(top() + f);
    WriteFile(top() + "site/page.htm", "<html></html>");
    fs::create_directory_symlink(top() + "site/beta", top() + "site/link");
    list_.resize(300, 400);
    list_.show();
  }

  void ClickRow(int row) {
    QTest::mouseClick(list_.viewport(), Qt::LeftButton, {}, list_.visualItemRect(list_.item(row)).center());
  }
  void DoubleClickRow(int row) {
    const QPoint at = list_.visualItemRect(list_.item(row)).center();
    QTest::mouseClick(list_.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list_.viewport(), Qt::LeftButton, {}, at);
  }
  int RowOf(int index) const { return index + list_.count() - list_.folderCount(); }

  // Deleted with the other windows when the test ends.
  FolderList& list_ = *new FolderList;
};

TEST_F(FolderListTest, ListsSubfoldersInNameOrderBelowTheOpenFolder) {
  QSignalSpy changed(&list_, &FolderList::pathChanged);
  ASSERT_TRUE(list_.setPath(top() + "site/"));
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(list_.path(), top() + "site");
  // Hidden folders, files and symbolic links are left out.
  ASSERT_EQ(list_.folderCount(), 3);
  EXPECT_EQ(list_.entry(0), top() + "site/Alpha");
  EXPECT_EQ(list_.entry(1), top() + "site/beta");
  EXPECT_EQ(list_.entry(2), top() + "site/gamma");
  EXPECT_EQ(list_.entry(3), "");
  // Nothing highlighted: the open folder, then the folders above it.
  EXPECT_EQ(list_.listIndex(), -1);
  EXPECT_EQ(list_.entry(-1), top() + "site");
  EXPECT_EQ(list_.entry(-2), topNoSlash());
  const int depth = list_.count() - list_.folderCount();
  EXPECT_EQ(list_.entry(-depth), "/");
  EXPECT_EQ(list_.entry(-depth - 1), "");
  EXPECT_TRUE(list_.item(RowOf(0))->text().trimmed() == "Alpha");
}

TEST_F(FolderListTest, OneClickHighlightsAndADoubleClickOpens) {
  ASSERT_TRUE(list_.setPath(top() + "site"));
  ClickRow(RowOf(2));
  EXPECT_EQ(list_.listIndex(), 2);
  EXPECT_EQ(list_.path(), top() + "site");
  EXPECT_EQ(list_.entry(list_.listIndex()), top() + "site/gamma");

  DoubleClickRow(RowOf(2));
  EXPECT_EQ(list_.path(), top() + "site/gamma");
  EXPECT_EQ(list_.listIndex(), -1);
  EXPECT_EQ(list_.folderCount(), 1);

  // A folder above opens the same way.
  DoubleClickRow(RowOf(-3));
  EXPECT_EQ(list_.path(), topNoSlash());

  // Enter opens the highlighted folder.
  list_.setListIndex(0);
  QTest::keyClick(&list_, Qt::Key_Return);
  EXPECT_EQ(list_.path(), top() + "site");
}

TEST_F(FolderListTest, RefusesWhatIsNotAFolderAndKeepsItsPlace) {
  ASSERT_TRUE(list_.setPath(top() + "site"));
  for (const std::string& bad : {top() + "site/page.htm", top() + "missing", std::string()}) {
    EXPECT_FALSE(list_.setPath(bad)) << bad;
    EXPECT_EQ(list_.path(), top() + "site");
  }
  // A folder with no subfolders.
  ASSERT_TRUE(list_.setPath(top() + "site/beta"));
  EXPECT_EQ(list_.folderCount(), 0);
  EXPECT_EQ(list_.entry(list_.listIndex()), top() + "site/beta");
  // The root shows alone with its single slash.
  ASSERT_TRUE(list_.setPath("/"));
  EXPECT_EQ(list_.path(), "/");
  EXPECT_EQ(list_.entry(-1), "/");
  EXPECT_EQ(list_.entry(-2), "");
}

// A deep folder opens with its own entry in sight and the folders above it
// above that, as many as fit; the list's top is the root.
TEST_F(FolderListTest, OpensWithTheOpenFolderAndItsParentsInSight) {
  std::string deep = top() + "site";
  for (int i = 0; i < 30; ++i) deep += "/level" + std::to_string(i);
  MakeFolders(deep);
  list_.resize(200, 150);
  ASSERT_TRUE(list_.setPath(deep));
  QTest::qWait(20);
  const int height = list_.viewport()->height();
  const auto inSight = [&](int row) {
    const QRect r = list_.visualItemRect(list_.item(row));
    return r.top() >= 0 && r.bottom() < height;
  };
  const int open = RowOf(-1);
  EXPECT_TRUE(inSight(open)) << "open folder";
  EXPECT_TRUE(inSight(open - 1)) << "its parent";
  EXPECT_FALSE(inSight(0)) << "the root, 30 folders up";

  // A shallow folder shows from the root down.
  ASSERT_TRUE(list_.setPath(top() + "site"));
  QTest::qWait(20);
  EXPECT_TRUE(inSight(0));
  EXPECT_TRUE(inSight(RowOf(-1)));
}

// Typing a letter highlights the next folder whose name starts with it,
// letter case aside; the same letter again goes on to the next one.
TEST_F(FolderListTest, TypingALetterJumpsToAFolder) {
  MakeFolders(top() + "site/gizmo");
  ASSERT_TRUE(list_.setPath(top() + "site"));
  list_.setFocus();
  // Subfolders: Alpha, beta, gamma, gizmo.
  QTest::keyClick(&list_, Qt::Key_G);
  EXPECT_EQ(list_.entry(list_.listIndex()), top() + "site/gamma");
  QTest::keyClick(&list_, Qt::Key_G);
  EXPECT_EQ(list_.entry(list_.listIndex()), top() + "site/gizmo");
  QTest::qWait(QApplication::keyboardInputInterval() + 50);
  QTest::keyClick(&list_, Qt::Key_A);
  EXPECT_EQ(list_.entry(list_.listIndex()), top() + "site/Alpha");
  QTest::qWait(QApplication::keyboardInputInterval() + 50);
  QTest::keyClicks(&list_, "gi");
  EXPECT_EQ(list_.entry(list_.listIndex()), top() + "site/gizmo");
  // Nothing starts with it: the highlight stays.
  QTest::qWait(QApplication::keyboardInputInterval() + 50);
  QTest::keyClick(&list_, Qt::Key_Z);
  EXPECT_EQ(list_.entry(list_.listIndex()), top() + "site/gizmo");
}

}  // namespace
}  // namespace tovalin::test
