#pragma once

// A watched folder: the photos that land in it (copied, moved, or written there by a scanner or a
// camera), each given once it is complete. Linux only (inotify).

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/journal.h"

namespace pixtrel::lists {

// The watched folder itself cannot be watched, or went away; the message names it and says why.
class WatchError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A photo complete in the watched folder.
struct ArrivedPhoto {
  std::string path;    // the root, the sub-folders and the name, as walked
  std::string folder;  // the sub-folder below the root, "" for the root itself
  engine::PhotoStamp stamp;
  bool operator==(const ArrivedPhoto&) const = default;
};

// Something in the tree that cannot be watched or read, or can be again; the watch goes on.
struct WatchProblem {
  std::string path;
  std::string message;  // for a person: "cannot be read any more: Permission denied", ...
};

struct WatchOptions {
  // Sub-folders are watched too, those made later as soon as they appear.
  bool recursive = false;
  // A photo is taken once it has stayed as it is (size and modification time) this long after its
  // last close or move into the folder, and no process has it open for writing (where the system
  // can tell: a file of this user's, or any with CAP_LEASE).
  std::chrono::milliseconds settle{300};
  // Photos never to give: done before (by a journal), whatever their stamp says. Called with
  // each photo before it is given.
  std::function<bool(const ArrivedPhoto& photo)> done;
  std::function<void(const WatchProblem& problem)> on_problem;
};

// Watches the folder `root`. A photo is a regular file (a link to one counts) whose name has a
// photo extension and does not start with "." (the run's own temporary files never count; nor
// hidden folders). Every photo is given at most once for each stamp it has: one written over
// again, or replaced, is given again. Photos already there when the watch starts are given as
// well, and all of them again when the system's queue of changes overflows (then the folders are
// read again), less those given before.
//
// The root removed, moved or renamed, or on a file system unmounted, ends the watch with a
// WatchError. A sub-folder that cannot be read is reported once and taken up again when it can;
// one removed or moved is no longer watched (with -R its new place is).
//
// One thread uses the object; Interrupt() may be called from any thread or a signal handler.
class FolderWatch {
 public:
  // Starts watching and reads the folders once. Throws WatchError when `root` is not a folder
  // that can be read and watched.
  FolderWatch(std::string root, WatchOptions options);
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Waits for photos to be complete, at most `timeout` (or until interrupted), and returns those
  // complete by then in the order they arrived, each with the stamp it has; none when the time
  // ran out. Throws WatchError when the root went away (photos complete before that were given
  // by earlier calls; those not yet complete are lost to the watch, not to the folder).
  std::vector<ArrivedPhoto> Wait(std::chrono::milliseconds timeout);

  // Makes a Wait in progress (or the next one) return at once. Async-signal-safe.
  void Interrupt() const;

  // A file this process wrote, never to be given, whatever it becomes.
  void Ignore(const std::string& path) { ignored_.insert(path); }

  // How many folders are watched.
  std::size_t Folders() const { return folders_.size(); }

 private:
  struct Folder {
    std::string sub;  // below the root, "" for the root
    dev_t device = 0;
    ino_t inode = 0;
    bool unreadable = false;
  };
  struct Pending {
    std::string folder;
    std::chrono::steady_clock::time_point due;
    engine::PhotoStamp stamp;
    std::uint64_t order = 0;
  };

  std::string PathOf(const std::string& sub) const;
  void AddTree(const std::string& sub);
  bool AddFolder(const std::string& sub, std::vector<std::string>& subs,
                 std::vector<std::string>& files);
  void Consider(const std::string& sub, const std::string& name);
  void Rescan();
  void ReadEvents();
  void Event(int wd, std::uint32_t mask, const std::string& name);
  void FolderGone(int wd, const char* how);
  void CheckReadable(int wd);
  std::vector<ArrivedPhoto> TakeDue();
  void Problem(const std::string& path, const std::string& message) const;

  const std::string root_;
  const WatchOptions options_;
  int inotify_ = -1;
  int wake_ = -1;                                     // an eventfd that Interrupt() writes
  std::map<int, Folder> folders_;                     // by watch descriptor
  std::unordered_map<std::string, Pending> pending_;  // by path
  std::unordered_map<std::string, engine::PhotoStamp> given_;
  std::unordered_set<std::string> ignored_;
  std::uint64_t next_order_ = 0;
  std::string gone_;  // why the root is no longer watched, once it is not
};

}  // namespace pixtrel::lists
