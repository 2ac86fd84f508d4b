#pragma once

#include <vector>

#include "engine/entries.h"
#include "shell/entry_list_model.h"

namespace pixtrel::shell {

// The photo list: a row's name and path in two columns ("Photo", "Path"), its kept sub-folder under
// kFolderRole of its first cell. Several rows may be selected; the commands that act on the
// selection take the selected rows in ascending order.
class PhotoListModel : public EntryListModel<engine::PhotoEntry> {
 public:
  // A row's sub-folder below the folder it was added from; no value for a row without one.
  static constexpr int kFolderRole = Qt::UserRole + 1;

  explicit PhotoListModel(QObject* parent = nullptr);

  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

  // Up: every selected row with an unselected row above it changes places with that row, from
  // the top down, so a selected block moves up by one as a whole and a block at the top stays.
  // Returns the rows selected afterwards: the selection moves with the photos.
  std::vector<int> MoveUp(const std::vector<int>& selected);
  // Down: the mirror image of MoveUp, from the bottom up.
  std::vector<int> MoveDown(const std::vector<int>& selected);
  // Removes the selected rows, every run of neighbouring rows at once and from the end, so that
  // even a whole list of many rows goes quickly. Returns whether any row was selected.
  bool Remove(const std::vector<int>& selected);
};

}  // namespace pixtrel::shell
