#include "engine/save_directory.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <vector>

#include "engine/paths.h"

namespace pixtrel::engine {

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) ::close(fd_);
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.Release();
  }
  return *this;
}

int WriteAll(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  std::size_t written = 0;
  while (written < size) {
    const ssize_t n = ::write(fd, bytes + written, size - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    written += static_cast<std::size_t>(n);
  }
  return 0;
}

namespace {

// As many as the kernel follows in one path lookup.
constexpr int kMaxLinks = 40;

// Tries to make a missing level this often when someone else removes it as fast as it is made.
constexpr int kMakeAttempts = 5;

constexpr int kDirectoryFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

struct Step {
  std::string name;   // one component
  std::string shown;  // the path up to and including it, for messages
  bool through_link;  // part of a link's target: never made
};

// Puts the components of `text` in front of `steps`, in order; "" and "." components are the
// directory itself and are left out.
void PushPath(std::deque<Step>& steps, const std::string& text, const std::string& shown_before,
              bool through_link) {
  std::vector<Step> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(kPathSeparator, start);
    if (end == std::string::npos) end = text.size();
    std::string name = text.substr(start, end - start);
    if (!name.empty() && name != ".") {
      parts.push_back({std::move(name), shown_before + text.substr(0, end), through_link});
    }
    start = end + 1;
  }
  steps.insert(steps.begin(), parts.begin(), parts.end());
}

[[noreturn]] void Fail(const char* what, const std::string& shown, int error) {
  throw DirectoryError(std::string(what) + " '" + shown + "': " + std::strerror(error));
}

UniqueFd OpenRoot(bool absolute, const std::string& shown) {
  UniqueFd fd(::open(absolute ? "/" : ".", kDirectoryFlags));
  if (fd.Get() < 0) Fail("cannot enter", shown, errno);
  return fd;
}

// Refuses the link `link` found in `dir` where another user may have planted it.
void CheckLink(int dir, const struct stat& link, const std::string& shown) {
  struct stat parent {};
  if (::fstat(dir, &parent) != 0) Fail("cannot enter", shown, errno);
  constexpr mode_t kOpenToAll = S_ISVTX | S_IWOTH;
  if ((parent.st_mode & kOpenToAll) == kOpenToAll && link.st_uid != ::geteuid() &&
      link.st_uid != parent.st_uid) {
    throw DirectoryError("the symbolic link '" + shown +
                         "' is not followed: it is in a sticky, world-writable directory and "
                         "belongs to neither this user nor the directory's owner");
  }
}

std::string ReadLink(int dir, const std::string& name, const std::string& shown) {
  char target[PATH_MAX];
  const ssize_t n = ::readlinkat(dir, name.c_str(), target, sizeof target);
  if (n < 0) Fail("cannot read the link", shown, errno);
  if (static_cast<std::size_t>(n) == sizeof target) Fail("cannot follow", shown, ENAMETOOLONG);
  return std::string(target, static_cast<std::size_t>(n));
}

}  // namespace

UniqueFd OpenSaveDirectory(const std::string& path, DirectoryWalk walk) {
  const bool absolute = !path.empty() && path.front() == kPathSeparator;
  UniqueFd dir = OpenRoot(absolute, absolute ? "/" : ".");
  std::deque<Step> steps;
  PushPath(steps, path, "", false);
  int links = 0;
  while (!steps.empty()) {
    const Step step = std::move(steps.front());
    steps.pop_front();
    const char* name = step.name.c_str();
    for (int attempt = 1;; ++attempt) {
      // ".." is never a link, and leads where the kernel's lookup of the same text would.
      const int fd = ::openat(dir.Get(), name, kDirectoryFlags | O_NOFOLLOW);
      if (fd >= 0) {
        dir = UniqueFd(fd);
        break;
      }
      int error = errno;
      if (error == ENOENT && !step.through_link && walk != DirectoryWalk::kEnter) {
        if (walk == DirectoryWalk::kExisting) return dir;
        // Made a moment ago by someone else, or a dangling link: the next open tells which.
        if (::mkdirat(dir.Get(), name, 0777) == 0 || errno == EEXIST) {
          if (attempt < kMakeAttempts) continue;
        } else {
          Fail("cannot make", step.shown, errno);
        }
      }
      if (error == ENOTDIR || error == ELOOP) {
        struct stat st {};
        if (::fstatat(dir.Get(), name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
          error = errno;
        } else if (S_ISLNK(st.st_mode)) {
          CheckLink(dir.Get(), st, step.shown);
          if (++links > kMaxLinks) Fail("cannot enter", step.shown, ELOOP);
          const std::string target = ReadLink(dir.Get(), step.name, step.shown);
          // The link can no longer be swapped for another by someone the check did not allow:
          // in a sticky directory only the link's owner and the directory's may remove it.
          if (target.front() == kPathSeparator) dir = OpenRoot(true, step.shown);
          PushPath(steps, target, step.shown + " -> ", true);
          break;
        } else {
          error = ENOTDIR;
        }
      }
      Fail("cannot enter", step.shown, error);
    }
  }
  return dir;
}

}  // namespace pixtrel::engine
