/*
 * Turns resize entries into table text. A column below the number of fixed fields reads a member
 * of the entry, and a later one formats the entry's options through the option key at the
 * remaining offset; headers split the columns at the same point, so captions and cells stay
 * aligned. The row commands check their argument, change the rows through the base model and
 * return the row to select, leaving the selection to the caller.
 */
#include "shell/resize_list_model.h"

#include <QCoreApplication>
#include <cstddef>

namespace pixtrel::shell {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

int ColumnCount() { return ResizeListModel::kFixedColumns + int(engine::OptionKeys().size()); }

}  // namespace

ResizeListModel::ResizeListModel(QObject* parent) : EntryListModel(ColumnCount(), parent) {}

QVariant ResizeListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount() ||
      (role != Qt::DisplayRole && role != Qt::EditRole)) {
    return {};
  }
  const engine::ResizeEntry& row = Rows()[static_cast<std::size_t>(index.row())];
  const auto column = static_cast<std::size_t>(index.column());
  // With eight fixed fields, column 7 reads the last member and column 8 the first option key.
  if (column < engine::kFixedFields.size()) return Q(row.*engine::kFixedFields[column].member);
  return Q(engine::OptionKeys()[column - engine::kFixedFields.size()].format(row.options));
}

QVariant ResizeListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= ColumnCount()) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  const auto column = static_cast<std::size_t>(section);
  return QCoreApplication::translate(
      "pixtrel::engine", column < engine::kFixedFields.size()
                             ? engine::kFixedFields[column].caption
                             : engine::OptionKeys()[column - engine::kFixedFields.size()].caption);
}

std::optional<int> ResizeListModel::MoveUp(int row) {
  if (row <= 0 || row >= rowCount()) return std::nullopt;
  Swap(row - 1, row);
  return row - 1;
}

std::optional<int> ResizeListModel::MoveDown(int row) {
  // On an empty list rowCount() - 1 is -1, so this refuses row 0 as well.
  if (row < 0 || row >= rowCount() - 1) return std::nullopt;
  Swap(row, row + 1);
  return row + 1;
}

std::optional<int> ResizeListModel::Remove(int row) {
  if (row < 0 || row >= rowCount()) return std::nullopt;
  RemoveRun(row, 1);
  return row - 1;
}

}  // namespace pixtrel::shell
