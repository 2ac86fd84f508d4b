#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/entries.h"

namespace pixtrel::lists {

// A list file that cannot be read or written; the message names the file and the reason.
class ListFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Every section of the file, whatever its name, becomes one row, in file order; a missing key
// reads as "invalid" (photo list) or "1" (resize list). Throws ListFileError when the file cannot
// be read.
std::vector<engine::PhotoEntry> LoadPhotoList(const std::string& path);
std::vector<engine::ResizeEntry> LoadResizeList(const std::string& path);

// Replaces the file with sections "PhotoSection<i>" / "ResizeSection<i>" for the rows, atomically
// (temporary file renamed over it). Throws ListFileError carrying "Unable to write to <path>" when
// it cannot, or naming the row whose value holds a line break; the file is then left as it was.
void SavePhotoList(const std::string& path, const std::vector<engine::PhotoEntry>& rows);
void SaveResizeList(const std::string& path, const std::vector<engine::ResizeEntry>& rows);

}  // namespace pixtrel::lists
