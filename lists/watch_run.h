#pragma once

// A watched folder run: every photo that lands in the folder is resized by every entry, once, as
// it is complete. The journal records each photo taken in and each of its pairs, so that a watch
// started again with the same journal skips what was done and takes in what arrived meanwhile.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/entries.h"
#include "engine/run_batch.h"
#include "engine/run_report.h"
#include "lists/watch_folder.h"

namespace pixtrel::lists {

struct WatchRun {
  std::string folder;
  bool recursive = false;  // sub-folders too, those made later as they appear
  bool keep_tree = false;  // with recursive: each photo's sub-folder mirrored below a save path
  std::vector<engine::ResizeEntry> entries;
  // The watch's journal: made when it is not there, else gone on with (it must be this watch's).
  std::string journal;
  // jobs and memory_budget as for a run; `stop` (set from a signal handler, say) ends the watch
  // after the pair in progress. dry_run, skip and adopt are not taken.
  engine::RunOptions options;
  std::chrono::milliseconds settle{300};  // see WatchOptions::settle
  std::function<void(const WatchProblem& problem)> on_problem;
};

struct WatchResult {
  std::size_t photos = 0;  // taken in by this watch
  std::size_t files_written = 0;
  std::size_t pairs_failed = 0;
  std::size_t photos_missing = 0;  // gone before their turn
};

// Watches run.folder until run.options.stop is set, running each batch of photos complete in it
// with run.entries and reporting each outcome to `report` (photo_index is the photo's row in the
// journal, counted over every start of the watch; the stop, which ends the watch, is not reported).
// A photo is never taken twice with one stamp, and a file the watch wrote (now or in an earlier
// start) is never taken. A photo whose pairs a killed watch left undone is taken again under its
// row, and only those pairs are done (see engine::ResumePlan). Throws engine::JournalError when the
// journal cannot be made, read or is another watch's, WatchError when the folder cannot be watched
// or went away, and what engine::RunBatch throws.
WatchResult RunWatch(const WatchRun& run, engine::RunReport& report);

// The journal a watch of `folder` with these settings uses when none is given:
// "<state>/watches/<fingerprint>.journal" below StateDirectory() (lists/run_journals.h); "" when
// there is none.
std::string DefaultWatchJournal(const std::string& folder, bool recursive, bool keep_tree,
                                const std::vector<engine::ResizeEntry>& entries);

}  // namespace pixtrel::lists
