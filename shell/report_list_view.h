#pragma once

#include <QStringList>
#include <QTableView>
#include <vector>

class QMimeData;

namespace pixtrel::shell {

// A read-only list in report style: whole-row selection, grid lines, a header of column captions.
// It reports clicks and double-clicks anywhere in it (on a row or on empty space) and the local
// files dropped on it. Without rows it shows a hint in its empty area. Where rows may be dragged,
// dragging the selected rows within the list reports where they were dropped.
class ReportListView : public QTableView {
  Q_OBJECT

 public:
  explicit ReportListView(QWidget* parent = nullptr);

  // The text drawn in the middle of the list while it has no rows; none when empty.
  void SetEmptyHint(const QString& hint);
  const QString& EmptyHint() const { return empty_hint_; }

  // Lets the selected rows be dragged to another place in the list.
  void SetRowsDraggable(bool draggable);
  // What a drag of `rows` out of this list carries; only this list takes it.
  QMimeData* RowsMimeData(const std::vector<int>& rows) const;
  // The row a drop at `at` (viewport coordinates) puts rows before: the row under it, or the one
  // after when it is in the lower half of its row; rowCount() below the last.
  int DropRow(const QPoint& at) const;

 signals:
  void Click();
  void DblClick();
  // The dropped files' paths in the order the drop carries them.
  void FilesDropped(const QStringList& paths);
  // Rows of this list dragged and dropped before row `before` (rowCount() for the end).
  void RowsDropped(const std::vector<int>& rows, int before);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void startDrag(Qt::DropActions supported) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // The rows a drag of this list carries; false for anything else.
  bool DraggedRows(const QMimeData* data, std::vector<int>* rows) const;
  void AnswerDrag(QDragMoveEvent* event);
  void ShowDropRow(int row);

  QString empty_hint_;
  bool rows_draggable_ = false;
  int drop_row_ = -1;  // where the drop line is drawn during a drag of rows; -1 for none
};

}  // namespace pixtrel::shell
