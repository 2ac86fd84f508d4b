#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/entries.h"
#include "engine/run_report.h"

namespace pixtrel::engine {

struct RunProgress {
  std::size_t done = 0;    // pairs finished (a skipped photo counts all its pairs)
  std::size_t total = 0;   // photo rows x resize rows
  std::string photo_path;  // the photo being worked on, or the last one at the end
};

struct RunOptions {
  // Called before the first pair of each photo and after every pair, on the run's thread.
  std::function<void(const RunProgress&)> on_progress;
  // When it becomes true the run stops after the pair in progress.
  const std::atomic<bool>* stop = nullptr;
  // Threads preparing pairs; 0 means one per CPU the process may use (imaging::UsableCpus), 1 runs
  // everything on the calling thread.
  unsigned jobs = 0;
  // Reports every outcome the run would report, and writes nothing: no file, no directory. Each
  // photo is still read (one that cannot be is a problem the run would meet), but nothing is drawn
  // or encoded. A pair "written" names the file the run would write, "(2)" and all, counting the
  // files and directories it would have made before; a save path or a directory that could not be
  // made or written in fails as it would. Only failures that drawing or encoding would meet (out
  // of memory) and changes to the disk made by others meanwhile are beyond it.
  bool dry_run = false;
  // Bytes the workers may hold at once: photos and canvases, the files being read and written and
  // the codecs' working memory (engine/pair_memory.h); 0 means half of the memory available when
  // the run starts. A worker waits rather than go beyond it, except for the next pair to commit
  // (and its photo), which always proceeds, while nothing behind it that does not fit does: a
  // pair larger than the budget runs alone. One job holds one pair at a time anyway.
  std::uint64_t memory_budget = 0;
  // Resuming a run (engine/journal.h): when skip(photo index, entry index) is true the pair is
  // left out as done before, neither prepared nor reported, and counted in pairs_done and
  // pairs_skipped; a photo all of whose pairs are left out is not looked at. Called before the
  // run starts, once for each pair.
  std::function<bool(std::size_t photo, std::size_t entry)> skip;
  // Resuming a run killed after a file was written but before it was recorded: see
  // SaveMemory::adopt. Called on the run's thread.
  std::function<bool(const std::string& name, const std::vector<std::uint8_t>& bytes)> adopt;
};

struct RunResult {
  std::size_t pairs_done = 0;      // pairs finished, the skipped pairs of missing photos included
  std::size_t files_written = 0;   // pairs reported kWritten
  std::size_t pairs_failed = 0;    // pairs reported with any other status
  std::size_t photos_missing = 0;  // photo rows reported missing
  std::size_t pairs_skipped = 0;   // pairs left out by RunOptions::skip
  bool stopped = false;
  // With several jobs, the most bytes the memory budget counted at once (see memory_budget); 0
  // with one job.
  std::uint64_t memory_peak = 0;
};

// A photo row whose folder would lead out of the save directory (see IsContainedSubFolder).
class PhotoFolderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The Resize run: for each photo row whose file exists (links followed; only a regular file
// counts), for each resize row, the pair is resized and written, and its outcome reported. Each
// entry's Width and Height are converted once, before the first pair; an entry whose text is not
// an integer throws its ConversionError at its first pair of an existing photo, after the pairs
// before it are done.
//
// Each photo is decoded once for all its entries. With several jobs, worker threads load, draw and
// encode pairs ahead in memory while the calling thread commits them in list order (directories,
// names, files, outcomes, progress), so files, names and outcomes are exactly those of a run with
// one job: a photo file that is not, at its turn, the one a worker found ahead (written by an
// earlier pair, changed or removed since) is done again from the disk as it is then. At most a few
// pairs per worker are in flight, and the memory they hold stays within memory_budget.
//
// A photo row's folder puts its files below the entry's save path. Before anything is written every
// row's folder is checked, and PhotoFolderError names the first that is absolute or holds "..": a
// photo list is outside input and must not steer writes out of the save directory.
RunResult RunBatch(const std::vector<PhotoEntry>& photos, const std::vector<ResizeEntry>& entries,
                   RunReport& report, const RunOptions& options = {});

}  // namespace pixtrel::engine
