/*
 * Lower-cases ASCII letters, tests that a folder cannot climb out of its parent, and joins paths,
 * all on the text alone, without asking the file system.
 */
#include "engine/paths.h"

#include <algorithm>

namespace pixtrel::engine {

std::string ToLowerAscii(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  return text;
}

bool IsContainedSubFolder(const std::string& folder) {
  if (!folder.empty() && folder.front() == kPathSeparator) return false;
  std::size_t start = 0;
  // Components are compared whole: "a/.." is refused at its second one, while "a..b" passes.
  while (start <= folder.size()) {
    std::size_t end = folder.find(kPathSeparator, start);
    if (end == std::string::npos) end = folder.size();
    if (folder.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == kPathSeparator) return dir + name;
  return dir + kPathSeparator + name;
}

}  // namespace pixtrel::engine
