#include "engine/output.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "engine/entries.h"
#include "engine/numbered_names.h"
#include "engine/paths.h"
#include "imaging/formats.h"

namespace pixtrel::engine {

namespace {

constexpr char kTempPrefix[] = ".pixtrel-";
constexpr char kTempSuffix[] = ".part";
constexpr std::size_t kTempTagLength = 6;

[[noreturn]] void ThrowErrno(int error) { throw WriteError(std::strerror(error)); }

void WriteAll(int fd, const ByteBuffer& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno);
    }
    written += static_cast<std::size_t>(n);
  }
}

bool IsAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Six random letters and digits for a temporary file's name.
std::string RandomTag() {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char random[kTempTagLength] = {};
  std::size_t got = 0;
  while (got < sizeof random) {
    const ssize_t n = ::getrandom(random + got, sizeof random - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno);
    }
    got += static_cast<std::size_t>(n);
  }
  std::string tag;
  for (unsigned char r : random) tag += kChars[r % (sizeof kChars - 1)];
  return tag;
}

// Whether `name` is exactly ".pixtrel-<digits>-XXXXXX.part", the name of our temporary files.
bool IsTempName(std::string_view name) {
  const std::string_view prefix = kTempPrefix, suffix = kTempSuffix;
  if (name.size() < prefix.size() + suffix.size() || !name.starts_with(prefix) ||
      !name.ends_with(suffix)) {
    return false;
  }
  name = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  const std::size_t dash = name.find('-');
  if (dash == 0 || dash == std::string_view::npos || name.size() - dash - 1 != kTempTagLength) {
    return false;
  }
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (i < dash ? !(c >= '0' && c <= '9') : i > dash && !IsAlnum(c)) return false;
  }
  return true;
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// Removes from `dir` the temporary files of runs that were killed while writing there. A live
// temporary file is locked from its creation until it is removed (StagedFile), by whatever process
// or machine writes it, so one that can be locked here is left over; a pid in the name would tell
// nothing, since pids are reused and differ between machines and containers. Files that cannot be
// opened or locked are left alone.
void RemoveLeftoverTempFiles(const std::string& dir) {
  const std::unique_ptr<DIR, DirCloser> listing(::opendir(dir.c_str()));
  if (!listing) return;
  const int dir_fd = ::dirfd(listing.get());
  while (const dirent* entry = ::readdir(listing.get())) {
    if (!IsTempName(entry->d_name)) continue;
    const int fd = ::openat(dir_fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat locked {
    }, named{};
    // The name must still be the file locked: another run may have removed it and a new file
    // taken the name meanwhile.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &locked) == 0 &&
        S_ISREG(locked.st_mode) &&
        ::fstatat(dir_fd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == locked.st_dev && named.st_ino == locked.st_ino) {
      ::unlinkat(dir_fd, entry->d_name, 0);
    }
    ::close(fd);
  }
}

// The whole image, written before it has a name: an unnamed file (O_TMPFILE) in the target
// directory where the file system has them, else a temporary file named
// ".pixtrel-<pid>-XXXXXX.part". Linking gives it its final name in one step, so a reader, a crash
// or a kill never sees a partial file under that name, and link() fails on a taken name instead of
// replacing it. Either file is created with the mode the kernel gives any new file (0666 less the
// umask, or the directory's default ACL), so the process's umask is never touched.
class StagedFile {
 public:
  StagedFile(const std::string& dir, const ByteBuffer& bytes) : dir_(dir.empty() ? "." : dir) {
    fd_ = ::open(dir_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ < 0) {
      if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) ThrowErrno(errno);
      RemoveLeftoverTempFiles(dir_);
      CreateNamed(dir);
    }
    try {
      WriteAll(fd_, bytes);
      // The data must be on disk before a name points at it: after a crash of the machine, a
      // name linked to a file still in the page cache can show an empty or partial file.
      if (::fsync(fd_) != 0) ThrowErrno(errno);
    } catch (...) {
      // The destructor does not run for a constructor that throws.
      Discard();
      throw;
    }
  }

  ~StagedFile() { Discard(); }
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Gives the file the name `path`. False when the name is taken by anything (a file, a directory,
  // a link, dangling or not, or a file that appeared a moment ago); throws WriteError otherwise.
  bool LinkTo(const std::string& path) {
    int rc;
    if (temp_path_.empty()) {
      const std::string self = "/proc/self/fd/" + std::to_string(fd_);
      rc = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW);
    } else {
      rc = ::link(temp_path_.c_str(), path.c_str());
    }
    if (rc == 0) {
      SyncDirectory();
      return true;
    }
    if (errno == EEXIST) return false;
    ThrowErrno(errno);
  }

 private:
  // ".pixtrel-<pid>-XXXXXX.part", locked for as long as it lives so that RemoveLeftoverTempFiles
  // leaves it alone.
  void CreateNamed(const std::string& dir) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string path =
          dir + kTempPrefix + std::to_string(::getpid()) + "-" + RandomTag() + kTempSuffix;
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0) {
        if (errno == EEXIST) continue;
        ThrowErrno(errno);
      }
      // Where the file system has no locks, no other run can lock the file either, and so none
      // removes it. Another run may have found the file before the lock and removed it: then
      // it has no name left, and another is made.
      (void)::flock(fd, LOCK_EX);
      struct stat st {};
      if (::fstat(fd, &st) == 0 && st.st_nlink == 0) {
        ::close(fd);
        continue;
      }
      fd_ = fd;
      temp_path_ = path;
      return;
    }
    ThrowErrno(EEXIST);
  }

  // The new name must outlive a crash as well once the file is reported written. A failure here
  // is not reported: the file is in place, and the pair did write it.
  void SyncDirectory() {
    const int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
  }

  // Closing the unnamed file frees it; a named temporary file is removed while still locked.
  void Discard() {
    if (!temp_path_.empty()) ::unlink(temp_path_.c_str());
    temp_path_.clear();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  std::string dir_;  // "." for the current directory
  int fd_ = -1;
  std::string temp_path_;
};

}  // namespace

std::string ChooseOutputExtension(const std::string& photo_path, const std::string& same_format,
                                  const std::string& file_format) {
  return ToLowerAscii(IsFlagSet(same_format) ? ExtractFileExt(photo_path) : file_format);
}

const imaging::Format* OutputFormat(const std::string& extension) {
  if (extension.empty() || extension.front() != '.') return nullptr;
  const imaging::Format* format = imaging::FindFormat(std::string_view(extension).substr(1));
  return format != nullptr && format->encode != nullptr ? format : nullptr;
}

bool EncodeForExtension(const Bitmap& canvas, const std::string& extension,
                        const imaging::EncodeSettings& settings, ByteBuffer& out) {
  const imaging::Format* format = OutputFormat(extension);
  if (format == nullptr) return false;
  out = format->encode(canvas, settings);
  return true;
}

void SaveGraphicUnique(const ByteBuffer& bytes, std::string& name) {
  StagedFile file(ExtractFileDir(name), bytes);
  if (file.LinkTo(name)) return;
  NumberedNames numbered(name);
  std::string candidate;
  do {
    candidate = numbered.Next();
  } while (!file.LinkTo(candidate));
  name = candidate;
}

}  // namespace pixtrel::engine
