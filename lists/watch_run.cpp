/*
 * Resizes each photo that lands in a folder and journals it, so that a later start goes on where
 * the last one ended. RunWatch first rebuilds its memory from the journal: the photos known by
 * path, the pairs recorded and the files written. The folder watch asks that memory, through
 * options.done, which photos need no work. Each pass of the loop then gives the arrived photos
 * their journal rows and runs them as one batch. The batch counts photos from 0, so both reports
 * wrapped round the caller's are given the list of rows.
 */
#include "lists/watch_run.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/journal.h"
#include "engine/paths.h"
#include "lists/run_journals.h"

namespace pixtrel::lists {

namespace {

// How long one wait for photos lasts before the stop flag is looked at again: a signal handler
// can set the flag but not wake the wait.
constexpr auto kStopPoll = std::chrono::milliseconds(200);

std::string Normal(const std::string& path) { return engine::NormalAbsolutePath(path); }

// Passes every outcome of a batch on under its photo's row, and keeps each file written from
// ever being taken in as a photo.
class IgnoringReport : public engine::RunReport {
 public:
  IgnoringReport(engine::RunReport& next, FolderWatch& watch,
                 std::unordered_set<std::string>& outputs, const std::vector<std::size_t>& rows)
      : next_(next), watch_(watch), outputs_(outputs), rows_(rows) {}

  // A batch with rows {4, 7} reports its second photo as index 1, which goes on as 7. The outcome
  // is const, so a copy carries the row.
  void PairFinished(const engine::PairOutcome& outcome) override {
    if (outcome.status == engine::PairStatus::kWritten && !outcome.output_path.empty()) {
      // Spelt as options.done spells an arriving path, or the lookup in the set would miss it.
      const std::string output = Normal(outcome.output_path);
      watch_.Ignore(output);
      outputs_.insert(output);
    }
    engine::PairOutcome in_rows = outcome;
    in_rows.photo_index = rows_[outcome.photo_index];
    next_.PairFinished(in_rows);
  }
  void PhotoMissing(std::size_t photo_index, const std::string& photo_path) override {
    next_.PhotoMissing(rows_[photo_index], photo_path);
  }
  // A stop ends the watch, not one batch of it: the journal records it, while the log's count
  // of pairs (of no batch it knows) would be wrong.
  void RunStopped(std::size_t) override {}

 private:
  engine::RunReport& next_;
  FolderWatch& watch_;
  std::unordered_set<std::string>& outputs_;
  // Held by reference: the list must outlive the report and keep the batch's order of photos.
  const std::vector<std::size_t>& rows_;
};

struct KnownPhoto {
  std::size_t row = 0;
  engine::PhotoStamp stamp;
};

}  // namespace

WatchResult RunWatch(const WatchRun& run, engine::RunReport& report) {
  const std::string folder = Normal(run.folder);
  const std::string fingerprint =
      engine::WatchFingerprint(folder, run.recursive, run.keep_tree, run.entries);
  const std::size_t entries = run.entries.size();

  std::optional<engine::JournalContents> contents;
  struct stat st {};
  // lstat does not follow links, so a dangling link counts as a journal that is there. Errors
  // other than ENOENT also lead to ReadJournal, so an unreadable path is not taken for a fresh
  // start.
  if (::lstat(run.journal.c_str(), &st) == 0 || errno != ENOENT) {
    contents = engine::ReadJournal(run.journal);
  }
  std::optional<engine::ResumePlan> plan;
  std::optional<engine::JournalWriter> journal;
  std::unordered_map<std::string, KnownPhoto> known;       // by path, as taken in last
  std::set<std::pair<std::size_t, std::size_t>> recorded;  // (row, entry) of every pair recorded
  std::unordered_set<std::string> outputs;                 // every file written, normal
  std::size_t next_row = 0;
  if (contents) {
    plan.emplace(*contents, engine::JournalKind::kWatch, fingerprint,
                 engine::UsesRelativePaths({}, run.entries), entries);
    for (const engine::JournalPhoto& photo : contents->photos) {
      // A path journalled again with a new stamp keeps its last row only.
      known[photo.path] = {photo.photo_index, photo.stamp};
      // One past the highest row, not the number of photos: rows 0, 1 and 5 give 6, so no row is
      // used twice.
      next_row = std::max(next_row, photo.photo_index + 1);
    }
    for (const engine::JournalPair& pair : contents->pairs) {
      // The status does not matter here: a failed pair counts as recorded, and its photo is not
      // retried while its stamp stays the same.
      recorded.emplace(pair.photo_index, pair.entry_index);
      if (pair.status == engine::PairStatus::kWritten) {
        // A relative output belongs to the directory stored in the header, which may not be the
        // current one: "out/a.jpg" recorded under "/data" is "/data/out/a.jpg".
        outputs.insert(Normal(engine::AbsoluteIn(contents->header.working_directory, pair.output)));
      }
    }
  }
  const auto complete = [&](std::size_t row) {
    for (std::size_t e = 0; e < entries; ++e) {
      if (recorded.count({row, e}) == 0) return false;
    }
    return true;
  };

  WatchOptions options;
  options.recursive = run.recursive;
  options.settle = run.settle;
  options.on_problem = run.on_problem;
  // The captured containers are declared before the watch and so outlive it, and they show it what
  // later batches add.
  options.done = [&](const ArrivedPhoto& photo) {
    if (outputs.count(Normal(photo.path)) != 0) return true;
    const auto it = known.find(photo.path);
    return it != known.end() && it->second.stamp == photo.stamp && complete(it->second.row);
  };
  // The folder first: one that cannot be watched leaves no journal behind.
  FolderWatch watch(folder, options);
  if (contents) {
    journal.emplace(run.journal, *contents);
  } else {
    engine::JournalHeader header;
    header.kind = engine::JournalKind::kWatch;
    header.fingerprint = fingerprint;
    header.entries = entries;
    header.working_directory = engine::WorkingDirectory();
    header.started = std::chrono::system_clock::now();
    journal.emplace(run.journal, header);
  }

  WatchResult result;
  bool resumed_directories = false;
  const auto stopped = [&] {
    return run.options.stop != nullptr && run.options.stop->load(std::memory_order_relaxed);
  };
  while (!stopped()) {
    const std::vector<ArrivedPhoto> arrived = watch.Wait(kStopPoll);
    if (arrived.empty()) continue;
    std::vector<engine::PhotoEntry> photos;
    std::vector<std::size_t> rows;
    for (const ArrivedPhoto& photo : arrived) {
      const auto it = known.find(photo.path);
      std::size_t row = 0;
      if (it != known.end() && it->second.stamp == photo.stamp) {
        row = it->second.row;  // left half done by a watch that was killed
      } else {
        // New, or changed since it was taken in. If row 2's file is replaced when next_row is 5,
        // it gets row 5 and the pairs of row 2 no longer count for it.
        row = next_row++;
        known[photo.path] = {row, photo.stamp};
        journal->PhotoAdded({row, photo.path, photo.folder, photo.stamp});
        ++result.photos;
      }
      photos.push_back({engine::ExtractFileName(photo.path), photo.path,
                        run.keep_tree ? photo.folder : std::string()});
      rows.push_back(row);
    }

    // A fresh copy for each batch, so that nothing set for one batch's rows reaches the next.
    engine::RunOptions options = run.options;
    options.dry_run = false;
    options.skip = {};
    options.adopt = {};
    if (plan) engine::ResumeWith(*plan, options, rows);
    IgnoringReport ignoring(report, watch, outputs, rows);
    engine::JournalReport journaled(ignoring, *journal, false, rows);
    journaled.total_pairs = photos.size() * entries;
    if (plan) {
      journaled.Resuming(*plan);
      // contents is set whenever plan is. The flag limits this to the first batch of a resumed
      // watch.
      if (!resumed_directories) journaled.NoteMissingDirectories(*contents);
      resumed_directories = true;
    }
    journaled.NoteMissingDirectories(photos, run.entries);
    const engine::RunResult done = engine::RunBatch(photos, run.entries, journaled, options);
    result.files_written += done.files_written;
    result.pairs_failed += done.pairs_failed;
    result.photos_missing += done.photos_missing;
    // A stopped batch may have pairs undone, so it leaves before all are marked as recorded; its
    // counts are already added.
    if (done.stopped) break;
    // Pairs that failed or whose photo was missing are marked too, so complete() holds for these
    // rows from now on.
    for (const std::size_t row : rows) {
      for (std::size_t e = 0; e < entries; ++e) recorded.emplace(row, e);
    }
    journal->Sync();
  }
  // Covers a stopped batch, which left the loop before its own Sync.
  journal->Sync();
  return result;
}

// Normalises the folder before the fingerprint, as RunWatch does, so the same settings lead back
// to the same journal.
std::string DefaultWatchJournal(const std::string& folder, bool recursive, bool keep_tree,
                                const std::vector<engine::ResizeEntry>& entries) {
  const std::string state = StateDirectory();
  if (state.empty()) return "";
  return engine::JoinPath(
      state, "watches/" + engine::WatchFingerprint(Normal(folder), recursive, keep_tree, entries) +
                 ".journal");
}

}  // namespace pixtrel::lists
