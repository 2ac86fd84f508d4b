#include "engine/activity_log.h"

#include <chrono>

namespace pixtrel::engine {

std::string FormatLogStamp(const std::tm& t) {
  char buffer[128];
  const bool midnight = t.tm_hour == 0 && t.tm_min == 0 && t.tm_sec == 0;
  const std::size_t n = std::strftime(buffer, sizeof buffer, midnight ? "%x" : "%x %X", &t);
  return std::string(buffer, n);
}

void AddLog(ActivityLog& log, const std::string& text, TColor color) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::string line = "[";
  line.append(FormatLogStamp(local)).append("]:").append(text);
  log.Append(line, color);
}

}  // namespace pixtrel::engine
