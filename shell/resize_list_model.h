#pragma once

#include <optional>

#include "engine/entries.h"
#include "shell/entry_list_model.h"

namespace pixtrel::shell {

// The resize list: the eight fixed fields of a row in their columns (engine::kFixedFields), then
// one column per option of engine::OptionKeys(), each showing the text a list file stores. One row
// at most is selected; the commands take it (-1 for none) and return the row to select after
// them, or no value when they did nothing.
class ResizeListModel : public EntryListModel<engine::ResizeEntry> {
 public:
  // The columns of the fixed fields come first.
  static constexpr int kFixedColumns = static_cast<int>(engine::kFixedFields.size());

  explicit ResizeListModel(QObject* parent = nullptr);

  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

  // Up: the row changes places with the one above; the first row stays.
  std::optional<int> MoveUp(int row);
  // Down: the row changes places with the one below; the last row stays.
  std::optional<int> MoveDown(int row);
  // Delete: the row goes and the one above it is to be selected (-1, none, after the first).
  std::optional<int> Remove(int row);
};

}  // namespace pixtrel::shell
