#include "shell/run_controller.h"

#include <QApplication>
#include <stdexcept>
#include <utility>

#include "engine/activity_log.h"
#include "engine/run_batch.h"

namespace pixtrel::shell {

namespace {

// Sends every pair outcome of a run to a function, on the run's thread.
class ForwardingReport : public engine::RunReport {
 public:
  explicit ForwardingReport(std::function<void(const engine::PairOutcome&)> sink)
      : sink_(std::move(sink)) {}
  void PairFinished(const engine::PairOutcome& outcome) override { sink_(outcome); }

 private:
  std::function<void(const engine::PairOutcome&)> sink_;
};

}  // namespace

RunController::RunController(Logged logged, Progress progress, Finished finished, QObject* parent)
    : QObject(parent),
      logged_(std::move(logged)),
      progress_(std::move(progress)),
      finished_(std::move(finished)) {}

RunController::~RunController() {
  if (worker_.joinable()) {
    stop_.store(true);
    worker_.join();
    QApplication::restoreOverrideCursor();
  }
}

void RunController::Start(std::vector<engine::PhotoEntry> photos,
                          std::vector<engine::ResizeEntry> entries) {
  if (running_) throw std::logic_error("a run is going already");
  QApplication::setOverrideCursor(Qt::BusyCursor);
  stop_.store(false);
  running_ = true;
  try {
    worker_ = std::thread([this, photos = std::move(photos), entries = std::move(entries)] {
      Work(photos, entries);
    });
  } catch (...) {
    running_ = false;
    QApplication::restoreOverrideCursor();
    throw;
  }
}

void RunController::Work(const std::vector<engine::PhotoEntry>& photos,
                         const std::vector<engine::ResizeEntry>& entries) {
  // Everything goes back as queued calls, which arrive in the order they were made. The lines are
  // made here, off the UI thread.
  ForwardingReport report([this](const engine::PairOutcome& outcome) {
    QMetaObject::invokeMethod(
        this,
        [this, line = QString::fromStdString(engine::LogLine(outcome)), status = outcome.status] {
          logged_(line, status);
        },
        Qt::QueuedConnection);
  });
  engine::RunOptions options;
  options.stop = &stop_;
  options.on_progress = [this](const engine::RunProgress& progress) {
    QMetaObject::invokeMethod(
        this,
        [this, done = progress.done, total = progress.total,
         photo = QString::fromStdString(progress.photo_path)] { progress_(done, total, photo); },
        Qt::QueuedConnection);
  };
  std::exception_ptr error;
  try {
    engine::RunBatch(photos, entries, report, options);
  } catch (...) {
    error = std::current_exception();
  }
  QMetaObject::invokeMethod(
      this, [this, error] { Finish(error); }, Qt::QueuedConnection);
}

void RunController::Finish(std::exception_ptr error) {
  if (worker_.joinable()) worker_.join();
  running_ = false;
  QApplication::restoreOverrideCursor();
  finished_(error);
}

}  // namespace pixtrel::shell
