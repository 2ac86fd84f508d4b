#pragma once

#include <string>

#include "imaging/paths.h"

namespace pixtrel::engine {

// The separator rule and the parts of a path, kept with the loader that picks a decoder by the
// extension (imaging/paths.h).
using imaging::ExtractBaseName;
using imaging::ExtractFileDir;
using imaging::ExtractFileExt;
using imaging::ExtractFileName;
using imaging::kPathSeparator;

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
