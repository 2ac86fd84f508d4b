#pragma once

// What a run reports: the outcome of every photo and entry pair, the photos it skips and a stop.
// The engine says what happened; the window and pixtrel-batch choose the words and colours a
// person sees (engine/activity_log has the log lines both show).

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "imaging/image_error.h"

namespace pixtrel::engine {

// How a pair ended.
enum class PairStatus {
  kWritten,            // the file output_path was written
  kReadFailed,         // the photo could not be loaded; reason says why
  kResizeFailed,       // the canvas could not be made or the photo drawn on it; reason says why
  kSavePathInvalid,    // save_path is empty or could not be made a directory
  kUnsupportedFormat,  // no encoder takes the output extension
  kWriteFailed,        // encoding or writing output_path failed; reason says why
};

// One pair's outcome, with everything a log line about it needs.
struct PairOutcome {
  PairStatus status = PairStatus::kWritten;
  std::size_t photo_index = 0;  // row of the photo list
  std::size_t entry_index = 0;  // row of the resize list
  std::string photo_path;
  // kWritten: the path written (after any "(n)"); kWriteFailed: the name the file was to have.
  std::string output_path;
  // The output extension (".png", lower case), once the photo is resized; "" before that.
  std::string extension;
  std::string save_path;  // kSavePathInvalid: the entry's save path as written
  // Read, resize and write failures, and why a save path is not valid where that is known (the
  // directory that could not be made or entered, or the link not followed): for a person.
  std::string reason;
  // kReadFailed, kResizeFailed, and kWriteFailed where the encoder failed: the kind of fault, for
  // whoever tells faults apart without reading `reason` (running out of memory is kOutOfMemory
  // whatever raised it). Empty for the other statuses, and where the fault has no kind.
  std::optional<imaging::ImageErrorKind> error_kind;
  std::chrono::system_clock::time_point time;  // when the pair was finished
};

// Receives a run's outcomes. Every call comes from the thread that runs RunBatch, in list order.
class RunReport {
 public:
  virtual ~RunReport() = default;
  // Once for every pair of a photo whose file exists.
  virtual void PairFinished(const PairOutcome& outcome) = 0;
  // A photo row whose file is missing (or is not a regular file): its pairs are skipped.
  virtual void PhotoMissing(std::size_t /*photo_index*/, const std::string& /*photo_path*/) {}
  // A stop was asked for and the run ends with `pairs_done` pairs done.
  virtual void RunStopped(std::size_t /*pairs_done*/) {}
};

}  // namespace pixtrel::engine
