/*
 * Asks stat() why a photo is skipped and warns of it, with the progress bar erased until the
 * message is out.
 */
#include "tools/batch_log.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "tools/console.h"

namespace pixtrel::tools {

const char* MissingReason(const std::string& path) {
  struct stat st {};
  // A later strerror call may overwrite this text, so callers copy or print it first.
  if (::stat(path.c_str(), &st) != 0) return std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return S_ISDIR(st.st_mode) ? "Is a directory" : "not a regular file";
  return nullptr;
}

const char* SkippedReason(const std::string& path) {
  const char* reason = MissingReason(path);
  return reason != nullptr ? reason : "not a regular file";
}

void BatchLog::NameMissingPhoto(std::size_t photo_index, const std::string& photo_path) {
  // A row past the vector's end counts as not yet named.
  if (photo_index < named_before_.size() && named_before_[photo_index]) return;
  bar_.Erase();
  WarnSkipping(photo_path, SkippedReason(photo_path));
  bar_.Redraw();
}

}  // namespace pixtrel::tools
