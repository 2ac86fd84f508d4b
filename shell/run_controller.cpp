#include "shell/run_controller.h"

#include <QApplication>
#include <QFileInfo>
#include <algorithm>
#include <stdexcept>
#include <utility>

#include "engine/activity_log.h"
#include "engine/journal.h"
#include "engine/run_batch.h"

namespace pixtrel::shell {

namespace {

// Sends every pair outcome of a run to a function and counts what the run did, on the run's
// thread.
class ForwardingReport : public engine::RunReport {
 public:
  ForwardingReport(RunSummary& summary, std::function<void(const engine::PairOutcome&)> sink)
      : summary_(summary), sink_(std::move(sink)) {}

  void PairFinished(const engine::PairOutcome& outcome) override {
    if (outcome.status == engine::PairStatus::kWritten) {
      ++summary_.written;
      CountFolder(outcome.output_path);
    } else {
      ++summary_.problems;
    }
    sink_(outcome);
  }
  void PhotoMissing(std::size_t, const std::string&) override { ++summary_.missing; }

 private:
  void CountFolder(const std::string& path) {
    // Absolute while the run's working folder is the one it wrote relative paths in.
    const std::string folder = QFileInfo(QString::fromStdString(path)).absolutePath().toStdString();
    if (summary_.written == 1) {
      summary_.folder = folder;
    } else if (summary_.folder && *summary_.folder != folder) {
      summary_.folder.reset();
    }
  }

  RunSummary& summary_;
  std::function<void(const engine::PairOutcome&)> sink_;
};

// A text with a count is looked up among the plural forms, one without (n = -1) among the others.
QString Tr(const char* text, int n = -1) {
  return QCoreApplication::translate("pixtrel::shell::RunController", text, nullptr, n);
}

// The English text for one is its own sentence, as "%n" would say "1 files"; the plural forms
// of "%n" are each language's.
QString Count(std::size_t count, const char* one, const char* many) {
  return count == 1 ? Tr(one) : Tr(many, static_cast<int>(count));
}

}  // namespace

QString SummaryText(const RunSummary& summary) {
  if (summary.total == 0) {
    return Tr(QT_TRANSLATE_NOOP("pixtrel::shell::RunController",
                                "Nothing to resize: the photo list or the resize list is empty"));
  }
  QStringList parts{
      Count(summary.written, QT_TRANSLATE_NOOP("pixtrel::shell::RunController", "1 file written"),
            QT_TRANSLATE_N_NOOP("pixtrel::shell::RunController", "%n files written")),
      summary.problems == 0
          ? Tr(QT_TRANSLATE_NOOP("pixtrel::shell::RunController", "no problems"))
          : Count(summary.problems, QT_TRANSLATE_NOOP("pixtrel::shell::RunController", "1 problem"),
                  QT_TRANSLATE_N_NOOP("pixtrel::shell::RunController", "%n problems"))};
  if (summary.missing > 0) {
    parts.append(Count(
        summary.missing, QT_TRANSLATE_NOOP("pixtrel::shell::RunController", "1 photo not found"),
        QT_TRANSLATE_N_NOOP("pixtrel::shell::RunController", "%n photos not found")));
  }
  if (summary.stopped) {
    parts.append(
        Tr(QT_TRANSLATE_NOOP("pixtrel::shell::RunController", "stopped after %1 of %2 pairs"))
            .arg(summary.done)
            .arg(summary.total));
  }
  return parts.join(Tr(QT_TRANSLATE_NOOP("pixtrel::shell::RunController", ", ")));
}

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
                          std::vector<engine::ResizeEntry> entries, std::string journal,
                          bool resume) {
  if (running_) throw std::logic_error("a run is going already");
  journal_ = std::move(journal);
  resume_ = resume;
  QApplication::setOverrideCursor(Qt::BusyCursor);
  stop_.store(false);
  running_ = true;
  RunSummary summary;
  summary.total = photos.size() * entries.size();
  try {
    worker_ = std::thread([this, photos = std::move(photos), entries = std::move(entries),
                           summary]() mutable { Work(photos, entries, std::move(summary)); });
  } catch (...) {
    running_ = false;
    QApplication::restoreOverrideCursor();
    throw;
  }
}

void RunController::Work(const std::vector<engine::PhotoEntry>& photos,
                         const std::vector<engine::ResizeEntry>& entries, RunSummary summary) {
  // Everything goes back as queued calls, which arrive in the order they were made. The lines are
  // made here, off the UI thread.
  ForwardingReport report(summary, [this](const engine::PairOutcome& outcome) {
    QMetaObject::invokeMethod(
        this,
        [this, line = QString::fromStdString(engine::LogLine(outcome)), status = outcome.status] {
          logged_(line, status);
        },
        Qt::QueuedConnection);
  });
  engine::RunOptions options;
  options.stop = &stop_;
  options.on_progress = [this, &summary](const engine::RunProgress& progress) {
    summary.done = progress.done;
    QMetaObject::invokeMethod(
        this,
        [this, done = progress.done, total = progress.total,
         photo = QString::fromStdString(progress.photo_path)] { progress_(done, total, photo); },
        Qt::QueuedConnection);
  };
  std::exception_ptr error;
  try {
    const engine::RunResult result =
        journal_.empty()
            ? engine::RunBatch(photos, entries, report, options)
            : engine::RunJournaled(journal_, resume_, photos, entries, report, options);
    // The pairs a resumed run leaves out as done before count as done.
    summary.done = std::max(summary.done, result.pairs_done);
  } catch (...) {
    error = std::current_exception();
  }
  // A stop asked for after the last pair stopped nothing.
  summary.stopped = summary.done < summary.total;
  QMetaObject::invokeMethod(
      this, [this, summary = std::move(summary), error] { Finish(summary, error); },
      Qt::QueuedConnection);
}

void RunController::Finish(const RunSummary& summary, std::exception_ptr error) {
  if (worker_.joinable()) worker_.join();
  running_ = false;
  QApplication::restoreOverrideCursor();
  finished_(summary, error);
}

}  // namespace pixtrel::shell
