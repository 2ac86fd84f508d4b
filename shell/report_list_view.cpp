/*
 * Turns mouse and drag events on a table into signals and leaves changing the model to their
 * receivers. A drag of the list's own rows carries an identification that DraggedRows checks on
 * enter, move and drop, so the rows are taken back by the view they came from; other drags are
 * looked at for files. The drag handlers keep the insertion place in drop_row_ through
 * ShowDropRow, and paintEvent draws it over the table's own painting.
 */
#include "shell/report_list_view.h"

#include <QApplication>
#include <QDataStream>
#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <algorithm>

namespace pixtrel::shell {

namespace {

// The rows of a drag within one list: the list's address (so that no other list, nor another
// program, takes them) and the rows.
constexpr const char* kRowsMimeType = "application/x-pixtrel-list-rows";

bool CarriesFiles(const QDropEvent* event) {
  const QMimeData* data = event->mimeData();
  return data != nullptr && data->hasUrls();
}

}  // namespace

ReportListView::ReportListView(QWidget* parent) : QTableView(parent) {
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setShowGrid(true);
  setWordWrap(false);
  setTabKeyNavigation(false);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DropOnly);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Rows follow the font in use: a font 16 pixels high gives rows of 20.
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setStretchLastSection(false);
}

void ReportListView::SetEmptyHint(const QString& hint) {
  empty_hint_ = hint;
  viewport()->update();
}

void ReportListView::SetRowsDraggable(bool draggable) {
  rows_draggable_ = draggable;
  setDragEnabled(draggable);
  setDragDropMode(draggable ? QAbstractItemView::DragDrop : QAbstractItemView::DropOnly);
  setDefaultDropAction(Qt::MoveAction);
}

QMimeData* ReportListView::RowsMimeData(const std::vector<int>& rows) const {
  QByteArray bytes;
  QDataStream stream(&bytes, QIODevice::WriteOnly);
  // DraggedRows reads these fields back in the same order and widths, so both have to change
  // together. Rows 2 and 5 are written as process id, address, 2, 2, 5.
  stream << QApplication::applicationPid() << reinterpret_cast<quintptr>(this)
         << static_cast<qint32>(rows.size());
  for (const int row : rows) stream << static_cast<qint32>(row);
  auto* data = new QMimeData;
  data->setData(kRowsMimeType, bytes);
  return data;
}

bool ReportListView::DraggedRows(const QMimeData* data, std::vector<int>* rows) const {
  if (!rows_draggable_ || data == nullptr || !data->hasFormat(kRowsMimeType)) return false;
  QDataStream stream(data->data(kRowsMimeType));
  qint64 pid = 0;
  quintptr view = 0;
  qint32 count = 0;
  stream >> pid >> view >> count;
  // The address alone would not do, since a view in another process may have the same one. The
  // count is checked before the loop relies on it.
  if (stream.status() != QDataStream::Ok || pid != QApplication::applicationPid() ||
      view != reinterpret_cast<quintptr>(this) || count < 0 || count > model()->rowCount()) {
    return false;
  }
  rows->clear();
  for (qint32 i = 0; i < count; ++i) {
    qint32 row = -1;
    stream >> row;
    // On this return `rows` may be partly filled, so callers use it after a true result only.
    if (stream.status() != QDataStream::Ok || row < 0 || row >= model()->rowCount()) return false;
    rows->push_back(row);
  }
  return true;
}

int ReportListView::DropRow(const QPoint& at) const {
  const int row = rowAt(at.y());
  if (row < 0) return model()->rowCount();
  // For a row starting at y 60 with a height of 20, y 70 still gives that row and y 71 the one
  // after it.
  return at.y() > rowViewportPosition(row) + rowHeight(row) / 2 ? row + 1 : row;
}

void ReportListView::ShowDropRow(int row) {
  // Move events come in quick succession; the list is repainted only when the place changes.
  if (drop_row_ == row) return;
  drop_row_ = row;
  viewport()->update();
}

void ReportListView::mouseReleaseEvent(QMouseEvent* event) {
  QTableView::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton) emit Click();
}

void ReportListView::mouseDoubleClickEvent(QMouseEvent* event) {
  QTableView::mouseDoubleClickEvent(event);
  // Qt delivers a double-click as press, release, double-click, release, so Click comes before
  // DblClick and may follow it once more.
  if (event->button() == Qt::LeftButton) emit DblClick();
}

void ReportListView::startDrag(Qt::DropActions) {
  std::vector<int> rows;
  for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(index.row());
  if (rows.empty()) return;
  // The selection model promises no order, while the rows are to keep their order in the list when
  // dropped.
  std::sort(rows.begin(), rows.end());
  auto* drag = new QDrag(this);
  drag->setMimeData(RowsMimeData(rows));
  // Blocks until the drag is over. Its result is not used: unlike the base class's startDrag, this
  // one removes no rows after a move, as the receiver of RowsDropped rearranges them. The line is
  // cleared afterwards for drags that ended without a drop here.
  drag->exec(Qt::MoveAction);
  ShowDropRow(-1);
}

void ReportListView::dragEnterEvent(QDragEnterEvent* event) { AnswerDrag(event); }

void ReportListView::dragMoveEvent(QDragMoveEvent* event) { AnswerDrag(event); }

// An enter and a move are answered alike: rows of this list move, files are taken, the rest not.
void ReportListView::AnswerDrag(QDragMoveEvent* event) {
  std::vector<int> rows;
  // The base class is not called, so what is accepted does not depend on the model's own mime
  // types.
  if (DraggedRows(event->mimeData(), &rows)) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
    ShowDropRow(DropRow(event->position().toPoint()));
  } else if (CarriesFiles(event)) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void ReportListView::dragLeaveEvent(QDragLeaveEvent* event) {
  ShowDropRow(-1);
  QTableView::dragLeaveEvent(event);
}

void ReportListView::dropEvent(QDropEvent* event) {
  // Cleared before the signals, whose receivers may change the rows the line was placed by.
  ShowDropRow(-1);
  std::vector<int> rows;
  if (DraggedRows(event->mimeData(), &rows)) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
    emit RowsDropped(rows, DropRow(event->position().toPoint()));
    return;
  }
  if (!CarriesFiles(event)) {
    event->ignore();
    return;
  }
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls()) {
    // URLs that are not local files are left out, so receivers have to expect a list without
    // paths.
    if (url.isLocalFile()) paths.append(url.toLocalFile());
  }
  event->acceptProposedAction();
  emit FilesDropped(paths);
}

void ReportListView::paintEvent(QPaintEvent* event) {
  QTableView::paintEvent(event);
  const bool empty = model() == nullptr || model()->rowCount() == 0;
  if (!(empty && !empty_hint_.isEmpty()) && drop_row_ < 0) return;
  QPainter painter(viewport());
  if (empty && !empty_hint_.isEmpty()) {
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(viewport()->rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
                     empty_hint_);
  }
  if (drop_row_ >= 0) {
    const int rows = model()->rowCount();
    // The line lies on the upper edge of the row, or on the lower edge of the last one for a drop
    // at the end: with five rows of 20 pixels, unscrolled, place 2 is at y 40 and place 5 at y
    // 100.
    const int y = drop_row_ < rows
                      ? rowViewportPosition(drop_row_)
                      : (rows > 0 ? rowViewportPosition(rows - 1) + rowHeight(rows - 1) : 0);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.drawLine(0, y, viewport()->width(), y);
  }
}

}  // namespace pixtrel::shell
