#pragma once

#include <QStringList>
#include <QTableView>

namespace pixtrel::shell {

// A read-only list in report style: whole-row selection, grid lines, a header of column captions.
// It reports clicks and double-clicks anywhere in it (on a row or on empty space) and the local
// files dropped on it.
class ReportListView : public QTableView {
  Q_OBJECT

 public:
  explicit ReportListView(QWidget* parent = nullptr);

 signals:
  void Click();
  void DblClick();
  // The dropped files' paths in the order the drop carries them.
  void FilesDropped(const QStringList& paths);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
};

}  // namespace pixtrel::shell
