#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "engine/entries.h"

class QElapsedTimer;
class QProgressDialog;
class QTimer;
class QWidget;

namespace pixtrel::shell {

// Adds photos from files and folders to the photo list without holding up the window. Folders are
// scanned on a worker thread (lists::ScanFolder); the rows found come back to the UI thread, where
// they are handed to the window a few milliseconds' worth per turn of the event loop, so that the
// window answers and repaints between them however many photos there are. A progress dialog with
// Cancel shows after a moment. UI thread only.
class PhotoAdder : public QObject {
  Q_OBJECT

 public:
  // One thing to add: a file becomes one row as it is, a folder is scanned.
  struct Source {
    std::string path;
    bool folder = false;
  };

  // `append_row` puts one row at the end of the photo list.
  PhotoAdder(QWidget* window, std::function<void(const engine::PhotoEntry&)> append_row);
  // Stops a scan still going and waits for it.
  ~PhotoAdder() override;

  // Adds the sources' photos in order; with `keep_tree` the photos of a folder keep their
  // sub-folder below it. `left_out` (what the caller already refused, one line each) opens the
  // list of what was not added. Throws std::logic_error while busy.
  void Start(std::vector<Source> sources, bool keep_tree, QStringList left_out);
  // Stops adding: no more rows are appended; Finished follows once the worker has stopped.
  void Cancel();
  bool Busy() const { return busy_; }
  // The progress dialog while busy, shown or about to be; null otherwise.
  QProgressDialog* Progress() const { return progress_; }

 signals:
  // Every row has been appended, or Cancel came first (the rows appended before it are the
  // caller's to remove). `left_out` holds one line per thing not added: "<path>: <reason>".
  void Finished(bool cancelled, const QStringList& left_out);

 private:
  struct Shared;

  void Work(std::vector<Source> sources, bool keep_tree);
  void Pump();
  void Finish();

  QWidget* window_;
  std::function<void(const engine::PhotoEntry&)> append_row_;
  std::shared_ptr<Shared> shared_;
  std::atomic<bool> stop_{false};
  std::thread worker_;
  QTimer* pump_;
  QProgressDialog* progress_ = nullptr;
  std::unique_ptr<QElapsedTimer> since_label_;
  bool busy_ = false;
  bool cancelled_ = false;
  QStringList left_out_;
  // Rows taken from the worker and not yet appended: whole folders, the first partly done.
  std::vector<std::vector<engine::PhotoEntry>> backlog_;
  std::size_t backlog_front_ = 0;  // index of the first batch not yet appended
  std::size_t next_row_ = 0;       // in backlog_[backlog_front_]
};

// The message naming what was not added: a heading and one line each, the first few of them when
// there are many.
QString NotAddedMessage(const QStringList& left_out);

}  // namespace pixtrel::shell
