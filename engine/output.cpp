#include "engine/output.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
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
#include "engine/save_directory.h"
#include "imaging/formats.h"

namespace pixtrel::engine {

namespace {

constexpr char kTempPrefix[] = ".pixtrel-";
constexpr char kTempSuffix[] = ".part";
constexpr std::size_t kTempTagLength = 6;

[[noreturn]] void ThrowErrno(int error) { throw WriteError(std::strerror(error)); }

// The data must be on disk before a name points at it: after a crash of the machine, a name
// linked to a file still in the page cache can show an empty or partial file.
int WriteAndSync(int fd, const ByteBuffer& bytes) {
  if (const int error = WriteAll(fd, bytes.data(), bytes.size())) return error;
  return ::fsync(fd) == 0 ? 0 : errno;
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

// Removes from the directory `dir_fd` the temporary files of runs that were killed while writing
// there. A live temporary file is locked from its creation until it is removed (StagedFile), by
// whatever process or machine writes it, so one that can be locked here is left over; a pid in the
// name would tell nothing, since pids are reused and differ between machines and containers.
// Files that cannot be opened or locked are left alone.
void RemoveLeftoverTempFiles(int dir_fd) {
  const int list_fd = ::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (list_fd < 0) return;
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(list_fd), &::closedir);
  if (!listing) {
    ::close(list_fd);
    return;
  }
  while (const dirent* entry = ::readdir(listing.get())) {
    if (!IsTempName(entry->d_name)) continue;
    const int fd = ::openat(list_fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat locked {
    }, named{};
    // The name must still be the file locked: another run may have removed it and a new file
    // taken the name meanwhile.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &locked) == 0 &&
        S_ISREG(locked.st_mode) &&
        ::fstatat(list_fd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == locked.st_dev && named.st_ino == locked.st_ino) {
      ::unlinkat(list_fd, entry->d_name, 0);
    }
    ::close(fd);
  }
}

// The errors by which a way of naming a staged file says it cannot be used here (no links on
// this file system, no /proc, no privilege for AT_EMPTY_PATH), unlike those that any way of
// writing the file would meet as well (a full disk, a read-only file system, a name too long).
bool WayRefused(int error) {
  switch (error) {
    case EPERM:
    case EACCES:
    case ENOENT:
    case EOPNOTSUPP:
    case ENOSYS:
    case EINVAL:
    case EXDEV:
    case EMLINK:
      return true;
    default:
      return false;
  }
}

// The whole image, written before it has a name, in the directory `dir_fd`: an unnamed file
// (O_TMPFILE) where the file system has them, else a temporary file named
// ".pixtrel-<pid>-XXXXXX.part". Linking gives it its final name in one step, so a reader, a crash
// or a kill never sees a partial file under that name, and a link fails on a taken name instead
// of replacing it. Where the file system has no links, a named temporary file is renamed with
// RENAME_NOREPLACE, which is as safe; where that is refused too, nothing is staged and each name
// tried is created exclusively. Every file is created with the mode asked for, which the kernel
// masks with the umask (or the directory's default ACL), so the process's umask is never touched.
class StagedFile {
 public:
  StagedFile(int dir_fd, const ByteBuffer& bytes, mode_t mode, SaveMemory* memory)
      : dir_fd_(dir_fd), bytes_(bytes), mode_(mode), memory_(memory) {
    struct stat dir {};
    if (::fstat(dir_fd_, &dir) != 0) Throw(errno);
    device_ = dir.st_dev;
    if (memory_ != nullptr && memory_->LinksRefused(device_)) {
      way_ = Way::kCreate;
      return;
    }
    if (memory_ == nullptr || !memory_->UnnamedFilesRefused()) {
      fd_ = ::openat(dir_fd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode_);
      if (fd_ >= 0) {
        way_ = Way::kUnnamed;
        WriteStaged();
        return;
      }
      if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) Throw(errno);
    }
    StageNamed();
  }

  ~StagedFile() { Discard(); }
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Gives the file the name `leaf` in the directory. False when the name is taken by anything (a
  // file, a directory, a link, dangling or not, or a file that appeared a moment ago); throws
  // WriteError otherwise.
  bool TakeName(const std::string& leaf) {
    for (;;) {
      switch (way_) {
        case Way::kUnnamed:
          if (!empty_path_refused_) {
            if (Named(::linkat(fd_, "", dir_fd_, leaf.c_str(), AT_EMPTY_PATH))) return true;
            if (errno == EEXIST) return false;
            if (!WayRefused(errno)) Throw(errno);
            // Only a process that may look up any file may link a descriptor itself.
            empty_path_refused_ = true;
          }
          {
            const std::string self = "/proc/self/fd/" + std::to_string(fd_);
            if (Named(::linkat(AT_FDCWD, self.c_str(), dir_fd_, leaf.c_str(), AT_SYMLINK_FOLLOW))) {
              return true;
            }
            const int error = errno;
            if (error == EEXIST) return false;
            // With /proc there, a missing file is the directory, gone meanwhile.
            if (!WayRefused(error) || (error == ENOENT && ::access("/proc/self/fd", F_OK) == 0)) {
              Throw(error);
            }
            unnamed_error_ = error;
            unnamed_failure_ = "an unnamed file could not be named through /proc/self/fd: " +
                               std::string(std::strerror(error));
          }
          // No /proc here (a chroot, a sandbox): stage the bytes again in a file with a name, as
          // the run's later saves will from the start.
          if (memory_ != nullptr && unnamed_error_ == ENOENT) memory_->RefuseUnnamedFiles();
          Discard();
          StageNamed();
          continue;
        case Way::kNamed:
          if (!link_refused_) {
            if (Named(::linkat(dir_fd_, temp_name_.c_str(), dir_fd_, leaf.c_str(), 0))) {
              return true;
            }
            if (errno == EEXIST) return false;
            if (!WayRefused(errno)) Throw(errno);
            link_refused_ = true;
          }
          if (Named(::renameat2(dir_fd_, temp_name_.c_str(), dir_fd_, leaf.c_str(),
                                RENAME_NOREPLACE))) {
            temp_name_.clear();  // the name it had is gone with the rename
            return true;
          }
          if (errno == EEXIST) return false;
          if (!WayRefused(errno)) Throw(errno);
          if (memory_ != nullptr) memory_->RefuseLinks(device_);
          Discard();
          way_ = Way::kCreate;
          continue;
        case Way::kCreate:
          return CreateExclusively(leaf);
      }
    }
  }

 private:
  enum class Way { kUnnamed, kNamed, kCreate };

  [[noreturn]] void Throw(int error) const {
    std::string message = std::strerror(error);
    if (!unnamed_failure_.empty()) message += " (" + unnamed_failure_ + ")";
    throw WriteError(message);
  }

  bool Named(int rc) {
    if (rc != 0) return false;
    SyncDirectory();
    return true;
  }

  void WriteStaged() {
    if (const int error = WriteAndSync(fd_, bytes_)) {
      Discard();
      Throw(error);
    }
  }

  void StageNamed() {
    RemoveLeftoverTempFiles(dir_fd_);
    CreateNamed();
    way_ = Way::kNamed;
    WriteStaged();
  }

  // ".pixtrel-<pid>-XXXXXX.part", locked for as long as it lives so that RemoveLeftoverTempFiles
  // leaves it alone.
  void CreateNamed() {
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string name =
          kTempPrefix + std::to_string(::getpid()) + "-" + RandomTag() + kTempSuffix;
      const int fd = ::openat(dir_fd_, name.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_);
      if (fd < 0) {
        if (errno == EEXIST) continue;
        Throw(errno);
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
      temp_name_ = name;
      return;
    }
    Throw(EEXIST);
  }

  // The name is the file from the moment it is created; a write that fails takes the name away
  // again (while it is still the file this call created).
  bool CreateExclusively(const std::string& leaf) {
    const int fd = ::openat(dir_fd_, leaf.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_);
    if (fd < 0) {
      if (errno == EEXIST) return false;
      Throw(errno);
    }
    if (const int error = WriteAndSync(fd, bytes_)) {
      struct stat created {
      }, named{};
      if (::fstat(fd, &created) == 0 &&
          ::fstatat(dir_fd_, leaf.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
          created.st_dev == named.st_dev && created.st_ino == named.st_ino) {
        ::unlinkat(dir_fd_, leaf.c_str(), 0);
      }
      ::close(fd);
      Throw(error);
    }
    ::close(fd);
    SyncDirectory();
    return true;
  }

  // The new name must outlive a crash as well once the file is reported written. A failure here
  // is not reported: the file is in place, and the pair did write it.
  void SyncDirectory() {
    const int fd = ::openat(dir_fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
  }

  // Closing the unnamed file frees it; a named temporary file is removed while still locked.
  void Discard() {
    if (!temp_name_.empty()) ::unlinkat(dir_fd_, temp_name_.c_str(), 0);
    temp_name_.clear();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  const int dir_fd_;
  const ByteBuffer& bytes_;
  const mode_t mode_;
  SaveMemory* const memory_;
  dev_t device_ = 0;
  Way way_ = Way::kCreate;
  int fd_ = -1;
  std::string temp_name_;  // in the directory, while the named temporary file has it
  bool empty_path_refused_ = false;
  bool link_refused_ = false;
  int unnamed_error_ = 0;        // why an unnamed file could not be named, if it could not
  std::string unnamed_failure_;  // the same for a person
};

}  // namespace

std::string ChooseOutputExtension(const std::string& photo_path, const std::string& same_format,
                                  const std::string& file_format) {
  if (!IsFlagSet(same_format)) return ToLowerAscii(file_format);
  const std::string own = ToLowerAscii(ExtractFileExt(photo_path));
  const imaging::Format* format =
      own.size() > 1 ? imaging::FindFormat(std::string_view(own).substr(1)) : nullptr;
  if (format != nullptr && !format->same_format_extension.empty()) {
    return std::string(1, '.').append(format->same_format_extension);
  }
  return own;
}

const imaging::Format* OutputFormat(const std::string& extension, bool same_format) {
  if (extension.empty() || extension.front() != '.') return nullptr;
  const imaging::Format* format = imaging::FindFormat(std::string_view(extension).substr(1));
  if (format == nullptr || format->encode == nullptr) return nullptr;
  return !same_format || format->OfferedIn(imaging::kOfferedForSameFormat) ? format : nullptr;
}

bool EncodeForExtension(const Bitmap& canvas, const std::string& extension,
                        const imaging::EncodeSettings& settings, ByteBuffer& out) {
  const imaging::Format* format = OutputFormat(extension);
  if (format == nullptr) return false;
  out = format->encode(canvas, settings);
  return true;
}

bool SaveMemory::LinksRefused(dev_t device) const {
  std::lock_guard lock(mutex_);
  return without_links_.count(device) != 0;
}

void SaveMemory::RefuseLinks(dev_t device) {
  std::lock_guard lock(mutex_);
  without_links_.insert(device);
}

void SaveGraphicUnique(const ByteBuffer& bytes, std::string& name, const SaveTarget& target) {
  UniqueFd entered;
  int dir_fd = target.directory;
  if (dir_fd < 0) {
    try {
      entered = OpenSaveDirectory(ExtractFileDir(name), DirectoryWalk::kEnter);
    } catch (const DirectoryError& e) {
      throw WriteError(e.what());
    }
    dir_fd = entered.Get();
  }
  if (target.memory != nullptr && target.memory->adopt) {
    if (std::optional<std::string> own = FindTakenName(
            name, &target.memory->numbers, dir_fd,
            [&](const std::string& candidate) { return target.memory->adopt(candidate, bytes); })) {
      name = *own;
      return;
    }
  }
  StagedFile file(dir_fd, bytes, target.mode, target.memory);
  name = TakeFreeName(
      name, target.memory != nullptr ? &target.memory->numbers : nullptr, dir_fd,
      [&file](const std::string& candidate) { return file.TakeName(ExtractFileName(candidate)); });
}

}  // namespace pixtrel::engine
