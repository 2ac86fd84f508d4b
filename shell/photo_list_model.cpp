/*
 * Supplies the cells of the photo list and reorders or removes its rows, which EntryListModel
 * holds. What has to be read from a photo's file is not stored here: data asks the thumbnail
 * loader when a view wants such a cell and gives a blank until the facts are there, and the
 * loader's Ready signal makes FactsReady send the views back to data. The move and remove commands
 * first turn the selected row numbers into one flag per row, and the moves return where the
 * selection ended up.
 */
#include "shell/photo_list_model.h"

#include <QCoreApplication>
#include <QImage>
#include <QLocale>
#include <algorithm>
#include <cstddef>

#include "shell/thumbnail_loader.h"

namespace pixtrel::shell {

namespace {

// Looks texts up under one fixed context, which the QT_TRANSLATE_NOOP marks in this file have to
// repeat, or the translation would not be found.
QString Tr(const char* text) {
  return QCoreApplication::translate("pixtrel::shell::PhotoListModel", text);
}

constexpr int kColumns = 4;

// The selection as one flag per row; rows outside the list are left out.
std::vector<bool> SelectionMask(const std::vector<int>& selected, int rows) {
  // With flags, neither the order of `selected` nor a row named twice makes a difference.
  std::vector<bool> mask(static_cast<std::size_t>(rows), false);
  for (const int row : selected) {
    if (row >= 0 && row < rows) mask[static_cast<std::size_t>(row)] = true;
  }
  return mask;
}

std::vector<int> SelectedRows(const std::vector<bool>& mask) {
  std::vector<int> rows;
  for (std::size_t row = 0; row < mask.size(); ++row) {
    if (mask[row]) rows.push_back(static_cast<int>(row));
  }
  return rows;
}

QString PixelSizeText(const PhotoFacts& facts) {
  if (facts.width <= 0) return {};
  return QString("%1 \u00d7 %2").arg(facts.width).arg(facts.height);
}

QString ToolTip(const QString& path, const PhotoFacts* facts) {
  if (facts == nullptr) return path;
  if (!facts->problem.isEmpty()) return path + "\n" + facts->problem;
  return path + "\n" +
         Tr(QT_TRANSLATE_NOOP("pixtrel::shell::PhotoListModel", "%1 pixels, %2"))
             .arg(PixelSizeText(*facts), FileSizeText(facts->bytes));
}

}  // namespace

QString FileSizeText(qint64 bytes) {
  if (bytes < 0) return {};
  // 999 is still counted in bytes; 1000 and more go to QLocale with one decimal.
  if (bytes < 1000)
    return Tr(QT_TRANSLATE_NOOP("pixtrel::shell::PhotoListModel", "%1 bytes")).arg(bytes);
  return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

PhotoListModel::PhotoListModel(QObject* parent) : EntryListModel(kColumns, parent) {}

void PhotoListModel::SetThumbnails(ThumbnailLoader* loader) {
  thumbnails_ = loader;
  connect(loader, &ThumbnailLoader::Ready, this, [this](const QString& path) { FactsReady(path); });
}

void PhotoListModel::FactsReady(const QString& path) {
  const std::string key = path.toStdString();
  // The search goes on after a match, because the same photo may stand in several rows. The whole
  // row is announced, as its thumbnail, tooltip and sizes all come from the same facts.
  for (int row = 0; row < rowCount(); ++row) {
    if (Rows()[static_cast<std::size_t>(row)].path == key) {
      emit dataChanged(index(row, 0), index(row, kColumns - 1));
    }
  }
}

QVariant PhotoListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const engine::PhotoEntry& row = Rows()[static_cast<std::size_t>(index.row())];
  const int column = index.column();
  if (role == kFolderRole) {
    if (column == 0 && !row.folder.empty()) return QString::fromStdString(row.folder);
    return {};
  }
  if ((role == Qt::DisplayRole || role == Qt::EditRole) && column < 2) {
    return QString::fromStdString(column == 0 ? row.name : row.path);
  }
  if (role == Qt::TextAlignmentRole && column >= kPixelSizeColumn) {
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  }
  if (thumbnails_ == nullptr) return {};
  // Sorted out before the loader is asked, so that a view's query for a font or a colour does not
  // turn into a request for the photo.
  const bool wanted = (role == Qt::DecorationRole && column == 0) || role == Qt::ToolTipRole ||
                      (role == Qt::DisplayRole && column >= kPixelSizeColumn);
  if (!wanted) return {};
  const QString path = QString::fromStdString(row.path);
  const PhotoFacts* facts = thumbnails_->Find(path);
  switch (role) {
    case Qt::DecorationRole: {
      // A photo whose facts came without a thumbnail keeps the blank square too.
      if (facts != nullptr && !facts->thumbnail.isNull()) return facts->thumbnail;
      // The same room while it loads, so that the names do not jump when it comes.
      QImage blank(thumbnails_->Side(), thumbnails_->Side(), QImage::Format_ARGB32);
      blank.fill(Qt::transparent);
      return blank;
    }
    case Qt::ToolTipRole:
      return ToolTip(path, facts);
    default:
      if (facts == nullptr) return {};
      return column == kPixelSizeColumn ? PixelSizeText(*facts) : FileSizeText(facts->bytes);
  }
}

QVariant PhotoListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= kColumns) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  static const char* const kCaptions[kColumns] = {
      QT_TRANSLATE_NOOP("pixtrel::shell::PhotoListModel", "Photo"),
      QT_TRANSLATE_NOOP("pixtrel::shell::PhotoListModel", "Path"),
      QT_TRANSLATE_NOOP("pixtrel::shell::PhotoListModel", "Pixel size"),
      QT_TRANSLATE_NOOP("pixtrel::shell::PhotoListModel", "File size")};
  return Tr(kCaptions[section]);
}

Qt::ItemFlags PhotoListModel::flags(const QModelIndex& index) const {
  const Qt::ItemFlags flags = EntryListModel::flags(index);
  return index.isValid() ? flags | Qt::ItemIsDragEnabled : flags;
}

std::vector<int> PhotoListModel::MoveUp(const std::vector<int>& selected) {
  // The flag moves along with its photo, which frees the place for the next selected one. With B
  // and C selected in A B C D, row 1 gives B A C D, then row 2 finds A unflagged above it and
  // gives B C A D; rows 0 and 1 are returned.
  std::vector<bool> mask = SelectionMask(selected, rowCount());
  for (int row = 1; row < rowCount(); ++row) {
    const auto at = static_cast<std::size_t>(row);
    if (mask[at] && !mask[at - 1]) {
      Swap(row - 1, row);
      mask[at - 1] = true;
      mask[at] = false;
    }
  }
  return SelectedRows(mask);
}

std::vector<int> PhotoListModel::MoveDown(const std::vector<int>& selected) {
  std::vector<bool> mask = SelectionMask(selected, rowCount());
  // The direction matters: from the top down, a row just moved would be met again at its new place
  // and carried on to the end. Lists of fewer than two rows skip the loop.
  for (int row = rowCount() - 2; row >= 0; --row) {
    const auto at = static_cast<std::size_t>(row);
    if (mask[at] && !mask[at + 1]) {
      Swap(row, row + 1);
      mask[at + 1] = true;
      mask[at] = false;
    }
  }
  return SelectedRows(mask);
}

std::vector<int> PhotoListModel::MoveTo(const std::vector<int>& selected, int before) {
  const std::vector<bool> mask = SelectionMask(selected, rowCount());
  before = std::clamp(before, 0, rowCount());
  // order[i] is the old number of the row that ends up at i. For five rows with 1 and 3 selected
  // and `before` 3, it becomes 0, 2, then 1, 3, then 4, and the moved rows are returned as 2 and
  // 3.
  std::vector<int> order;
  std::vector<int> moved;
  for (int row = 0; row < before; ++row) {
    if (!mask[static_cast<std::size_t>(row)]) order.push_back(row);
  }
  const int first_moved = static_cast<int>(order.size());
  for (int row = 0; row < rowCount(); ++row) {
    if (mask[static_cast<std::size_t>(row)]) order.push_back(row);
  }
  const int after_moved = static_cast<int>(order.size());
  for (int row = before; row < rowCount(); ++row) {
    if (!mask[static_cast<std::size_t>(row)]) order.push_back(row);
  }
  Rearrange(order);
  for (int row = first_moved; row < after_moved; ++row) moved.push_back(row);
  return moved;
}

bool PhotoListModel::Remove(const std::vector<int>& selected) {
  const std::vector<bool> mask = SelectionMask(selected, rowCount());
  bool any = false;
  // Going from the end keeps the flags of the rows not yet visited in step with the shrinking
  // list. Of six rows with 1, 2 and 5 selected, row 5 goes first, then the run of two from row 1.
  for (int end = rowCount(); end > 0;) {
    if (!mask[static_cast<std::size_t>(end - 1)]) {
      --end;
      continue;
    }
    int start = end - 1;
    while (start > 0 && mask[static_cast<std::size_t>(start - 1)]) --start;
    RemoveRun(start, end - start);
    any = true;
    end = start;
  }
  return any;
}

}  // namespace pixtrel::shell
