#pragma once

#include <QAbstractTableModel>
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace pixtrel::shell {

// A read-only table over a vector of list rows, the only copy of them: what the two list views of
// the main window show. A subclass gives the columns and the cells. The list starts without
// columns; they come with its first showing (ShowColumns) or its first row, and then stay. UI
// thread only.
template <typename Entry>
class EntryListModel : public QAbstractTableModel {
 public:
  explicit EntryListModel(int columns, QObject* parent = nullptr)
      : QAbstractTableModel(parent), columns_(columns) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
  }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() || !has_columns_ ? 0 : columns_;
  }

  const std::vector<Entry>& Rows() const { return rows_; }

  void ShowColumns() {
    if (has_columns_) return;
    beginInsertColumns(QModelIndex(), 0, columns_ - 1);
    has_columns_ = true;
    endInsertColumns();
  }

  void Append(Entry row) {
    ShowColumns();
    const int at = rowCount();
    beginInsertRows(QModelIndex(), at, at);
    rows_.push_back(std::move(row));
    endInsertRows();
  }

  // Writes `entry` over the row; out of range does nothing.
  void Replace(int row, Entry entry) {
    if (row < 0 || row >= rowCount()) return;
    rows_[static_cast<std::size_t>(row)] = std::move(entry);
    emit dataChanged(index(row, 0), index(row, columns_ - 1));
  }

  // Removes `count` rows from `first` at once; a range not inside the list does nothing.
  void RemoveRun(int first, int count) {
    if (first < 0 || count <= 0 || first + count > rowCount()) return;
    beginRemoveRows(QModelIndex(), first, first + count - 1);
    rows_.erase(rows_.begin() + first, rows_.begin() + first + count);
    endRemoveRows();
  }

  void Clear() { RemoveRun(0, rowCount()); }

 protected:
  // Exchanges the contents of two rows; the rows themselves, and so a view's selection and current
  // row, stay in place.
  void Swap(int a, int b) {
    std::swap(rows_[static_cast<std::size_t>(a)], rows_[static_cast<std::size_t>(b)]);
    emit dataChanged(index(std::min(a, b), 0), index(std::max(a, b), columns_ - 1));
  }

  // Puts the contents of row order[i] into row i, `order` holding every row once; as Swap, the rows
  // themselves stay in place.
  void Rearrange(const std::vector<int>& order) {
    std::vector<Entry> rearranged;
    rearranged.reserve(rows_.size());
    int first = rowCount();
    int last = -1;
    for (std::size_t row = 0; row < order.size(); ++row) {
      rearranged.push_back(std::move(rows_[static_cast<std::size_t>(order[row])]));
      if (order[row] != static_cast<int>(row)) {
        first = std::min(first, static_cast<int>(row));
        last = static_cast<int>(row);
      }
    }
    rows_ = std::move(rearranged);
    if (last >= 0) emit dataChanged(index(first, 0), index(last, columns_ - 1));
  }

 private:
  const int columns_;
  bool has_columns_ = false;
  std::vector<Entry> rows_;
};

}  // namespace pixtrel::shell
