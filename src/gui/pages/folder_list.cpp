#include "gui/pages/folder_list.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStyle>

#include "core/disk/file_services.h"

namespace tovalin {

namespace {

std::string WithoutSlash(const std::string& folder) {
  std::string f = folder;
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  return f;
}

std::string LastName(const std::string& folder) {
  if (folder == "/") return "/";
  return folder.substr(folder.find_last_of('/') + 1);
}

}  // namespace

FolderList::FolderList(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
  connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { openRow(row(item)); });
}

bool FolderList::setPath(const std::string& folder) {
  // The symlink-free form on disk, so that the folders above are the real
  // ones; a name in other letter case is still found.
  auto real = CanonicalFolder(folder);
  if (!real) {
    auto found = ResolveCase(folder);
    if (found) real = CanonicalFolder(*found);
  }
  if (!real) return false;
  path_ = WithoutSlash(*real);

  ancestors_.clear();
  ancestors_.push_back("/");
  for (std::size_t at = path_.find('/', 1); path_ != "/"; at = path_.find('/', at + 1)) {
    ancestors_.push_back(path_.substr(0, at));
    if (at == std::string::npos) break;
  }
  subfolders_ = ListFolders(path_);

  clear();
  const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
  const int depth = static_cast<int>(ancestors_.size());
  for (int i = 0; i < depth; ++i) {
    auto* item =
        new QListWidgetItem(open, QString(i * 2, QLatin1Char(' ')) + QString::fromStdString(LastName(ancestors_[i])));
    if (i == depth - 1) {
      QFont bold = item->font();
      bold.setBold(true);
      item->setFont(bold);
    }
    addItem(item);
  }
  for (const auto& sub : subfolders_)
    addItem(new QListWidgetItem(closed, QString(depth * 2, QLatin1Char(' ')) + QString::fromStdString(LastName(sub))));
  setCurrentRow(rowOf(-1));
  // The open folder shows with as many of the folders above it as fit.
  doItemsLayout();
  scrollToTop();
  scrollToItem(item(rowOf(-1)), QAbstractItemView::EnsureVisible);
  emit pathChanged();
  return true;
}

int FolderList::listIndex() const {
  int r = currentRow();
  if (r < 0) return -1;
  return r - static_cast<int>(ancestors_.size());
}

void FolderList::setListIndex(int index) {
  if (index < -static_cast<int>(ancestors_.size()) || index >= folderCount()) return;
  setCurrentRow(rowOf(index));
}

std::string FolderList::entry(int index) const {
  if (index >= 0) return index < folderCount() ? subfolders_[static_cast<std::size_t>(index)] : std::string();
  const int up = -index - 1;  // 0: the open folder, 1: its parent, ...
  const int depth = static_cast<int>(ancestors_.size());
  if (up >= depth) return {};
  return ancestors_[static_cast<std::size_t>(depth - 1 - up)];
}

void FolderList::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Enter on the open folder itself chooses it: the page's Next takes it.
    if (listIndex() == -1) {
      event->ignore();
      return;
    }
    openRow(currentRow());
    return;
  }
  QListWidget::keyPressEvent(event);
}

void FolderList::keyboardSearch(const QString& search) {
  // The entries are indented, so the list's own search would never match.
  if (search.isEmpty()) return;
  if (!typed_timer_.isValid() || typed_timer_.elapsed() > QApplication::keyboardInputInterval()) typed_.clear();
  typed_timer_.start();
  // The same letter again goes on to the next folder that starts with it.
  if (!(typed_.size() == 1 && search == typed_)) typed_ += search;
  const int rows = count();
  const int from = typed_.size() == 1 ? currentRow() + 1 : std::max(currentRow(), 0);
  for (int i = 0; i < rows; ++i) {
    const int r = (from + i) % rows;
    if (item(r)->text().trimmed().startsWith(typed_, Qt::CaseInsensitive)) {
      setCurrentRow(r);
      scrollToItem(item(r));
      return;
    }
  }
}

void FolderList::openRow(int row) {
  if (row < 0) return;
  const std::string target = entry(row - static_cast<int>(ancestors_.size()));
  if (!target.empty() && target != path_) setPath(target);
}

}  // namespace tovalin
