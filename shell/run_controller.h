#pragma once

// Runs a batch on a thread of its own, so that the window answers during a run, and hands what the
// run reports back to the UI thread, in the order the run reported it.

#include <QObject>
#include <QString>
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/entries.h"
#include "engine/run_report.h"

namespace pixtrel::shell {

// What a run did, counted as it went: the words of its end.
struct RunSummary {
  std::size_t written = 0;   // pairs that wrote a file
  std::size_t problems = 0;  // pairs that ended in a problem (a red log line)
  std::size_t missing = 0;   // photo rows whose file was not there, their pairs skipped
  std::size_t done = 0;      // pairs done, the skipped ones included
  std::size_t total = 0;     // photo rows x resize rows
  // Ended, by Stop or by an error, before every pair was done.
  bool stopped = false;
  // The folder every written file went into (absolute), when they all went into one.
  std::optional<std::string> folder;
};

// The end of a run in words for a person: "32 files written, 2 problems, stopped after 14 of 40
// pairs".
QString SummaryText(const RunSummary& summary);

class RunController : public QObject {
 public:
  // A pair's log line and how the pair ended.
  using Logged = std::function<void(const QString& line, engine::PairStatus status)>;
  // Pairs done of all, and the photo being resized.
  using Progress = std::function<void(std::size_t done, std::size_t total, const QString& photo)>;
  // The run has ended, stopped or not, having done what `summary` counts; `error` is what ended it
  // early, or null.
  using Finished = std::function<void(const RunSummary& summary, std::exception_ptr error)>;

  // The three are called on the thread that owns the controller (the UI thread), `finished` once
  // per run after everything the run logged, with Running() false and the cursor restored.
  RunController(Logged logged, Progress progress, Finished finished, QObject* parent = nullptr);
  // Stops a run that is still going and waits for the pair in progress.
  ~RunController() override;
  RunController(const RunController&) = delete;
  RunController& operator=(const RunController&) = delete;

  // Starts a run of every photo with every entry, showing the busy cursor until it ends. Throws
  // std::logic_error during a run, and what starting a thread throws (nothing started then).
  // With a `journal`, the run is recorded there (engine::RunJournaled), or with `resume` goes on
  // with the run recorded there; a journal that cannot be made or resumed ends the run at once
  // with its error.
  void Start(std::vector<engine::PhotoEntry> photos, std::vector<engine::ResizeEntry> entries,
             std::string journal = {}, bool resume = false);
  // Asks the run to stop after the pair in progress; Finished follows.
  void Stop() { stop_.store(true); }
  bool Running() const { return running_; }

 private:
  void Work(const std::vector<engine::PhotoEntry>& photos,
            const std::vector<engine::ResizeEntry>& entries, RunSummary summary);
  void Finish(const RunSummary& summary, std::exception_ptr error);

  const Logged logged_;
  const Progress progress_;
  const Finished finished_;
  bool running_ = false;  // UI thread only
  std::atomic<bool> stop_{false};
  std::string journal_;  // of the run going, set before its thread starts
  bool resume_ = false;
  std::thread worker_;
};

}  // namespace pixtrel::shell
