#include "engine/run_batch.h"

#include <sys/stat.h>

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

}  // namespace

RunResult RunBatch(const std::vector<PhotoEntry>& photos, const std::vector<ResizeEntry>& entries,
                   ActivityLog& log, const RunOptions& options) {
  RunResult result;
  RunProgress progress;
  progress.total = photos.size() * entries.size();
  const auto report = [&](const std::string& path) {
    progress.done = result.pairs_done;
    progress.photo_path = path;
    if (options.on_progress) options.on_progress(progress);
  };

  for (const PhotoEntry& photo : photos) {
    if (StopRequested(options)) {
      result.stopped = true;
      return result;
    }
    report(photo.path);
    if (!IsExistingFile(photo.path)) {
      result.pairs_done += entries.size();
      report(photo.path);
      continue;
    }
    for (const ResizeEntry& entry : entries) {
      if (StopRequested(options)) {
        result.stopped = true;
        return result;
      }
      const int height = StrToInt(entry.height);
      const int width = StrToInt(entry.width);
      ResizePhoto(log, photo.path, width, height, entry.same_size, entry.keep_aspect,
                  entry.save_to_original, entry.save_path, entry.same_format, entry.file_format);
      ++result.pairs_done;
      report(photo.path);
    }
  }
  return result;
}

}  // namespace pixtrel::engine
