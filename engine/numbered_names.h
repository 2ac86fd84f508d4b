#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace pixtrel::engine {

// Where the "(n)" searches of one run ended, by the name searched for ("<dir><base><ext>" as
// written, so one directory spelt two ways is two names). A run only ever takes names: a later
// search for the same name goes on past the numbers the earlier ones took, so that the thousandth
// save of one name costs what the second does. A number freed on the disk during the run is not
// taken again by that run. Thread safe.
class NumberMemory {
 public:
  // The number to try first for `name`: 2 for a name not searched for yet.
  long long First(const std::string& name) const;
  // A search for `name` ended on number n.
  void Took(const std::string& name, long long n);

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::string, long long> next_;
};

// The name a file saved as `name` ("<dir><base><ext>") gets: `name` when `take` takes it, else
// the first of "<dir><base>(n)<ext>" that `take` takes, for n from 2 up, or from
// memory->First(name) with `memory` (which then learns where the search ended). `take` is given
// each name to try and returns false when it is taken, to be given the next one; it creates the
// file exclusively (or, for a dry run, checks what is there) itself, since a name found free may
// be taken a moment later. Once many names have been tried, the directory is read once (through
// `dir_fd` when it is an open descriptor of the directory, else by the text of `name`) and the
// numbers listed there are not tried; when it cannot be read, every number is tried. Throws what
// `take` throws. Thread safe where `take` is.
std::string TakeFreeName(const std::string& name, NumberMemory* memory, int dir_fd,
                         const std::function<bool(const std::string&)>& take);

// The name of the "(n)" search for `name` that `accept` takes, among the names that search would
// find taken one after another from its start (`name`, then "(n)" from memory->First(name) or 2):
// nothing when it meets a free name first. `accept` is given each taken name; where it takes one,
// `memory` learns where the search ended as after TakeFreeName. Names are looked at through
// `dir_fd` when it is an open or O_PATH descriptor of their directory, else by their text.
std::optional<std::string> FindTakenName(const std::string& name, NumberMemory* memory, int dir_fd,
                                         const std::function<bool(const std::string&)>& accept);

}  // namespace pixtrel::engine
