#include "shell/photo_list_model.h"

#include <cstddef>

namespace pixtrel::shell {

namespace {

constexpr int kColumns = 2;

// The selection as one flag per row; rows outside the list are left out.
std::vector<bool> SelectionMask(const std::vector<int>& selected, int rows) {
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

}  // namespace

PhotoListModel::PhotoListModel(QObject* parent) : EntryListModel(kColumns, parent) {}

QVariant PhotoListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const engine::PhotoEntry& row = Rows()[static_cast<std::size_t>(index.row())];
  if (role == Qt::DisplayRole || role == Qt::EditRole) {
    return QString::fromStdString(index.column() == 0 ? row.name : row.path);
  }
  if (role == kFolderRole && index.column() == 0 && !row.folder.empty()) {
    return QString::fromStdString(row.folder);
  }
  return {};
}

QVariant PhotoListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= kColumns) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  return section == 0 ? QString("Photo") : QString("Path");
}

std::vector<int> PhotoListModel::MoveUp(const std::vector<int>& selected) {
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

bool PhotoListModel::Remove(const std::vector<int>& selected) {
  const std::vector<bool> mask = SelectionMask(selected, rowCount());
  bool any = false;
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
