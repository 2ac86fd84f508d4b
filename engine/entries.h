#pragma once

#include <string>
#include <utility>

#include "engine/resize_options.h"

namespace pixtrel::engine {

// One row of the photo list. `path` is the photo a run reads; `name` is what the list shows.
// `folder` is the photo's sub-folder below a folder it was added from, kept so that an entry saving
// into a directory mirrors the folder tree there ("" when there is none: the photo's files go into
// the save directory itself).
struct PhotoEntry {
  PhotoEntry() = default;
  PhotoEntry(std::string name_, std::string path_, std::string folder_ = {})
      : name(std::move(name_)), path(std::move(path_)), folder(std::move(folder_)) {}

  std::string name;
  std::string path;
  std::string folder;
  bool operator==(const PhotoEntry&) const = default;
};

// One row of the resize list: eight texts, in this order everywhere (list columns, dialog, list
// file), then the options beyond them.
struct ResizeEntry {
  std::string width;  // decimal > 0, or "-1" with same size
  std::string height;
  std::string same_size;         // "Yes" / "No"
  std::string keep_aspect;       // "Yes" / "No"
  std::string save_to_original;  // "Yes" / "No"
  std::string save_path;         // directory, possibly empty
  std::string same_format;       // "Yes" / "No"
  std::string file_format;       // "" or "." and an extension of a written format (".png")
  // Sampling, size mode, quality and background: read from their own keys, defaults when absent.
  ResizeOptions options;
  bool operator==(const ResizeEntry&) const = default;
};

// A flag is set in a run when its text, lower-cased, is "yes".
bool IsFlagSet(const std::string& text);

}  // namespace pixtrel::engine
