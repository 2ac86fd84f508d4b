#pragma once

// Photo list rows from a folder tree: every photo beneath a folder, in the order a file manager
// shows them. Used by the window (on a worker thread) and by pixtrel-batch --recursive, so that
// both add the same rows in the same order.

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/entries.h"

namespace pixtrel::lists {

// True when the photo loader reads files named so: by the extension, in any letter case, as the
// table of formats has it.
bool HasPhotoExtension(std::string_view file_name);

// The order of names within a folder: runs of ASCII digits compare by their number ("img2" before
// "img10", "a007" beside "a7"), other bytes one by one with ASCII letters in either case alike;
// names equal by that order fall back to plain byte order ("A.jpg" before "a.jpg", "img007" before
// "img7"), so that every two different names have one order. A strict total order.
bool NaturalLess(std::string_view a, std::string_view b);

// Something beneath the folder that was left out, and why.
struct ScanProblem {
  std::string path;    // as it would have been added; bytes that are not UTF-8 shown as "\xNN"
  std::string reason;  // "Permission denied", "the name is not valid UTF-8", ...
};

struct ScanProgress {
  std::size_t folders = 0;  // folders read so far
  std::size_t photos = 0;   // photos found so far
  std::string folder;       // the folder being read
};

struct ScanOptions {
  // Sets each row's folder to the photo's sub-folder below the scanned folder ("" for the photos
  // in the scanned folder itself); otherwise rows have no folder.
  bool keep_tree = false;
  // Each folder's photos, in order, once the folder has been read (folders without photos give
  // no call). Called on the scanning thread, like the two below.
  std::function<void(std::vector<engine::PhotoEntry>&& photos)> on_photos;
  std::function<void(const ScanProblem& problem)> on_problem;
  // After each folder, and every few thousand names within a large one.
  std::function<void(const ScanProgress& progress)> on_progress;
  // When it becomes true the scan stops within a few names, without calling on_photos again.
  const std::atomic<bool>* stop = nullptr;
};

// Scans the folder `root` and everything beneath it. A folder's photos come first, by
// NaturalLess, then its sub-folders one after the other in that order, each with everything
// beneath it. A photo is a regular file (a symbolic link to one counts) whose name has a photo
// extension; its row is named after the file, with the path `root`/sub-folders/name as the links
// were walked.
//
// Left out without a word: names starting with "." (hidden files and folders), files of other
// extensions, anything that is neither a file nor a folder unless named like a photo. Left out with
// a ScanProblem each, the rest still added: a folder that cannot be read (its photos are all left
// out), a file that vanishes or cannot be looked at, a photo or folder whose name is not valid
// UTF-8 (no list file or window could name it), a photo name that is not a regular file, and a
// folder met a second time through a symbolic link (a link loop or a second link to it), which is
// never read twice. Folders are walked with a list of their own, not by recursion, so the depth of
// the tree is limited only by the length of its paths.
//
// Returns false when stopped. Thread safe: scans share nothing.
bool ScanFolder(const std::string& root, const ScanOptions& options);

}  // namespace pixtrel::lists
