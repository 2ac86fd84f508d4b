#pragma once

#include <string>

// The only place that knows the path separator: the directory part of a path runs up to and
// including its last "/", the file name part is the rest. The engine has these under the same
// names (engine/paths.h).
namespace pixtrel::imaging {

inline constexpr char kPathSeparator = '/';

std::string ExtractFileDir(const std::string& path);   // "/a/b.jpg" -> "/a/"; "b.jpg" -> ""
std::string ExtractFileName(const std::string& path);  // "/a/b.jpg" -> "b.jpg"
// The extension of the file name part from its last "." ("." included); "" when it has none.
std::string ExtractFileExt(const std::string& path);
// The file name part without its extension: "/a/arch.tar.gz" -> "arch.tar".
std::string ExtractBaseName(const std::string& path);

}  // namespace pixtrel::imaging
