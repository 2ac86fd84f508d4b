#include "engine/run_batch.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "engine/pair_memory.h"
#include "engine/paths.h"
#include "engine/resize_photo.h"
#include "imaging/pixel_budget.h"
#include "imaging/process_limits.h"

namespace pixtrel::engine {

namespace {

// Which file a photo path names and in what state: any write, replacement or retargeted link
// changes one of these.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;
  bool operator==(const FileIdentity&) const = default;
};

std::int64_t Nanoseconds(const timespec& t) {
  return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

// The photo file's identity, or nothing when it is missing. Only regular files count (links
// followed): a directory is not a photo, and reading a device or a pipe could block the run or
// never end.
std::optional<FileIdentity> FindPhotoFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FileIdentity{st.st_dev, st.st_ino, st.st_size, Nanoseconds(st.st_mtim),
                      Nanoseconds(st.st_ctim)};
}

bool StopRequested(const RunOptions& options) {
  return options.stop != nullptr && options.stop->load(std::memory_order_relaxed);
}

class Progress {
 public:
  Progress(const RunOptions& options, std::size_t total) : options_(options) {
    progress_.total = total;
  }
  void Report(std::size_t done, const std::string& photo_path) {
    if (!options_.on_progress) return;
    progress_.done = done;
    progress_.photo_path = photo_path;
    options_.on_progress(progress_);
  }

 private:
  const RunOptions& options_;
  RunProgress progress_;
};

// Counts what happens in the result and passes it on to the report.
class Tally {
 public:
  Tally(RunReport& report, RunResult& result) : report_(report), result_(result) {}

  void PairFinished(PairOutcome outcome, std::size_t photo_index, std::size_t entry_index) {
    outcome.photo_index = photo_index;
    outcome.entry_index = entry_index;
    ++(outcome.status == PairStatus::kWritten ? result_.files_written : result_.pairs_failed);
    ++result_.pairs_done;
    report_.PairFinished(outcome);
  }

  void PhotoMissing(std::size_t photo_index, const std::string& photo_path,
                    std::size_t pairs_skipped) {
    ++result_.photos_missing;
    result_.pairs_done += pairs_skipped;
    report_.PhotoMissing(photo_index, photo_path);
  }

  void Stopped() {
    result_.stopped = true;
    report_.RunStopped(result_.pairs_done);
  }

  void Skipped(std::size_t pairs) {
    result_.pairs_done += pairs;
    result_.pairs_skipped += pairs;
  }

 private:
  RunReport& report_;
  RunResult& result_;
};

// The pairs RunOptions::skip leaves out, asked once before the run. Pair i is photo i / E with
// entry i % E.
class LeftOut {
 public:
  LeftOut(const RunOptions& options, std::size_t photos, std::size_t entries)
      : entries_(entries), first_(photos, 0), count_(photos, 0) {
    if (!options.skip) return;
    pairs_.assign(photos * entries, false);
    for (std::size_t p = 0; p < photos; ++p) {
      for (std::size_t e = entries; e-- > 0;) {
        if (!options.skip(p, e)) {
          first_[p] = e;
          continue;
        }
        pairs_[p * entries + e] = true;
        ++count_[p];
      }
      if (count_[p] == entries) first_[p] = entries;
    }
  }
  bool Pair(std::size_t i) const { return !pairs_.empty() && pairs_[i]; }
  bool WholePhoto(std::size_t p) const { return entries_ > 0 && count_[p] == entries_; }
  // The entry of the photo's first pair that is not left out.
  std::size_t First(std::size_t p) const { return first_[p]; }
  std::size_t Count(std::size_t p) const { return count_[p]; }

 private:
  std::size_t entries_;
  std::vector<bool> pairs_;  // empty when nothing is left out
  std::vector<std::size_t> first_;
  std::vector<std::size_t> count_;
};

std::vector<ConvertedEntry> ConvertEntries(const std::vector<ResizeEntry>& entries) {
  std::vector<ConvertedEntry> converted;
  converted.reserve(entries.size());
  for (const ResizeEntry& entry : entries) converted.push_back(ConvertEntry(entry));
  return converted;
}

// The photo of a file found as `file`, loaded for all of `entries`, with the memory its file and
// decoder take charged to the thread's budget, if any, while it loads.
LoadedPhoto LoadCharged(const std::string& path, const FileIdentity& file,
                        const std::vector<ConvertedEntry>& entries) {
  const imaging::MemoryCharge loading(LoadCost(static_cast<std::uint64_t>(file.size)));
  return LoadPhoto(path, entries);
}

// Every pair of the photo `p`, found as `file`, one after another on this thread; the photo is
// loaded at its first pair and freed once its last pair is encoded. False when a stop ended the
// run.
bool RunPhotoPairs(std::size_t p, const PhotoEntry& photo, const FileIdentity& file,
                   const std::vector<ConvertedEntry>& entries, const RunOptions& options,
                   const LeftOut& left_out, DryRunDisk* dry_disk, SaveMemory& memory, Tally& tally,
                   Progress& progress, const RunResult& result) {
  const std::string& path = photo.path;
  std::optional<LoadedPhoto> loaded;
  for (std::size_t e = 0; e < entries.size(); ++e) {
    if (StopRequested(options)) {
      tally.Stopped();
      return false;
    }
    if (left_out.Pair(p * entries.size() + e)) {
      tally.Skipped(1);
      continue;
    }
    const ConvertedEntry& entry = entries[e];
    if (entry.error) throw *entry.error;
    if (!loaded) loaded = LoadCharged(path, file, entries);
    const PairSettings settings = InPhotoFolder(entry.settings, photo.folder);
    const PreparedPair pair = PreparePair(*loaded, path, settings, options.dry_run);
    if (e + 1 == entries.size()) loaded.reset();  // freed before its last file is written
    tally.PairFinished(CommitPair(pair, path, settings, dry_disk, &memory), p, e);
    progress.Report(result.pairs_done, path);
  }
  return true;
}

RunResult RunSequential(const std::vector<PhotoEntry>& photos,
                        const std::vector<ConvertedEntry>& entries, RunReport& report,
                        const RunOptions& options) {
  RunResult result;
  Tally tally(report, result);
  Progress progress(options, photos.size() * entries.size());
  DryRunDisk disk;
  DryRunDisk* const dry_disk = options.dry_run ? &disk : nullptr;
  SaveMemory memory;
  memory.adopt = options.adopt;
  const LeftOut left_out(options, photos.size(), entries.size());
  for (std::size_t p = 0; p < photos.size(); ++p) {
    const std::string& path = photos[p].path;
    if (StopRequested(options)) {
      tally.Stopped();
      return result;
    }
    if (left_out.WholePhoto(p)) {
      tally.Skipped(entries.size());
      continue;
    }
    progress.Report(result.pairs_done, path);
    const std::optional<FileIdentity> file = FindPhotoFile(path);
    if (!file) {
      tally.PhotoMissing(p, path, entries.size());
      progress.Report(result.pairs_done, path);
      continue;
    }
    if (!RunPhotoPairs(p, photos[p], *file, entries, options, left_out, dry_disk, memory, tally,
                       progress, result)) {
      return result;
    }
  }
  return result;
}

// The bytes a run with workers may hold: the option, else half of the memory available
// now, else no bound.
std::uint64_t MemoryBudget(const RunOptions& options) {
  if (options.memory_budget != 0) return options.memory_budget;
  const std::uint64_t half = imaging::HalfOfAvailableMemory();
  return half != 0 ? half : std::numeric_limits<std::uint64_t>::max();
}

// Workers claim pairs and prepare them; the calling thread commits them in list order. Pair i is
// photo i / E with entry i % E. Only pairs in a window from the next one to commit are claimed, and
// only a few photos are decoded at once; within that, a worker takes a pair whose photo is ready,
// or starts decoding the next photo, before it waits for another worker's decode.
//
// A worker finds and loads a photo ahead of its turn, so the committer looks at the photo file
// again when it reaches the photo's first pair: the photo may have been written by an earlier pair
// of this run, or changed, replaced or removed since. If the file is not the one the worker loaded
// (or still missing), the committer does that photo's pairs itself from the file as it now is,
// as the one-job run would, and the workers' pairs of that photo are dropped.
class ParallelRun {
 public:
  ParallelRun(const std::vector<PhotoEntry>& photos, const std::vector<ConvertedEntry>& entries,
              RunReport& report, const RunOptions& options, unsigned jobs)
      : budget_(MemoryBudget(options)),
        photos_(photos),
        entries_(entries),
        report_(report),
        options_(options),
        jobs_(jobs),
        per_photo_(entries.size()),
        total_(photos.size() * entries.size()),
        window_(2 * static_cast<std::size_t>(jobs) +
                std::min(entries.size(), 2 * static_cast<std::size_t>(jobs))),
        max_photos_(static_cast<std::size_t>(jobs) + 1),
        left_out_(options, photos.size(), entries.size()) {
    memory_.adopt = options.adopt;
  }

  RunResult Run() {
    std::vector<std::jthread> workers;
    // Whatever way the run ends, the workers are told to stop and joined before we return.
    struct Joiner {
      ParallelRun& run;
      std::vector<std::jthread>& workers;
      ~Joiner() {
        {
          std::lock_guard lock(run.mutex_);
          run.abort_ = true;
        }
        run.work_cv_.notify_all();
        // Workers waiting for memory go on to see the abort.
        run.budget_.SetFront(std::numeric_limits<std::uint64_t>::max());
        workers.clear();
      }
    } joiner{*this, workers};
    for (unsigned j = 0; j < jobs_; ++j) workers.emplace_back([this] { Work(); });
    RunResult result = Commit();
    result.memory_peak = budget_.Peak();
    return result;
  }

 private:
  struct PhotoSlot {
    std::mutex mutex;
    std::condition_variable cv;
    std::atomic<bool> ready{false};
    std::optional<FileIdentity> file;  // as found before the load; nothing when missing
    LoadedPhoto photo;
    std::size_t claims = 0;  // pairs of this photo claimed so far
  };

  struct Prepared {
    std::optional<FileIdentity> file;  // the photo file the pair was prepared from
    PreparedPair pair;
  };

  // Ends the budget's expectation of a photo's first pair however its load ends.
  class Expectation {
   public:
    Expectation(imaging::PixelBudget& budget, std::uint64_t ticket)
        : budget_(budget), ticket_(ticket) {}
    ~Expectation() { budget_.EndExpectation(ticket_); }
    Expectation(const Expectation&) = delete;
    Expectation& operator=(const Expectation&) = delete;

   private:
    imaging::PixelBudget& budget_;
    const std::uint64_t ticket_;
  };

  struct Claim {
    std::size_t index = 0;
    std::shared_ptr<PhotoSlot> slot;
    bool load = false;
  };

  // Picks the pair to work on next, under mutex_: the first unclaimed pair of the window whose
  // photo is decoded, else one that starts a new photo (while few are alive), else one whose photo
  // another worker is decoding. False when nothing in the window can be claimed now.
  bool ClaimNext(Claim& claim) {
    const std::size_t end = std::min(total_, committed_ + window_);
    std::size_t chosen = end;
    std::size_t waiting = end;
    for (std::size_t k = committed_; k < end; ++k) {
      if (claimed_.count(k) != 0 || left_out_.Pair(k)) continue;
      const auto it = slots_.find(k / per_photo_);
      if (it == slots_.end()) {
        if (slots_.size() < max_photos_) {
          chosen = k;
          break;
        }
      } else if (it->second->ready.load()) {
        chosen = k;
        break;
      } else if (waiting == end) {
        waiting = k;
      }
    }
    if (chosen == end) chosen = waiting;
    if (chosen == end) return false;

    const std::size_t p = chosen / per_photo_;
    auto& slot = slots_[p];
    claim.load = !slot;
    if (!slot) {
      slot = std::make_shared<PhotoSlot>();
      slot->claims = left_out_.Count(p);
      // Photos start in list order, so each waits for the ones before it to know their size.
      budget_.Expect(p * per_photo_);
    }
    claim.slot = slot;
    claim.index = chosen;
    claimed_.insert(chosen);
    ++claims_total_;
    if (++slot->claims == per_photo_) slots_.erase(p);
    return true;
  }

  // Pixels are counted against the budget; a decode's ticket is its photo's first pair, a pair's
  // its own index, and the front is the next pair to commit.
  void Work() {
    imaging::PixelBudget::Scope scope(budget_, 0);
    for (;;) {
      Claim claim;
      {
        std::unique_lock lock(mutex_);
        for (;;) {
          if (abort_ || claims_total_ >= total_) return;
          if (ClaimNext(claim)) break;
          work_cv_.wait(lock);
        }
      }
      const std::size_t i = claim.index;
      const std::size_t p = i / per_photo_;
      const std::string& path = photos_[p].path;
      PhotoSlot& slot = *claim.slot;
      if (claim.load) {
        scope.SetTicket(p * per_photo_);
        const std::optional<FileIdentity> file = FindPhotoFile(path);
        LoadedPhoto photo;
        {
          const Expectation expectation(budget_, p * per_photo_);
          if (file) photo = LoadCharged(path, *file, entries_);
        }
        {
          std::lock_guard lock(slot.mutex);
          slot.file = file;
          slot.photo = std::move(photo);
          slot.ready = true;
        }
        slot.cv.notify_all();
      } else {
        std::unique_lock lock(slot.mutex);
        slot.cv.wait(lock, [&] { return slot.ready.load(); });
      }

      Prepared prepared;
      prepared.file = slot.file;
      if (slot.file) {
        // An entry that did not convert is left to the committer, which stops the run there.
        const ConvertedEntry& entry = entries_[i % per_photo_];
        scope.SetTicket(i);
        if (!entry.error) {
          prepared.pair = PreparePair(slot.photo, path, entry.settings, options_.dry_run);
        }
      }
      claim.slot.reset();
      {
        std::lock_guard lock(mutex_);
        if (i >= committed_) results_[i] = std::move(prepared);
      }
      done_cv_.notify_all();
    }
  }

  // Moves the window to `i`: what lies before it is done with, and pairs skipped unclaimed (those
  // of a missing photo) count as claimed.
  void Advance(std::size_t i) {
    std::lock_guard lock(mutex_);
    const auto claimed_end = claimed_.lower_bound(i);
    const auto claimed_before =
        static_cast<std::size_t>(std::distance(claimed_.begin(), claimed_end));
    claims_total_ += (i - committed_) - claimed_before;
    claimed_.erase(claimed_.begin(), claimed_end);
    results_.erase(results_.begin(), results_.lower_bound(i));
    slots_.erase(slots_.begin(), slots_.lower_bound(i / per_photo_));
    committed_ = i;
    work_cv_.notify_all();
    budget_.SetFront(i);
  }

  RunResult Commit() {
    RunResult result;
    Tally tally(report_, result);
    Progress progress(options_, total_);
    std::size_t i = 0;
    while (i < total_) {
      if (StopRequested(options_)) {
        tally.Stopped();
        break;
      }
      const std::size_t p = i / per_photo_;
      const std::string& path = photos_[p].path;
      if (left_out_.Pair(i)) {
        tally.Skipped(1);
        Advance(++i);
        continue;
      }
      if (i % per_photo_ == left_out_.First(p)) progress.Report(result.pairs_done, path);
      Prepared prepared;
      {
        std::unique_lock lock(mutex_);
        done_cv_.wait(lock, [&] { return results_.count(i) != 0; });
        prepared = std::move(results_[i]);
        results_.erase(i);
      }
      const bool first_pair = i % per_photo_ == left_out_.First(p);
      const std::optional<FileIdentity> file = first_pair ? FindPhotoFile(path) : prepared.file;
      if (file && file != prepared.file) {
        prepared = {};
        // At the front: counted, and never waiting.
        const imaging::PixelBudget::Scope scope(budget_, i);
        if (!RunPhotoPairs(p, photos_[p], *file, entries_, options_, left_out_,
                           options_.dry_run ? &dry_disk_ : nullptr, memory_, tally, progress,
                           result)) {
          break;
        }
        Advance((p + 1) * per_photo_);
        i = (p + 1) * per_photo_;
        continue;
      }
      if (!file) {
        tally.PhotoMissing(p, path, per_photo_ - i % per_photo_);
        i = (p + 1) * per_photo_;
      } else {
        const std::size_t e = i % per_photo_;
        const ConvertedEntry& entry = entries_[e];
        if (entry.error) throw *entry.error;
        tally.PairFinished(
            CommitPair(prepared.pair, path, InPhotoFolder(entry.settings, photos_[p].folder),
                       options_.dry_run ? &dry_disk_ : nullptr, &memory_),
            p, e);
        ++i;
      }
      // The file is written: its bytes are given back before the front moves on.
      prepared = {};
      Advance(i);
      progress.Report(result.pairs_done, path);
    }
    return result;
  }

  // First, so that it outlives every block it counts.
  imaging::PixelBudget budget_;
  const std::vector<PhotoEntry>& photos_;
  const std::vector<ConvertedEntry>& entries_;
  RunReport& report_;
  const RunOptions& options_;
  const unsigned jobs_;
  const std::size_t per_photo_;
  const std::size_t total_;
  const std::size_t window_;      // pairs claimed ahead of the next one to commit
  const std::size_t max_photos_;  // photos being decoded or waiting for their pairs

  std::mutex mutex_;
  std::condition_variable work_cv_;  // workers wait for something to claim
  std::condition_variable done_cv_;  // the committer waits for the next pair
  bool abort_ = false;
  std::size_t committed_ = 0;      // pairs before this are committed or skipped
  std::size_t claims_total_ = 0;   // pairs claimed or skipped
  std::set<std::size_t> claimed_;  // claimed pairs from committed_ on
  std::map<std::size_t, std::shared_ptr<PhotoSlot>> slots_;
  std::map<std::size_t, Prepared> results_;
  DryRunDisk dry_disk_;  // used by the committing thread only
  SaveMemory memory_;
  const LeftOut left_out_;
};

}  // namespace

RunResult RunBatch(const std::vector<PhotoEntry>& photos, const std::vector<ResizeEntry>& entries,
                   RunReport& report, const RunOptions& options) {
  for (std::size_t i = 0; i < photos.size(); ++i) {
    if (!IsContainedSubFolder(photos[i].folder)) {
      throw PhotoFolderError("The folder '" + photos[i].folder + "' of photo row " +
                             std::to_string(i + 1) + " (" + photos[i].path +
                             ") is not a sub-folder: " + kSubFolderRule);
    }
  }
  const std::vector<ConvertedEntry> converted = ConvertEntries(entries);
  unsigned jobs = options.jobs;
  if (jobs == 0) jobs = imaging::UsableCpus();
  if (jobs == 1 || photos.empty() || entries.empty()) {
    return RunSequential(photos, converted, report, options);
  }
  return ParallelRun(photos, converted, report, options, jobs).Run();
}

}  // namespace pixtrel::engine
