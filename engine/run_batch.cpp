#include "engine/run_batch.h"

#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/int_conversion.h"
#include "engine/resize_photo.h"

namespace pixtrel::engine {

namespace {

// Only regular files count (links followed): a directory is not a photo, and reading a device or a
// pipe could block the run or never end.
bool IsExistingFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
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

RunResult RunSequential(const std::vector<PhotoEntry>& photos,
                        const std::vector<ResizeEntry>& entries, ActivityLog& log,
                        const RunOptions& options) {
  RunResult result;
  Progress progress(options, photos.size() * entries.size());
  for (const PhotoEntry& photo : photos) {
    if (StopRequested(options)) {
      result.stopped = true;
      return result;
    }
    progress.Report(result.pairs_done, photo.path);
    if (!IsExistingFile(photo.path)) {
      result.pairs_done += entries.size();
      progress.Report(result.pairs_done, photo.path);
      continue;
    }
    std::optional<LoadedPhoto> loaded;
    for (const ResizeEntry& entry : entries) {
      if (StopRequested(options)) {
        result.stopped = true;
        return result;
      }
      const int height = StrToInt(entry.height);
      const int width = StrToInt(entry.width);
      if (!loaded) loaded = LoadPhoto(photo.path);
      const PairSettings settings = MakePairSettings(entry, width, height);
      CommitPair(log, PreparePair(*loaded, photo.path, settings), photo.path, settings);
      ++result.pairs_done;
      progress.Report(result.pairs_done, photo.path);
    }
  }
  return result;
}

// Workers claim pairs in list order and prepare them; the calling thread commits them in the same
// order. Pair i is photo i / E with entry i % E.
class ParallelRun {
 public:
  ParallelRun(const std::vector<PhotoEntry>& photos, const std::vector<ResizeEntry>& entries,
              ActivityLog& log, const RunOptions& options, unsigned jobs)
      : photos_(photos),
        entries_(entries),
        log_(log),
        options_(options),
        jobs_(jobs),
        total_(photos.size() * entries.size()),
        window_(2 * static_cast<std::size_t>(jobs)) {}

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
        workers.clear();
      }
    } joiner{*this, workers};
    for (unsigned j = 0; j < jobs_; ++j) workers.emplace_back([this] { Work(); });
    return Commit();
  }

 private:
  struct PhotoSlot {
    std::mutex mutex;
    std::condition_variable cv;
    bool ready = false;
    bool missing = false;
    LoadedPhoto photo;
  };

  struct Prepared {
    bool missing = false;
    PreparedPair pair;
  };

  void Work() {
    for (;;) {
      std::size_t i = 0;
      std::shared_ptr<PhotoSlot> slot;
      bool load = false;
      {
        std::unique_lock lock(mutex_);
        work_cv_.wait(lock, [&] { return abort_ || next_ >= total_ || next_ < committed_ + window_; });
        if (abort_ || next_ >= total_) return;
        i = next_++;
        const std::size_t p = i / entries_.size();
        auto& s = slots_[p];
        if (!s) {
          s = std::make_shared<PhotoSlot>();
          load = true;
        }
        slot = s;
        if (i % entries_.size() == entries_.size() - 1) slots_.erase(p);
      }
      const std::size_t p = i / entries_.size();
      const std::string& path = photos_[p].path;
      if (load) {
        const bool missing = !IsExistingFile(path);
        LoadedPhoto photo;
        if (!missing) photo = LoadPhoto(path);
        {
          std::lock_guard lock(slot->mutex);
          slot->missing = missing;
          slot->photo = std::move(photo);
          slot->ready = true;
        }
        slot->cv.notify_all();
      } else {
        std::unique_lock lock(slot->mutex);
        slot->cv.wait(lock, [&] { return slot->ready; });
      }

      Prepared prepared;
      if (slot->missing) {
        prepared.missing = true;
        std::lock_guard lock(mutex_);
        next_ = std::max(next_, (p + 1) * entries_.size());
        slots_.erase(p);
      } else {
        const ResizeEntry& entry = entries_[i % entries_.size()];
        try {
          const int height = StrToInt(entry.height);
          const int width = StrToInt(entry.width);
          prepared.pair = PreparePair(slot->photo, path, MakePairSettings(entry, width, height));
        } catch (const ConversionError&) {
          // The committer converts the same texts and stops the run there.
        }
      }
      slot.reset();
      {
        std::lock_guard lock(mutex_);
        if (i >= committed_) results_[i] = std::move(prepared);
      }
      done_cv_.notify_all();
    }
  }

  RunResult Commit() {
    RunResult result;
    Progress progress(options_, total_);
    const std::size_t per_photo = entries_.size();
    std::size_t i = 0;
    while (i < total_) {
      if (StopRequested(options_)) {
        result.stopped = true;
        break;
      }
      const std::size_t p = i / per_photo;
      const std::string& path = photos_[p].path;
      if (i % per_photo == 0) progress.Report(result.pairs_done, path);
      Prepared prepared;
      {
        std::unique_lock lock(mutex_);
        done_cv_.wait(lock, [&] { return results_.count(i) != 0; });
        prepared = std::move(results_[i]);
        results_.erase(i);
      }
      if (prepared.missing) {
        result.pairs_done += per_photo - i % per_photo;
        i = (p + 1) * per_photo;
      } else {
        const ResizeEntry& entry = entries_[i % per_photo];
        const int height = StrToInt(entry.height);
        const int width = StrToInt(entry.width);
        CommitPair(log_, prepared.pair, path, MakePairSettings(entry, width, height));
        ++result.pairs_done;
        ++i;
      }
      {
        std::lock_guard lock(mutex_);
        committed_ = i;
        results_.erase(results_.begin(), results_.lower_bound(i));
      }
      work_cv_.notify_all();
      progress.Report(result.pairs_done, path);
    }
    return result;
  }

  const std::vector<PhotoEntry>& photos_;
  const std::vector<ResizeEntry>& entries_;
  ActivityLog& log_;
  const RunOptions& options_;
  const unsigned jobs_;
  const std::size_t total_;
  const std::size_t window_;

  std::mutex mutex_;
  std::condition_variable work_cv_;  // workers wait for room in the window
  std::condition_variable done_cv_;  // the committer waits for the next pair
  bool abort_ = false;
  std::size_t next_ = 0;       // the next pair to claim
  std::size_t committed_ = 0;  // pairs before this are committed
  std::map<std::size_t, std::shared_ptr<PhotoSlot>> slots_;
  std::map<std::size_t, Prepared> results_;
};

}  // namespace

RunResult RunBatch(const std::vector<PhotoEntry>& photos, const std::vector<ResizeEntry>& entries,
                   ActivityLog& log, const RunOptions& options) {
  unsigned jobs = options.jobs;
  if (jobs == 0) jobs = std::max(1u, std::thread::hardware_concurrency());
  if (jobs == 1 || photos.empty() || entries.empty()) {
    return RunSequential(photos, entries, log, options);
  }
  return ParallelRun(photos, entries, log, options, jobs).Run();
}

}  // namespace pixtrel::engine
