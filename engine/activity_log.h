#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace pixtrel::engine {

// Colours as the log pane stores them: blue in the high byte, red in the low byte.
using TColor = std::uint32_t;
inline constexpr TColor kRed = 0x0000FF;   // a problem with one photo and entry
inline constexpr TColor kBlue = 0xFF0000;  // a file written

// Where a run's lines go. Implementations decide whether they are thread safe; a run only calls
// Append from the thread that runs it.
class ActivityLog {
 public:
  virtual ~ActivityLog() = default;
  virtual void Append(const std::string& line, TColor color) = 0;
};

// The locale's short date, a blank and the time with seconds; the time is left out at exactly
// midnight. Uses the C library's current LC_TIME locale.
std::string FormatLogStamp(const std::tm& local_time);

// Appends "[<stamp>]:<text>" for the current local time.
void AddLog(ActivityLog& log, const std::string& text, TColor color);

}  // namespace pixtrel::engine
