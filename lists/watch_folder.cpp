#include "lists/watch_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "engine/paths.h"
#include "lists/folder_scan.h"

namespace pixtrel::lists {

namespace {

// What each watched folder reports: files closed after writing or moved in (a photo arriving),
// folders made or moved in (with -R), the folder itself removed, moved or changed in its
// permissions. Other changes (every write, every open) would only fill the queue.
constexpr std::uint32_t kWatchMask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE_SELF |
                                     IN_MOVE_SELF | IN_ATTRIB | IN_ONLYDIR;

std::int64_t Nanoseconds(const timespec& t) {
  return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

// The stamp of the regular file at `path` (links followed), or nothing.
std::optional<engine::PhotoStamp> StampOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return engine::PhotoStamp{static_cast<std::uint64_t>(st.st_size), Nanoseconds(st.st_mtim)};
}

bool IsCandidate(const std::string& name) {
  return !name.empty() && name[0] != '.' && HasPhotoExtension(name);
}

enum class Writers { kNone, kSome, kUnknown };

// Whether a process has the file open for writing: a read lease is granted only when none has.
// The lease is given back at once; a writer that opens the file meanwhile waits that long, and the
// break would be signalled by SIGURG, which is ignored unless handled, rather than by SIGIO, which
// ends a process that does not handle it.
Writers WritersOf(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return Writers::kUnknown;
  Writers writers = Writers::kUnknown;
  if (::fcntl(fd, F_SETSIG, SIGURG) == 0) {
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
      ::fcntl(fd, F_SETLEASE, F_UNLCK);
      writers = Writers::kNone;
    } else if (errno == EAGAIN) {
      writers = Writers::kSome;
    }
  }
  ::close(fd);
  return writers;
}

}  // namespace

FolderWatch::FolderWatch(std::string root, WatchOptions options)
    : root_(std::move(root)), options_(std::move(options)) {
  inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (inotify_ < 0) {
    throw WatchError("cannot watch '" + root_ + "': " + std::strerror(errno));
  }
  wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake_ < 0) {
    const int error = errno;
    ::close(inotify_);
    throw WatchError("cannot watch '" + root_ + "': " + std::strerror(error));
  }
  std::vector<std::string> subs, files;
  if (!AddFolder("", subs, files)) {
    const std::string why = gone_;
    ::close(inotify_);
    ::close(wake_);
    throw WatchError("cannot watch '" + root_ + "': " + why);
  }
  for (const std::string& name : files) Consider("", name);
  for (const std::string& sub : subs) AddTree(sub);
}

FolderWatch::~FolderWatch() {
  ::close(inotify_);
  ::close(wake_);
}

void FolderWatch::Interrupt() const {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
}

std::string FolderWatch::PathOf(const std::string& sub) const {
  return sub.empty() ? root_ : engine::JoinPath(root_, sub);
}

void FolderWatch::Problem(const std::string& path, const std::string& message) const {
  if (options_.on_problem) options_.on_problem({path, message});
}

// Watches the folder `sub` and lists it: its photo names and, with -R, its sub-folders, each in
// natural order. False when it cannot be watched or read (the root: gone_ says why; another: a
// problem is reported).
bool FolderWatch::AddFolder(const std::string& sub, std::vector<std::string>& subs,
                            std::vector<std::string>& files) {
  const std::string path = PathOf(sub);
  // Watched before it is read, so that nothing arriving in between is missed.
  // The root may be reached through a link; a sub-folder never is.
  const int wd =
      ::inotify_add_watch(inotify_, path.c_str(), kWatchMask | (sub.empty() ? 0 : IN_DONT_FOLLOW));
  if (wd < 0) {
    const int error = errno;
    std::string why = std::strerror(error);
    if (error == ENOSPC) {
      why = "the system's limit of watched folders is reached (fs.inotify.max_user_watches)";
    }
    if (sub.empty()) {
      gone_ = why;
    } else if (error != ENOENT) {
      Problem(path, "cannot be watched: " + why);
    }
    return false;
  }
  Folder& folder = folders_[wd];
  folder.sub = sub;
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    const int error = errno;
    if (fd >= 0) ::close(fd);
    if (sub.empty()) {
      gone_ = std::strerror(error);
      ::inotify_rm_watch(inotify_, wd);
      folders_.erase(wd);
      return false;
    }
    folder.unreadable = true;
    Problem(path, std::string("cannot be read: ") + std::strerror(error) +
                      "; its photos are taken once it can be");
    return false;
  }
  folder.device = st.st_dev;
  folder.inode = st.st_ino;
  folder.unreadable = false;
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(fd), &::closedir);
  if (!listing) {
    ::close(fd);
    return false;
  }
  while (const dirent* entry = ::readdir(listing.get())) {
    const std::string name = entry->d_name;
    if (name.empty() || name[0] == '.') continue;
    bool is_dir = entry->d_type == DT_DIR;
    if (entry->d_type == DT_UNKNOWN) {
      struct stat item {};
      is_dir =
          ::fstatat(fd, entry->d_name, &item, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(item.st_mode);
    }
    // Only real folders are walked: a link to a folder could lead back up the tree.
    if (is_dir) {
      if (options_.recursive) subs.push_back(engine::JoinPath(sub, name));
    } else if (IsCandidate(name)) {
      files.push_back(name);
    }
  }
  const auto natural = [](const std::string& a, const std::string& b) { return NaturalLess(a, b); };
  std::sort(files.begin(), files.end(), natural);
  std::sort(subs.begin(), subs.end(), natural);
  return true;
}

// The folder `sub` and everything beneath it, each folder's photos before its sub-folders.
void FolderWatch::AddTree(const std::string& sub) {
  std::vector<std::string> stack = {sub};
  while (!stack.empty()) {
    const std::string next = std::move(stack.back());
    stack.pop_back();
    std::vector<std::string> subs, files;
    if (!AddFolder(next, subs, files)) continue;
    for (const std::string& name : files) Consider(next, name);
    stack.insert(stack.end(), subs.rbegin(), subs.rend());
  }
}

// The file `name` in the folder `sub` closed, moved in or found: it is taken once it has settled.
void FolderWatch::Consider(const std::string& sub, const std::string& name) {
  const std::string path = engine::JoinPath(PathOf(sub), name);
  if (ignored_.count(path) != 0) return;
  const std::optional<engine::PhotoStamp> stamp = StampOf(path);
  if (!stamp) return;
  const auto given = given_.find(path);
  if (given != given_.end() && given->second == *stamp) return;
  const auto due = std::chrono::steady_clock::now() + options_.settle;
  const auto [it, added] = pending_.try_emplace(path);
  Pending& pending = it->second;
  if (added) pending.order = next_order_++;
  pending.folder = sub;
  pending.due = due;
  pending.stamp = *stamp;
}

void FolderWatch::Rescan() {
  std::vector<std::string> subs, files;
  const auto known = folders_;
  // Folders made while events were lost are watched from here on.
  for (const auto& [wd, folder] : known) {
    subs.clear();
    files.clear();
    if (folders_.count(wd) == 0 || !AddFolder(folder.sub, subs, files)) continue;
    for (const std::string& name : files) Consider(folder.sub, name);
    for (const std::string& sub : subs) {
      const bool watched = std::any_of(folders_.begin(), folders_.end(),
                                       [&](const auto& f) { return f.second.sub == sub; });
      if (!watched) AddTree(sub);
    }
  }
}

void FolderWatch::FolderGone(int wd, const char* how) {
  const auto it = folders_.find(wd);
  if (it == folders_.end()) return;
  if (it->second.sub.empty()) {
    gone_ = how;
    return;
  }
  // A folder moved within the tree keeps its watch under its new name when that came first.
  struct stat st {};
  if (::stat(PathOf(it->second.sub).c_str(), &st) == 0 && st.st_ino == it->second.inode &&
      st.st_dev == it->second.device) {
    return;
  }
  ::inotify_rm_watch(inotify_, wd);
  folders_.erase(it);
}

void FolderWatch::CheckReadable(int wd) {
  const auto it = folders_.find(wd);
  if (it == folders_.end()) return;
  const std::string path = PathOf(it->second.sub);
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    if (it->second.unreadable) {
      it->second.unreadable = false;
      Problem(path, "can be read again; its photos are taken");
      const std::string sub = it->second.sub;
      std::vector<std::string> subs, files;
      if (AddFolder(sub, subs, files)) {
        for (const std::string& name : files) Consider(sub, name);
        for (const std::string& s : subs) AddTree(s);
      }
    }
    return;
  }
  if (!it->second.unreadable && errno != ENOENT) {
    it->second.unreadable = true;
    Problem(path, std::string("cannot be read any more: ") + std::strerror(errno) +
                      "; its photos are taken once it can be again");
  }
}

void FolderWatch::Event(int wd, std::uint32_t mask, const std::string& name) {
  if ((mask & IN_Q_OVERFLOW) != 0) {
    Rescan();
    return;
  }
  const auto it = folders_.find(wd);
  if (it == folders_.end()) return;
  if ((mask & IN_IGNORED) != 0) {
    if (it->second.sub.empty() && gone_.empty()) gone_ = "was removed";
    folders_.erase(it);
    return;
  }
  if ((mask & IN_UNMOUNT) != 0) {
    FolderGone(wd, "is on a file system that was unmounted");
    return;
  }
  if ((mask & IN_DELETE_SELF) != 0) {
    FolderGone(wd, "was removed");
    return;
  }
  if ((mask & IN_MOVE_SELF) != 0) {
    FolderGone(wd, "was moved or renamed");
    return;
  }
  if (name.empty()) {
    if ((mask & IN_ATTRIB) != 0) CheckReadable(wd);
    return;
  }
  if (name[0] == '.') return;
  const std::string sub = it->second.sub;
  if ((mask & IN_ISDIR) != 0) {
    // A sub-folder's permissions are its own watch's business.
    if (options_.recursive && (mask & (IN_CREATE | IN_MOVED_TO)) != 0) {
      AddTree(engine::JoinPath(sub, name));
    }
    return;
  }
  if ((mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) != 0 && IsCandidate(name)) Consider(sub, name);
}

void FolderWatch::ReadEvents() {
  alignas(inotify_event) char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(inotify_, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // EAGAIN: all read
    }
    if (n == 0) return;
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      Event(event->wd, event->mask, event->len > 0 ? std::string(event->name) : std::string());
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

std::vector<ArrivedPhoto> FolderWatch::TakeDue() {
  const auto now = std::chrono::steady_clock::now();
  std::vector<std::pair<std::uint64_t, ArrivedPhoto>> due;
  for (auto it = pending_.begin(); it != pending_.end();) {
    Pending& pending = it->second;
    if (pending.due > now) {
      ++it;
      continue;
    }
    const std::string& path = it->first;
    const std::optional<engine::PhotoStamp> stamp = StampOf(path);
    if (!stamp) {  // gone, or no longer a file
      it = pending_.erase(it);
      continue;
    }
    // Still growing, or open for writing: looked at again once it has settled.
    if (*stamp != pending.stamp || WritersOf(path) == Writers::kSome) {
      pending.stamp = *stamp;
      pending.due = now + options_.settle;
      ++it;
      continue;
    }
    ArrivedPhoto photo{path, pending.folder, *stamp};
    const std::uint64_t order = pending.order;
    it = pending_.erase(it);
    if (ignored_.count(photo.path) != 0) continue;
    given_[photo.path] = photo.stamp;
    if (options_.done && options_.done(photo)) continue;
    due.emplace_back(order, std::move(photo));
  }
  std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<ArrivedPhoto> photos;
  photos.reserve(due.size());
  for (auto& [order, photo] : due) photos.push_back(std::move(photo));
  return photos;
}

std::vector<ArrivedPhoto> FolderWatch::Wait(std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    ReadEvents();
    if (!gone_.empty()) throw WatchError("the watched folder '" + root_ + "' " + gone_);
    std::vector<ArrivedPhoto> photos = TakeDue();
    if (!photos.empty()) return photos;
    auto now = std::chrono::steady_clock::now();
    if (now >= end) return {};
    auto until = end;
    for (const auto& [path, pending] : pending_) until = std::min(until, pending.due);
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(until - now);
    pollfd fds[2] = {{inotify_, POLLIN, 0}, {wake_, POLLIN, 0}};
    const int ready = ::poll(fds, 2, static_cast<int>(std::max<std::int64_t>(0, wait.count())));
    if (ready > 0 && (fds[1].revents & POLLIN) != 0) {
      std::uint64_t count = 0;
      [[maybe_unused]] const ssize_t n = ::read(wake_, &count, sizeof count);
      return {};
    }
  }
}

}  // namespace pixtrel::lists
