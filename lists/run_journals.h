#pragma once

// Where Pixtrel keeps its state between sessions, and the journals of the window's runs there.

#include <cstddef>
#include <string>

namespace pixtrel::lists {

// How many of the window's run journals are kept; the oldest beyond them go as a run starts.
inline constexpr std::size_t kKeptRunJournals = 20;

// Where Pixtrel keeps its state: $XDG_STATE_HOME/pixtrel, else $HOME/.local/state/pixtrel; ""
// when neither variable is set to an absolute path.
std::string StateDirectory();

// Makes `path` and the directories above it that are missing, private to the user (0700).
// Throws std::runtime_error naming the directory that could not be made.
void MakeStateDirectory(const std::string& path);

// A path for the journal of a run about to start, in "<state>/runs/" (made when missing), named by
// the time so that names sort as the runs started; of the journals there, the oldest are removed
// so that with the new one kKeptRunJournals are left. Throws std::runtime_error when there is no
// state directory or it cannot be made.
std::string NewRunJournal();

// The journal of the last run started in "<state>/runs/", or "" when there is none.
std::string LastRunJournal();

}  // namespace pixtrel::lists
