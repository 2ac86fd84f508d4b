#include "shell/report_list_view.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace pixtrel::shell {

namespace {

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
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setStretchLastSection(false);
}

void ReportListView::mouseReleaseEvent(QMouseEvent* event) {
  QTableView::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton) emit Click();
}

void ReportListView::mouseDoubleClickEvent(QMouseEvent* event) {
  QTableView::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton) emit DblClick();
}

void ReportListView::dragEnterEvent(QDragEnterEvent* event) {
  if (CarriesFiles(event)) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void ReportListView::dragMoveEvent(QDragMoveEvent* event) {
  if (CarriesFiles(event)) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void ReportListView::dropEvent(QDropEvent* event) {
  if (!CarriesFiles(event)) {
    event->ignore();
    return;
  }
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls()) {
    if (url.isLocalFile()) paths.append(url.toLocalFile());
  }
  event->acceptProposedAction();
  emit FilesDropped(paths);
}

}  // namespace pixtrel::shell
