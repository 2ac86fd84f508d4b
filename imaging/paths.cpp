/*
 * Cuts a path after its last separator and the name before its last dot, so directory, base name
 * and extension joined give the path back.
 */
#include "imaging/paths.h"

namespace pixtrel::imaging {

namespace {

std::size_t NameStart(const std::string& path) {
  const auto slash = path.rfind(kPathSeparator);
  return slash == std::string::npos ? 0 : slash + 1;
}

}  // namespace

std::string ExtractFileDir(const std::string& path) { return path.substr(0, NameStart(path)); }

std::string ExtractFileName(const std::string& path) { return path.substr(NameStart(path)); }

std::string ExtractFileExt(const std::string& path) {
  // Without the directory, the dot in "/a.d/b" cannot start an extension.
  const std::string name = ExtractFileName(path);
  const auto dot = name.rfind('.');
  // A leading dot counts: ".rc" is all extension, leaving an empty base name.
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string ExtractBaseName(const std::string& path) {
  const std::string name = ExtractFileName(path);
  return name.substr(0, name.size() - ExtractFileExt(name).size());
}

}  // namespace pixtrel::imaging
