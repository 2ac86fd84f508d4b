/*
 * Builds the log line for a pair's outcome: LogLine turns its time into local time, FormatLogStamp
 * renders that, and LogText adds the words chosen by status.
 */
#include "engine/activity_log.h"

namespace pixtrel::engine {

std::string FormatLogStamp(const std::tm& t) {
  char buffer[128];
  const bool midnight = t.tm_hour == 0 && t.tm_min == 0 && t.tm_sec == 0;
  const std::size_t n = std::strftime(buffer, sizeof buffer, midnight ? "%x" : "%x %X", &t);
  // strftime returns 0 when the text does not fit, leaving the buffer's contents unspecified;
  // taking n characters then gives an empty stamp.
  return std::string(buffer, n);
}

std::string LogText(const PairOutcome& o) {
  switch (o.status) {
    case PairStatus::kWritten:
      return o.output_path;
    case PairStatus::kReadFailed:
      return "Cannot read photo '" + o.photo_path + "': " + o.reason;
    case PairStatus::kResizeFailed:
      return "Cannot resize '" + o.photo_path + "': " + o.reason;
    case PairStatus::kSavePathInvalid:
      return " Save path '" + o.save_path + "' is not valid!";
    case PairStatus::kUnsupportedFormat:
      return "Unsupport File Format: " + o.extension;
    case PairStatus::kWriteFailed:
      return "Cannot write '" + o.output_path + "': " + o.reason;
  }
  return {};
}

std::string LogLine(const PairOutcome& outcome) {
  const std::time_t when = std::chrono::system_clock::to_time_t(outcome.time);
  std::tm local{};
  // localtime_r fills this call's own struct, where localtime would share one between threads.
  localtime_r(&when, &local);
  std::string line = "[";
  line.append(FormatLogStamp(local)).append("]:").append(LogText(outcome));
  return line;
}

}  // namespace pixtrel::engine
