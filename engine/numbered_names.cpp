#include "engine/numbered_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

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

// The numbers to try for a taken name, from `first` up, leaving out (once a good many have been
// tried) those the directory lists. A number left out was taken a moment ago; one handed out may
// have been taken since, which the caller finds out when it creates the file.
class NumberedNames {
 public:
  NumberedNames(const std::string& name, long long first, int dir_fd)
      : dir_(ExtractFileDir(name)),
        base_(ExtractBaseName(name)),
        ext_(ExtractFileExt(name)),
        dir_fd_(dir_fd),
        n_(first) {
    struct stat st {};
    const long long size = ::fstatat(dir_fd_, Where(), &st, 0) == 0 ? st.st_size : 0;
    read_at_ = first + std::max(kMinTries, size / kDirectoryBytesPerTry);
  }

  long long Next() {
    if (!read_ && n_ >= read_at_) ReadDirectory();
    // A directory read while it changes may list an entry twice.
    while (next_taken_ < taken_.size() && taken_[next_taken_] <= n_) {
      if (taken_[next_taken_] == n_) ++n_;
      ++next_taken_;
    }
    return n_++;
  }

  std::string Name(long long n) const {
    return dir_ + base_ + "(" + std::to_string(n) + ")" + ext_;
  }

 private:
  // The directory relative to dir_fd_: itself when that is the directory, else the name's text.
  const char* Where() const {
    if (dir_fd_ != AT_FDCWD) return ".";
    return dir_.empty() ? "." : dir_.c_str();
  }

  void ReadDirectory() {
    read_ = true;
    const int fd = ::openat(dir_fd_, Where(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(fd), &::closedir);
    if (dir == nullptr) {
      ::close(fd);
      return;
    }
    // A read error ends the listing early; the names not seen are then tried one by one.
    while (const dirent* entry = ::readdir(dir.get())) {
      const long long n = NumberOf(entry->d_name, base_, ext_);
      if (n >= n_) taken_.push_back(n);
    }
    std::sort(taken_.begin(), taken_.end());
  }

  std::string dir_;
  std::string base_;
  std::string ext_;
  int dir_fd_;
  long long n_;
  long long read_at_;  // the number at which the directory is read
  bool read_ = false;
  std::vector<long long> taken_;  // the numbers listed, ascending
  std::size_t next_taken_ = 0;
};

}  // namespace

long long NumberMemory::First(const std::string& name) const {
  std::lock_guard lock(mutex_);
  const auto it = next_.find(name);
  return it == next_.end() ? 2 : it->second;
}

void NumberMemory::Took(const std::string& name, long long n) {
  std::lock_guard lock(mutex_);
  long long& next = next_.try_emplace(name, 2).first->second;
  next = std::max(next, n + 1);
}

std::optional<std::string> FindTakenName(const std::string& name, NumberMemory* memory, int dir_fd,
                                         const std::function<bool(const std::string&)>& accept) {
  const auto taken = [dir_fd](const std::string& candidate) {
    struct stat st {};
    const std::string leaf = ExtractFileName(candidate);
    return dir_fd >= 0 ? ::fstatat(dir_fd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0
                       : ::lstat(candidate.c_str(), &st) == 0;
  };
  if (!taken(name)) return std::nullopt;
  if (accept(name)) return name;
  // Numbered one by one, without the directory's listing, which would leave out the taken names.
  const NumberedNames numbered(name, 0, dir_fd);
  for (long long n = memory != nullptr ? memory->First(name) : 2;; ++n) {
    std::string candidate = numbered.Name(n);
    if (!taken(candidate)) return std::nullopt;
    if (accept(candidate)) {
      if (memory != nullptr) memory->Took(name, n);
      return candidate;
    }
  }
}

std::string TakeFreeName(const std::string& name, NumberMemory* memory, int dir_fd,
                         const std::function<bool(const std::string&)>& take) {
  if (take(name)) return name;
  NumberedNames numbered(name, memory != nullptr ? memory->First(name) : 2, dir_fd);
  for (;;) {
    const long long n = numbered.Next();
    std::string candidate = numbered.Name(n);
    if (take(candidate)) {
      if (memory != nullptr) memory->Took(name, n);
      return candidate;
    }
  }
}

}  // namespace pixtrel::engine
