#include "engine/numbered_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string_view>

#include "engine/paths.h"

namespace pixtrel::engine {

namespace {

// Trying a name (a link() that fails) costs about what reading half a kibibyte of directory costs,
// counted in the size stat() gives a directory (measured on ext4 and tmpfs, within a factor of
// two). So the directory is read once as many names have been tried as it has half kibibytes: a
// save costs at most about twice what the cheaper way would have, be the folder huge with few
// names taken or small with many.
constexpr long long kDirectoryBytesPerTry = 512;
// Below this, trying names one by one is cheap whatever the folder.
constexpr long long kMinTries = 8;

// More digits than this cannot be a number the search ever reaches (and would overflow).
constexpr std::size_t kMaxDigits = 18;

// n when `entry` is "<base>(<n>)<ext>" with n written as the search writes it (no sign, no leading
// zero), else 0.
long long NumberOf(std::string_view entry, std::string_view base, std::string_view ext) {
  if (entry.size() < base.size() + ext.size() + 3 || !entry.starts_with(base) ||
      !entry.ends_with(ext)) {
    return 0;
  }
  entry = entry.substr(base.size(), entry.size() - base.size() - ext.size());
  if (entry.front() != '(' || entry.back() != ')') return 0;
  const std::string_view digits = entry.substr(1, entry.size() - 2);
  if (digits.size() > kMaxDigits || digits.front() == '0') return 0;
  long long n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

const char* DirectoryPath(const std::string& dir) { return dir.empty() ? "." : dir.c_str(); }

}  // namespace

NumberedNames::NumberedNames(const std::string& name)
    : dir_(ExtractFileDir(name)), base_(ExtractBaseName(name)), ext_(ExtractFileExt(name)) {
  struct stat st {};
  const long long size = ::stat(DirectoryPath(dir_), &st) == 0 ? st.st_size : 0;
  read_at_ = 2 + std::max(kMinTries, size / kDirectoryBytesPerTry);
}

void NumberedNames::ReadDirectory() {
  read_ = true;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(DirectoryPath(dir_)), &::closedir);
  if (dir == nullptr) return;
  // A read error ends the listing early; the names not seen are then tried one by one.
  while (const dirent* entry = ::readdir(dir.get())) {
    const long long n = NumberOf(entry->d_name, base_, ext_);
    if (n >= n_) taken_.push_back(n);
  }
  std::sort(taken_.begin(), taken_.end());
}

std::string NumberedNames::Next() {
  if (!read_ && n_ >= read_at_) ReadDirectory();
  // A directory read while it changes may list an entry twice.
  while (next_taken_ < taken_.size() && taken_[next_taken_] <= n_) {
    if (taken_[next_taken_] == n_) ++n_;
    ++next_taken_;
  }
  return dir_ + base_ + "(" + std::to_string(n_++) + ")" + ext_;
}

}  // namespace pixtrel::engine
