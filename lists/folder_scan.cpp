#include "lists/folder_scan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include "engine/paths.h"
#include "engine/utf8.h"
#include "imaging/formats.h"

namespace pixtrel::lists {

namespace {

// Progress is also reported every this many names within one folder.
constexpr std::size_t kNamesPerProgress = 4096;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

unsigned char Fold(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

// <0, 0 or >0 as a sorts before, beside or after b by numbers and folded bytes.
int NaturalCompare(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      // Numbers of any length: without leading zeros, the longer is larger, else the digits decide.
      while (i < a.size() && a[i] == '0') ++i;
      while (j < b.size() && b[j] == '0') ++j;
      std::size_t end_a = i;
      std::size_t end_b = j;
      while (end_a < a.size() && IsDigit(a[end_a])) ++end_a;
      while (end_b < b.size() && IsDigit(b[end_b])) ++end_b;
      if (end_a - i != end_b - j) return end_a - i < end_b - j ? -1 : 1;
      if (const int digits = a.substr(i, end_a - i).compare(b.substr(j, end_b - j))) return digits;
      i = end_a;
      j = end_b;
      continue;
    }
    const unsigned char ca = Fold(a[i]);
    const unsigned char cb = Fold(b[j]);
    if (ca != cb) return ca < cb ? -1 : 1;
    ++i;
    ++j;
  }
  const bool a_left = i < a.size();
  const bool b_left = j < b.size();
  if (a_left != b_left) return a_left ? 1 : -1;
  return 0;
}

void SortNatural(std::vector<std::string>& names) {
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return NaturalLess(a, b); });
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

struct FolderToRead {
  std::string path;
  std::string folder;  // below the root, "" for the root itself
};

class Scanner {
 public:
  Scanner(const std::string& root, const ScanOptions& options) : options_(options) {
    pending_.push_back({root, ""});
  }

  bool Run() {
    while (!pending_.empty()) {
      if (Stopped()) return false;
      FolderToRead next = std::move(pending_.back());
      pending_.pop_back();
      if (!Read(next)) return false;
      ++progress_.folders;
      Report(next.path);
    }
    return true;
  }

 private:
  bool Stopped() const {
    return options_.stop != nullptr && options_.stop->load(std::memory_order_relaxed);
  }

  void Problem(const std::string& path, std::string reason) {
    if (options_.on_problem)
      options_.on_problem({engine::ShowInvalidUtf8(path), std::move(reason)});
  }

  void Report(const std::string& folder) {
    if (!options_.on_progress) return;
    progress_.folder = folder;
    options_.on_progress(progress_);
  }

  // Why a name that readdir gave cannot be looked at.
  static std::string LookupFailure(int dir_fd, const char* name, int error) {
    struct stat link {};
    if (error == ENOENT) {
      if (::fstatat(dir_fd, name, &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode)) {
        return "a symbolic link to nothing";
      }
      return "vanished while the folder was read";
    }
    return std::strerror(error);
  }

  // What one folder holds, by name.
  struct Listing {
    std::vector<std::string> photos;
    std::vector<std::string> folders;
    std::vector<std::pair<std::string, std::string>> left_out;  // name, reason
  };

  // Reads one folder: reports its photos and queues its sub-folders. False when stopped.
  bool Read(const FolderToRead& at) {
    DirHandle dir = Open(at.path);
    if (!dir) return true;
    Listing listing;
    const bool stopped = !List(at.path, dir.get(), listing);
    dir.reset();
    if (stopped) return false;
    HandOn(at, listing);
    return true;
  }

  // The folder at `path` opened for reading, or null (the problem reported) where it cannot be,
  // or where it is one already read.
  DirHandle Open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      Problem(path, std::strerror(errno));
      return nullptr;
    }
    DirHandle dir(::fdopendir(fd));
    if (!dir) {
      const int error = errno;
      ::close(fd);
      Problem(path, std::strerror(error));
      return nullptr;
    }
    struct stat self {};
    if (::fstat(fd, &self) != 0) {
      Problem(path, std::strerror(errno));
      return nullptr;
    }
    const auto [seen, first_time] = seen_.try_emplace({self.st_dev, self.st_ino}, path);
    if (!first_time) {
      Problem(path, "the same folder as '" + engine::ShowInvalidUtf8(seen->second) +
                        "', which is read already (a symbolic link loop or a second link)");
      return nullptr;
    }
    return dir;
  }

  // Sorts the names of the folder `dir` (at `path`) into `listing`. False when stopped.
  bool List(const std::string& path, DIR* dir, Listing& listing) {
    const int fd = ::dirfd(dir);
    std::size_t names = 0;
    for (;;) {
      if (Stopped()) return false;
      errno = 0;
      const dirent* entry = ::readdir(dir);
      if (entry == nullptr) {
        if (errno != 0) Problem(path, std::strerror(errno));
        return true;
      }
      const char* name = entry->d_name;
      if (name[0] == '.') continue;  // hidden, and "." and ".."
      if (++names % kNamesPerProgress == 0) Report(path);
      const bool photo_name = HasPhotoExtension(name);
      unsigned char type = entry->d_type;
      // Every photo is looked at, so that one gone since readdir, or a device or pipe named like a
      // photo, is not added; for other names only what they are matters.
      struct stat st {};
      if (photo_name || type == DT_LNK || type == DT_UNKNOWN) {
        if (::fstatat(fd, name, &st, 0) != 0) {
          const int error = errno;
          if (photo_name || type == DT_UNKNOWN)
            listing.left_out.emplace_back(name, LookupFailure(fd, name, error));
          continue;
        }
        type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
      }
      if (type == DT_DIR) {
        listing.folders.emplace_back(name);
      } else if (photo_name) {
        if (type == DT_REG) {
          listing.photos.emplace_back(name);
        } else {
          listing.left_out.emplace_back(name, "not a regular file");
        }
      }
    }
  }

  // Reports what the folder `at` left out and its photos, in natural order, and queues its
  // sub-folders.
  void HandOn(const FolderToRead& at, Listing& listing) {
    // Names no list can hold are left out too.
    const auto drop_invalid = [&](std::vector<std::string>& list, const char* what) {
      std::erase_if(list, [&](const std::string& name) {
        if (engine::IsValidUtf8(name)) return false;
        listing.left_out.emplace_back(name,
                                      std::string("the ") + what + " name is not valid UTF-8");
        return true;
      });
    };
    drop_invalid(listing.photos, "file");
    drop_invalid(listing.folders, "folder");
    // Each folder's problems in the order of their names, whatever order readdir gave.
    std::sort(listing.left_out.begin(), listing.left_out.end(),
              [](const auto& a, const auto& b) { return NaturalLess(a.first, b.first); });
    for (auto& [name, reason] : listing.left_out)
      Problem(engine::JoinPath(at.path, name), std::move(reason));
    SortNatural(listing.photos);
    SortNatural(listing.folders);

    if (!listing.photos.empty() && options_.on_photos) {
      std::vector<engine::PhotoEntry> rows;
      rows.reserve(listing.photos.size());
      const std::string& folder = options_.keep_tree ? at.folder : kNoFolder;
      for (std::string& name : listing.photos) {
        std::string path = engine::JoinPath(at.path, name);
        rows.emplace_back(std::move(name), std::move(path), folder);
      }
      progress_.photos += rows.size();
      options_.on_photos(std::move(rows));
    } else {
      progress_.photos += listing.photos.size();
    }
    for (auto it = listing.folders.rbegin(); it != listing.folders.rend(); ++it) {
      pending_.push_back({engine::JoinPath(at.path, *it), engine::JoinPath(at.folder, *it)});
    }
  }

  static inline const std::string kNoFolder;

  const ScanOptions& options_;
  std::vector<FolderToRead> pending_;  // last one next
  std::map<std::pair<dev_t, ino_t>, std::string> seen_;
  ScanProgress progress_;
};

}  // namespace

bool HasPhotoExtension(std::string_view file_name) {
  const imaging::Format* format = imaging::FormatOfFile(std::string(file_name));
  return format != nullptr && format->decode != nullptr;
}

bool NaturalLess(std::string_view a, std::string_view b) {
  if (const int order = NaturalCompare(a, b)) return order < 0;
  return a < b;
}

bool ScanFolder(const std::string& root, const ScanOptions& options) {
  return Scanner(root, options).Run();
}

}  // namespace pixtrel::lists
