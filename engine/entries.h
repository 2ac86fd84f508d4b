#pragma once

#include <string>

namespace pixtrel::engine {

// One row of the photo list. Only `path` matters to a run; `name` is what the list shows.
struct PhotoEntry {
  std::string name;
  std::string path;
  bool operator==(const PhotoEntry&) const = default;
};

// One row of the resize list: eight texts, in this order everywhere (list columns, dialog, list
// file).
struct ResizeEntry {
  std::string width;  // decimal > 0, or "-1" with same size
  std::string height;
  std::string same_size;         // "Yes" / "No"
  std::string keep_aspect;       // "Yes" / "No"
  std::string save_to_original;  // "Yes" / "No"
  std::string save_path;         // directory, possibly empty
  std::string same_format;       // "Yes" / "No"
  std::string file_format;       // "" or "." and an extension of a written format (".png")
  bool operator==(const ResizeEntry&) const = default;
};

// A flag is set in a run when its text, lower-cased, is "yes".
bool IsFlagSet(const std::string& text);

}  // namespace pixtrel::engine
