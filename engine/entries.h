#pragma once

#include <array>
#include <string>
#include <utility>

#include "engine/resize_options.h"
#include "engine/translatable.h"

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

// One row of the resize list: the eight fixed texts (kFixedFields gives their one order), then the
// options beyond them.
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
  // An entry built by its field names may leave them out.
  ResizeOptions options{};
  bool operator==(const ResizeEntry&) const = default;
};

// One of the eight fixed texts of a resize entry: where the entry keeps it, its key in a resize
// list file and the caption of its list column (the window translates it).
struct FixedField {
  std::string ResizeEntry::*member;
  const char* key;
  const char* caption;
};

// The fixed fields in their one order: the list columns (a field's column is its index here), the
// order in which the Resize Setup dialog loads them, and the keys of a list file.
inline constexpr std::array<FixedField, 8> kFixedFields{{
    {&ResizeEntry::width, "Width", QT_TRANSLATE_NOOP("pixtrel::engine", "Width")},
    {&ResizeEntry::height, "Height", QT_TRANSLATE_NOOP("pixtrel::engine", "Height")},
    {&ResizeEntry::same_size, "SameSizeAsTheOriginalPhoto",
     QT_TRANSLATE_NOOP("pixtrel::engine", "Same size as the original photo")},
    {&ResizeEntry::keep_aspect, "KeepAspectRatio",
     QT_TRANSLATE_NOOP("pixtrel::engine", "Keep Aspect Ratio")},
    {&ResizeEntry::save_to_original, "SaveToOriginalPhotoDirectory",
     QT_TRANSLATE_NOOP("pixtrel::engine", "Save to original photo directory")},
    {&ResizeEntry::save_path, "SavePath", QT_TRANSLATE_NOOP("pixtrel::engine", "Save Path")},
    {&ResizeEntry::same_format, "SameFileFormatAsTheOriginalPhoto",
     QT_TRANSLATE_NOOP("pixtrel::engine", "Same file format as the original photo")},
    {&ResizeEntry::file_format, "FileFormat", QT_TRANSLATE_NOOP("pixtrel::engine", "File format")},
}};

// A flag is set in a run when its text, lower-cased, is "yes".
bool IsFlagSet(const std::string& text);

}  // namespace pixtrel::engine
