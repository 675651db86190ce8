// A folder list: the open folder with the folders above it, then its
// subfolders. One click highlights an entry, a double click (or Enter) opens
// it. Read synchronously through the file services, so hidden folders and
// symbolic links are left out.
//
// Entries are numbered as the site-folder page reads them: subfolders from 0,
// the open folder at -1, its parent at -2, and so on up to the root.
#pragma once

#include <QElapsedTimer>
#include <QListWidget>
#include <string>
#include <vector>

namespace tovalin {

class FolderList : public QListWidget {
  Q_OBJECT

 public:
  explicit FolderList(QWidget* parent = nullptr);

  // Opens folder (nothing highlighted afterwards); false, and nothing
  // changes, when it is not a folder.
  bool setPath(const std::string& folder);
  // The open folder, without a trailing '/' except for the root.
  const std::string& path() const { return path_; }

  // Subfolders of the open folder.
  int folderCount() const { return static_cast<int>(subfolders_.size()); }
  // The highlighted entry; -1 (the open folder) while nothing else is.
  int listIndex() const;
  void setListIndex(int index);
  // Entry index as numbered above; empty text outside the list.
  std::string entry(int index) const;

 signals:
  void pathChanged();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 public:
  // Typing a folder's first letters highlights it.
  void keyboardSearch(const QString& search) override;

 private:
  void openRow(int row);
  int rowOf(int index) const { return index + static_cast<int>(ancestors_.size()); }

  std::string path_;
  std::vector<std::string> ancestors_;  // from the root down to path_ itself
  std::vector<std::string> subfolders_;
  QString typed_;
  QElapsedTimer typed_timer_;
};

}  // namespace tovalin
