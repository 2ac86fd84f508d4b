#pragma once

#include <string>

// The only place that knows the path separator: the directory part of a path runs up to and
// including its last "/", the file name part is the rest.
namespace pixtrel::engine {

inline constexpr char kPathSeparator = '/';

std::string ExtractFileDir(const std::string& path);   // "/a/b.jpg" -> "/a/"; "b.jpg" -> ""
std::string ExtractFileName(const std::string& path);  // "/a/b.jpg" -> "b.jpg"
// The extension of the file name part from its last "." ("." included); "" when it has none.
std::string ExtractFileExt(const std::string& path);
// The file name part without its extension: "/a/arch.tar.gz" -> "arch.tar".
std::string ExtractBaseName(const std::string& path);

std::string ToLowerAscii(std::string text);

// A sub-folder that stays inside whatever directory it is put below: "" or a relative path with no
// ".." among its components ("2023/summer", "a//b/."). Absolute paths and any ".." are refused.
bool IsContainedSubFolder(const std::string& folder);
// What IsContainedSubFolder asks, for messages.
inline constexpr char kSubFolderRule[] = "it must be a relative path without '..'";

// `dir` + "/" + `name`, without doubling a separator `dir` already ends with; `name` alone when
// `dir` is empty.
std::string JoinPath(const std::string& dir, const std::string& name);

}  // namespace pixtrel::engine
