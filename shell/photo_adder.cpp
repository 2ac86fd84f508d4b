/*
 * Carries photos from a worker thread to the UI thread. Start launches the thread, which fills the
 * mutex-guarded Shared; a timer on the UI thread runs Pump, which moves what has come into a
 * private backlog and appends rows from there in short slices. Cancelling raises one flag for the
 * worker and another for the pump, yet the run still ends through Pump, once the worker has
 * reported its end and the backlog is empty. Finish then joins the thread and emits Finished.
 */
#include "shell/photo_adder.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLocale>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "engine/paths.h"
#include "lists/folder_scan.h"

namespace pixtrel::shell {

namespace {

// Rows are appended for this long per turn of the event loop; the window answers in between.
constexpr int kAppendBudgetMs = 12;
// While the UI waits for the worker it looks again this often.
constexpr int kIdlePollMs = 15;
// A scan shorter than this shows no progress dialog at all.
constexpr int kProgressDelayMs = 400;
// The progress text changes at most this often.
constexpr int kLabelIntervalMs = 100;
// A message box lists at most this many of the things not added.
constexpr int kLeftOutShown = 20;

}  // namespace

QString NotAddedMessage(const QStringList& left_out) {
  QString text = PhotoAdder::tr("Not added to the photo list:") + "\n" +
                 left_out.mid(0, kLeftOutShown).join('\n');
  // Of 23 lines, 20 are listed and the last line counts the other 3.
  if (left_out.size() > kLeftOutShown) {
    text += "\n" + PhotoAdder::tr("... and %1 more").arg(left_out.size() - kLeftOutShown);
  }
  return text;
}

// What the worker hands over; taken by the UI thread under the mutex.
struct PhotoAdder::Shared {
  std::mutex mutex;
  std::vector<std::vector<engine::PhotoEntry>> batches;
  QStringList problems;
  std::size_t folders = 0;
  std::size_t photos = 0;
  std::string folder;
  bool finished = false;
};

PhotoAdder::PhotoAdder(QWidget* window, std::function<void(const engine::PhotoEntry&)> append_row)
    : QObject(window),
      window_(window),
      append_row_(std::move(append_row)),
      pump_(new QTimer(this)),
      since_label_(std::make_unique<QElapsedTimer>()) {
  // Pump starts the timer again as its last step, so one turn is not entered from within another,
  // even if appending a row runs an event loop.
  pump_->setSingleShot(true);
  connect(pump_, &QTimer::timeout, this, &PhotoAdder::Pump);
}

PhotoAdder::~PhotoAdder() {
  // The worker reads stop_ and other members of this object, so it has to end before they are
  // destroyed. Finished is not emitted on this path.
  stop_.store(true);
  if (worker_.joinable()) worker_.join();
}

void PhotoAdder::Start(std::vector<Source> sources, bool keep_tree, QStringList left_out) {
  if (busy_) throw std::logic_error("photos are being added already");
  if (worker_.joinable()) worker_.join();
  busy_ = true;
  cancelled_ = false;
  // Lowered before the thread exists; still raised from an earlier Cancel, it would make the
  // worker quit at its first source.
  stop_.store(false);
  left_out_ = std::move(left_out);
  backlog_.clear();
  backlog_front_ = 0;
  next_row_ = 0;
  shared_ = std::make_shared<Shared>();

  progress_ = new QProgressDialog(window_);
  progress_->setObjectName("AddProgress");
  progress_->setWindowModality(Qt::NonModal);
  progress_->setAutoReset(false);
  progress_->setAutoClose(false);
  progress_->setRange(0, 0);
  progress_->setLabelText(tr("Adding photos…"));
  progress_->setMinimumWidth(420);
  // The dialog is the timer's context: if Finish deletes it first, the callback is dropped and
  // cannot show a later run's dialog early.
  QTimer::singleShot(kProgressDelayMs, progress_, [this] {
    if (busy_ && !cancelled_) progress_->show();
  });
  since_label_->start();

  try {
    worker_ = std::thread([this, sources = std::move(sources), keep_tree]() mutable {
      Work(std::move(sources), keep_tree);
    });
  } catch (...) {
    busy_ = false;
    delete progress_;
    progress_ = nullptr;
    throw;
  }
  pump_->start(0);
}

void PhotoAdder::Cancel() {
  if (!busy_ || cancelled_) return;
  cancelled_ = true;
  stop_.store(true);
  if (progress_ != nullptr) progress_->hide();
}

// On the worker thread. Consecutive files travel as one batch, each folder's photos as another.
void PhotoAdder::Work(std::vector<Source> sources, bool keep_tree) {
  const std::shared_ptr<Shared> shared = shared_;
  const auto hand_over = [&](std::vector<engine::PhotoEntry>&& rows) {
    std::lock_guard lock(shared->mutex);
    shared->photos += rows.size();
    shared->batches.push_back(std::move(rows));
  };
  std::vector<engine::PhotoEntry> files;
  for (Source& source : sources) {
    if (stop_.load()) break;
    if (!source.folder) {
      files.emplace_back(engine::ExtractFileName(source.path), source.path);
      continue;
    }
    // Files gathered so far go out before the folder is scanned, which keeps the order of the
    // sources: a.jpg, b.jpg, a folder, c.jpg travel as {a, b}, the folder's batches, {c}. An empty
    // batch must not go out, because Pump reads a batch's first row without asking its size.
    if (!files.empty()) hand_over(std::exchange(files, {}));
    lists::ScanOptions options;
    options.keep_tree = keep_tree;
    options.stop = &stop_;
    options.on_photos = hand_over;
    options.on_problem = [&](const lists::ScanProblem& problem) {
      const QString line = QString::fromStdString(problem.path) + ": " +
                           QString::fromLocal8Bit(problem.reason.c_str());
      std::lock_guard lock(shared->mutex);
      shared->problems.append(line);
    };
    // After earlier sources with 7 folders, a report of 2 from this scan makes 9.
    const std::size_t folders_before = shared->folders;
    options.on_progress = [&](const lists::ScanProgress& progress) {
      std::lock_guard lock(shared->mutex);
      shared->folders = folders_before + progress.folders;
      shared->folder = progress.folder;
    };
    lists::ScanFolder(source.path, options);
  }
  if (!files.empty() && !stop_.load()) hand_over(std::move(files));
  std::lock_guard lock(shared->mutex);
  // Set after the last batch, and also after a stop, since Pump waits for it to end the run.
  shared->finished = true;
}

void PhotoAdder::Pump() {
  bool finished;
  std::size_t folders;
  std::size_t photos;
  std::string folder;
  {
    // Batches and `finished` are read under one lock, so when `finished` is true no batch is still
    // to come.
    std::lock_guard lock(shared_->mutex);
    for (auto& batch : shared_->batches) backlog_.push_back(std::move(batch));
    shared_->batches.clear();
    left_out_.append(shared_->problems);
    shared_->problems.clear();
    finished = shared_->finished;
    folders = shared_->folders;
    photos = shared_->photos;
    folder = shared_->folder;
  }
  QElapsedTimer budget;
  budget.start();
  std::size_t appended = 0;
  // Whatever a row's appending sets off may cancel, so that is looked at after each row.
  while (!cancelled_ && backlog_front_ < backlog_.size()) {
    const std::vector<engine::PhotoEntry>& batch = backlog_[backlog_front_];
    const std::size_t size = batch.size();
    append_row_(batch[next_row_]);
    if (++next_row_ == size) {
      ++backlog_front_;
      next_row_ = 0;
    }
    // The clock is read after 32, 64, 96 rows and so on, not after each, so a turn can overrun its
    // budget by part of such a group.
    if (++appended % 32 == 0 && budget.elapsed() >= kAppendBudgetMs) break;
  }
  // Appended batches stay in place until all are through, which saves shifting the rest forward. A
  // cancel drops what is left, so that the run can end below.
  if (cancelled_ || backlog_front_ == backlog_.size()) {
    backlog_.clear();
    backlog_front_ = 0;
  }

  if (finished && backlog_.empty()) {
    Finish();
    return;
  }
  if (progress_ != nullptr && since_label_->elapsed() >= kLabelIntervalMs) {
    since_label_->restart();
    const QLocale locale;
    const QString where = QFontMetrics(progress_->font())
                              .elidedText(QString::fromStdString(folder), Qt::ElideMiddle, 400);
    progress_->setLabelText(tr("Adding photos…\n%1 found in %2 folders\n%3")
                                .arg(locale.toString(static_cast<qulonglong>(photos)),
                                     locale.toString(static_cast<qulonglong>(folders)), where));
  }
  pump_->start(backlog_.empty() ? kIdlePollMs : 0);
}

void PhotoAdder::Finish() {
  if (worker_.joinable()) worker_.join();
  delete progress_;
  progress_ = nullptr;
  // The busy state is cleared before the signal, so a slot called by Finished can already call
  // Start again.
  busy_ = false;
  shared_.reset();
  emit Finished(cancelled_, std::exchange(left_out_, {}));
}

}  // namespace pixtrel::shell
