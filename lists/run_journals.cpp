/*
 * Works out the per-user state directory from the environment and manages the time-stamped run
 * journals in its "runs" folder. Starting a run makes the folders, composes a name from the
 * current UTC time and prunes old journals; finding the last run takes the last name in sorted
 * order. The folder listing is the only record, so both rest on the fixed-width name format.
 */
#include "lists/run_journals.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "engine/journal.h"
#include "engine/paths.h"

namespace pixtrel::lists {

namespace {

namespace fs = std::filesystem;

constexpr char kSuffix[] = ".journal";

std::string RunsDirectory() {
  const std::string state = StateDirectory();
  return state.empty() ? "" : engine::JoinPath(state, "runs");
}

// The run journals in `dir`, oldest first. Only names this code gives are taken: nothing else
// in the folder is ever removed.
std::vector<std::string> RunJournals(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code error;
  // With the error code passed, a folder that does not exist yet gives an empty list instead of an
  // exception.
  for (const auto& item : fs::directory_iterator(dir, error)) {
    const std::string name = item.path().filename().string();
    constexpr std::size_t kStamp = 25;  // "YYYYMMDD-HHMMSS-NNNNNNNNN"
    if (name.size() == kStamp + std::strlen(kSuffix) && name.compare(kStamp, 8, kSuffix) == 0 &&
        name.find_first_not_of("0123456789-") == kStamp) {
      names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::string StateDirectory() {
  const char* state = std::getenv("XDG_STATE_HOME");
  // An unset, empty or relative value falls through to HOME.
  if (state != nullptr && state[0] == engine::kPathSeparator) {
    return engine::JoinPath(state, "pixtrel");
  }
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == engine::kPathSeparator) {
    return engine::JoinPath(home, ".local/state/pixtrel");
  }
  return "";
}

void MakeStateDirectory(const std::string& path) {
  fs::path so_far;
  for (const fs::path& part : fs::path(path).lexically_normal()) {
    so_far /= part;
    // A trailing slash yields an empty last part, which names no new directory.
    if (part.empty()) continue;
    if (::mkdir(so_far.c_str(), 0700) != 0 && errno != EEXIST) {
      throw std::runtime_error("cannot make the directory '" + so_far.string() +
                               "': " + std::strerror(errno));
    }
  }
}

std::string NewRunJournal() {
  const std::string dir = RunsDirectory();
  if (dir.empty()) throw std::runtime_error("neither XDG_STATE_HOME nor HOME names a folder");
  MakeStateDirectory(dir);
  // "20261219-231502-123456789.journal": the time to the nanosecond, UTC.
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const std::time_t seconds = std::chrono::duration_cast<std::chrono::seconds>(now).count();
  const long nanoseconds = static_cast<long>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() % 1000000000);
  std::tm utc{};
  ::gmtime_r(&seconds, &utc);
  char name[64];
  std::strftime(name, sizeof name, "%Y%m%d-%H%M%S", &utc);
  // The date and time fill 15 characters, so this overwrites their terminator; zero padding to
  // nine digits keeps the 25-character stamp that RunJournals() expects.
  std::snprintf(name + 15, sizeof name - 15, "-%09ld%s", nanoseconds, kSuffix);
  std::vector<std::string> journals = RunJournals(dir);
  // Leaves room for the new journal: with 20 present, only i = 0 passes (20 < 21), leaving 19.
  // Adding on both sides avoids unsigned wrap-around when there are fewer.
  for (std::size_t i = 0; i + kKeptRunJournals < journals.size() + 1; ++i) {
    ::unlink(engine::JoinPath(dir, journals[i]).c_str());
  }
  // Only the path is made here; LastRunJournal() finds the journal once a file exists there.
  return engine::JoinPath(dir, name);
}

std::string LastRunJournal() {
  const std::string dir = RunsDirectory();
  if (dir.empty()) return "";
  const std::vector<std::string> journals = RunJournals(dir);
  return journals.empty() ? "" : engine::JoinPath(dir, journals.back());
}

}  // namespace pixtrel::lists
