#include "engine/dry_run_disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "engine/numbered_names.h"
#include "engine/save_directory.h"

namespace pixtrel::engine {

namespace fs = std::filesystem;

namespace {

std::string Normal(const std::string& path) {
  fs::path normal = fs::path(path).lexically_normal();
  if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
  return normal.empty() ? std::string(".") : normal.string();
}

}  // namespace

bool DryRunDisk::MakeDirectory(const std::string& path, std::string* why) {
  if (path.empty()) return false;
  if (entered_.count(path) == 0) {
    try {
      OpenSaveDirectory(path, DirectoryWalk::kExisting);
    } catch (const DirectoryError& e) {
      if (why != nullptr) *why = e.what();
      return false;
    }
    entered_.insert(path);
  }
  return MakeNormal(Normal(path));
}

// As create_directories: each missing level is made in its parent, which must be there and take
// new entries.
bool DryRunDisk::MakeNormal(const std::string& path) {
  if (directories_.count(path) != 0) return true;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  if (errno != ENOENT) return false;
  const fs::path parent_path = fs::path(path).parent_path();
  const std::string parent = parent_path.empty() ? std::string(".") : parent_path.string();
  if (parent == path || !MakeNormal(parent)) return false;
  if (directories_.count(parent) == 0 && ::access(parent.c_str(), W_OK | X_OK) != 0) return false;
  directories_.insert(path);
  return true;
}

int DryRunDisk::CreationError(const std::string& dir) const {
  const std::string where = dir.empty() ? std::string(".") : Normal(dir);
  if (directories_.count(where) != 0) return 0;
  return ::access(where.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

bool DryRunDisk::Taken(const std::string& path) const {
  struct stat st {};
  return files_.count(path) != 0 || ::lstat(path.c_str(), &st) == 0;
}

std::string DryRunDisk::TakeName(const std::string& name) {
  return TakeFreeName(name, &numbers_, AT_FDCWD, [this](const std::string& candidate) {
    return !Taken(candidate) && files_.insert(candidate).second;
  });
}

}  // namespace pixtrel::engine
