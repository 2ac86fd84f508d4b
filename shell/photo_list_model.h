#pragma once

#include <vector>

#include "engine/entries.h"
#include "shell/entry_list_model.h"

namespace pixtrel::shell {

class ThumbnailLoader;

// The photo list: a row's name and path in two columns ("Photo", "Path"), then its size in pixels
// and its file's size, its kept sub-folder under kFolderRole of its first cell. With a thumbnail
// loader the first cell shows the photo's thumbnail and the two size columns are filled in as the
// loader reads them; without one they stay empty. Several rows may be selected; the commands that
// act on the selection take the selected rows in ascending order.
class PhotoListModel : public EntryListModel<engine::PhotoEntry> {
 public:
  // A row's sub-folder below the folder it was added from; no value for a row without one.
  static constexpr int kFolderRole = Qt::UserRole + 1;
  // The columns after the two fixed ones.
  static constexpr int kPixelSizeColumn = 2;
  static constexpr int kFileSizeColumn = 3;

  explicit PhotoListModel(QObject* parent = nullptr);

  // Thumbnails and sizes from `loader` (which stays the caller's and must outlive the model's use
  // of it), asked for as the view shows their rows.
  void SetThumbnails(ThumbnailLoader* loader);

  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // Up: every selected row with an unselected row above it changes places with that row, from
  // the top down, so a selected block moves up by one as a whole and a block at the top stays.
  // Returns the rows selected afterwards: the selection moves with the photos.
  std::vector<int> MoveUp(const std::vector<int>& selected);
  // Down: the mirror image of MoveUp, from the bottom up.
  std::vector<int> MoveDown(const std::vector<int>& selected);
  // Dragging: the selected rows, in their order, go before the row that stands at `before` (the end
  // for rowCount() or more); the others keep theirs. Returns the rows selected afterwards.
  std::vector<int> MoveTo(const std::vector<int>& selected, int before);
  // Removes the selected rows, every run of neighbouring rows at once and from the end, so that
  // even a whole list of many rows goes quickly. Returns whether any row was selected.
  bool Remove(const std::vector<int>& selected);

 private:
  // Tells the views the rows of `path` have their facts.
  void FactsReady(const QString& path);

  ThumbnailLoader* thumbnails_ = nullptr;
};

// A file's size for a person: "512 bytes", "1.5 kB", "12.3 MB" (powers of 1000, in the default
// locale's digits).
QString FileSizeText(qint64 bytes);

}  // namespace pixtrel::shell
