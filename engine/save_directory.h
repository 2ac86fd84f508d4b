#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

// Entering and making the directories outputs are written into, one level at a time, so that a
// symbolic link another user planted on the way is not followed and the file is then created in
// the very directory that was checked.
namespace pixtrel::engine {

// A directory that could not be entered or made; the message names it and says why.
class DirectoryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An open file descriptor, closed when the object goes.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd();
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  int Get() const { return fd_; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_ = -1;
};

// Writes the `size` bytes at `data` to `fd` whole, going on after a short write or a signal; 0, or
// the errno value of the write that failed.
int WriteAll(int fd, const void* data, std::size_t size);

enum class DirectoryWalk {
  kEnter,     // every level must be there
  kMake,      // missing levels are made (mode 0777 less the umask), as "mkdir -p" does
  kExisting,  // the walk stops at the first missing level, which the caller would make
};

// Opens the directory `path` ("" or "." for the working directory) from "/" or the working
// directory, one component at a time, and returns an O_PATH descriptor of it (for kExisting, of
// the deepest level that is there) to create files relative to. A symbolic link on the way is
// followed, its target walked by the same rules, unless it is in a sticky, world-writable
// directory and belongs to neither the effective user nor that directory's owner: anyone may
// have planted such a link (the rule of the kernel's fs.protected_symlinks, applied here whatever
// that setting). Levels reached through a link are not made: a link must lead to a directory that
// is there. At most 40 links are followed. Throws DirectoryError naming the directory that could
// not be entered or made and why (a refused link by its path). Thread safe.
UniqueFd OpenSaveDirectory(const std::string& path, DirectoryWalk walk);

}  // namespace pixtrel::engine
