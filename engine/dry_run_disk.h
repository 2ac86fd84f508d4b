#pragma once

#include <string>
#include <unordered_set>

#include "engine/numbered_names.h"

namespace pixtrel::engine {

// The disk as a dry run sees it: what is on it, and the directories and files the run would have
// made before. It answers what MakeSaveDirectory and SaveGraphicUnique would do, without making
// anything, so that a dry run names exactly the files a run started then would write: the same
// "(2)", "(3)" for names taken on the disk or by earlier pairs of the run. Not thread safe: a run
// commits its pairs on one thread.
class DryRunDisk {
 public:
  // Whether every missing level of `path` could be made as a directory (false for ""); when it
  // could, those directories count as made from now on. The levels that are there are entered
  // as the run would (OpenSaveDirectory), so that a link the run would refuse is refused here.
  // When a level cannot be entered or made, `why`, when given, is set to what the run would say.
  bool MakeDirectory(const std::string& path, std::string* why = nullptr);

  // 0 when a new file could be created in the directory `dir` ("" for the current one), or the
  // errno value its creation would fail with.
  int CreationError(const std::string& dir) const;

  // The name a file saved as `name` would get: `name` or the first of "<dir><base>(2)<ext>", "(3)",
  // ... that is taken neither on the disk (by anything, a dangling link too) nor by this run. From
  // now on that name is taken.
  std::string TakeName(const std::string& name);

 private:
  // 0 when every missing level of the lexically normal `path` could be made, else the errno the
  // run would meet, with `failed` set to the level it would meet it at.
  int MakeNormal(const std::string& path, std::string& failed);
  bool Taken(const std::string& path) const;

  std::unordered_set<std::string> directories_;  // made by the run, lexically normal
  std::unordered_set<std::string> entered_;      // save paths as written, entered already
  std::unordered_set<std::string> files_;        // written by the run
  NumberMemory numbers_;
};

}  // namespace pixtrel::engine
