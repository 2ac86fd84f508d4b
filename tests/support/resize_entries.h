#pragma once

// Resize entries for tests, built by naming the fields a case is about. Header only: the window
// tests use it too.

#include <string>
#include <utility>

#include "engine/entries.h"

namespace pixtrel::testing {

// A resize entry of `width` x `height` whose other fixed fields are "No" or empty until a setter
// names them, its options at their defaults. A flag setter without a text sets "Yes". Converts to
// the entry wherever one is taken.
class SizedEntry {
 public:
  SizedEntry(std::string width, std::string height)
      : entry_{.width = std::move(width),
               .height = std::move(height),
               .same_size = "No",
               .keep_aspect = "No",
               .save_to_original = "No",
               .save_path = "",
               .same_format = "No",
               .file_format = ""} {}

  SizedEntry& SameSize(std::string text = "Yes") { return Set(entry_.same_size, std::move(text)); }
  SizedEntry& KeepAspect(std::string text = "Yes") {
    return Set(entry_.keep_aspect, std::move(text));
  }
  SizedEntry& ToOriginal(std::string text = "Yes") {
    return Set(entry_.save_to_original, std::move(text));
  }
  SizedEntry& SavePath(std::string path) { return Set(entry_.save_path, std::move(path)); }
  SizedEntry& SameFormat(std::string text = "Yes") {
    return Set(entry_.same_format, std::move(text));
  }
  SizedEntry& Format(std::string extension) {
    return Set(entry_.file_format, std::move(extension));
  }
  SizedEntry& Options(const engine::ResizeOptions& options) {
    entry_.options = options;
    return *this;
  }

  engine::ResizeEntry Entry() const { return entry_; }
  operator engine::ResizeEntry() const { return entry_; }

 private:
  SizedEntry& Set(std::string& field, std::string text) {
    field = std::move(text);
    return *this;
  }

  engine::ResizeEntry entry_;
};

}  // namespace pixtrel::testing
