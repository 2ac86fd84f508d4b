/*
 * Foretells how a run would make folders and name files, by laying remembered results over the
 * real disk. MakeDirectory walks the path's existing part, then MakeNormal records the levels it
 * would create in directories_, which CreationError also consults. TakeName does the same for
 * files through files_, so later answers depend on earlier calls to the same object.
 */
#include "engine/dry_run_disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/numbered_names.h"
#include "engine/paths.h"
#include "engine/save_directory.h"

namespace pixtrel::engine {

namespace fs = std::filesystem;

namespace {

// Gives one spelling per folder for use as a key: "out//x/../a/" becomes "out/a/", then "out/a"
// once the trailing separator is dropped. The root has no relative part and stays whole. The work
// is on text alone, so symbolic links are not resolved.
std::string Normal(const std::string& path) {
  fs::path normal = fs::path(path).lexically_normal();
  if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
  return normal.empty() ? std::string(".") : normal.string();
}

// `path` as written up to the level whose normal form is `level`, so that a message names the
// level as the run's own walk does.
std::string AsWritten(const std::string& path, const std::string& level) {
  // Tries ever longer prefixes: for "out//a/b" and level "out/a", "out" and "out/" fail and
  // "out//a" is returned.
  for (std::size_t end = path.find(kPathSeparator);; end = path.find(kPathSeparator, end + 1)) {
    const std::string prefix = path.substr(0, end);
    if (!prefix.empty() && Normal(prefix) == level) return prefix;
    if (end == std::string::npos) return level;
  }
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
  std::string failed;
  if (const int error = MakeNormal(Normal(path), failed)) {
    if (why != nullptr) {
      *why = "cannot make '" + AsWritten(path, failed) + "': " + std::strerror(error);
    }
    return false;
  }
  return true;
}

// As create_directories: each missing level is made in its parent, which must be there and take
// new entries.
int DryRunDisk::MakeNormal(const std::string& path, std::string& failed) {
  // A level already recorded is not on the disk, so stat would not find it.
  if (directories_.count(path) != 0) return 0;
  failed = path;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  if (errno != ENOENT) return errno;
  const fs::path parent_path = fs::path(path).parent_path();
  const std::string parent = parent_path.empty() ? std::string(".") : parent_path.string();
  // "." and "/" are their own parents; stopping here ends the recursion.
  if (parent == path) return ENOENT;
  if (const int error = MakeNormal(parent, failed)) return error;
  // The recursive call left the parent's name here, so this level is put back before its own
  // check.
  failed = path;
  // Only a parent really on the disk can be asked for its permissions; one that is merely recorded
  // is taken as writable.
  if (directories_.count(parent) == 0 && ::access(parent.c_str(), W_OK | X_OK) != 0) return errno;
  directories_.insert(path);
  return 0;
}

int DryRunDisk::CreationError(const std::string& dir) const {
  const std::string where = dir.empty() ? std::string(".") : Normal(dir);
  if (directories_.count(where) != 0) return 0;
  return ::access(where.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

bool DryRunDisk::Taken(const std::string& path) const {
  struct stat st {};
  // lstat does not follow links, so a dangling symbolic link still takes its name.
  return files_.count(path) != 0 || ::lstat(path.c_str(), &st) == 0;
}

std::string DryRunDisk::TakeName(const std::string& name) {
  return TakeFreeName(name, &numbers_, AT_FDCWD, [this](const std::string& candidate) {
    // Inserting claims the candidate, so a later photo wanting the same name finds it taken though
    // no file was written.
    return !Taken(candidate) && files_.insert(candidate).second;
  });
}

}  // namespace pixtrel::engine
