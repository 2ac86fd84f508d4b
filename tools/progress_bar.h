#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "engine/run_batch.h"

namespace pixtrel::tools {

// "m:ss", or "h:mm:ss" from an hour on.
std::string FormatDuration(std::chrono::seconds duration);

// The last `columns` characters of `text` (UTF-8, one column each), with "..." in front when it
// had to be cut.
std::string KeepTail(const std::string& text, std::size_t columns);

// One line on standard error, redrawn in place: pairs done of all, a bar, elapsed and remaining
// time, the photo being worked on. A bar that is not enabled draws nothing. Not thread safe: the
// run calls it on the thread that commits.
class ProgressBar {
 public:
  explicit ProgressBar(bool enabled) : enabled_(enabled), start_(Clock::now()) {}

  void Update(const engine::RunProgress& progress);
  // Takes the line off the terminal, so that a log line or a message can be written in its place.
  void Erase();
  // Draws the line again after Erase, when there is progress to show.
  void Redraw();

 private:
  using Clock = std::chrono::steady_clock;

  void Draw();

  bool enabled_;
  Clock::time_point start_;
  Clock::time_point last_draw_{};
  engine::RunProgress progress_;
  bool have_progress_ = false;
  bool shown_ = false;
};

}  // namespace pixtrel::tools
