#include "tools/text_log.h"

#include <cstdio>

#include "engine/activity_log.h"
#include "tools/console.h"

namespace pixtrel::tools {

void ConsoleLog::PairFinished(const engine::PairOutcome& outcome) {
  bar_.Erase();
  const std::string text = Shown(engine::LogLine(outcome));
  const char* start = "";
  if (color_) start = outcome.status == engine::PairStatus::kWritten ? "\033[34m" : "\033[31m";
  const char* end = *start != '\0' ? "\033[0m" : "";
  std::printf("%s%s%s\n", start, text.c_str(), end);
  // Flushed line by line, so that the log keeps its place between redraws of the bar and a
  // reader at the other end of a pipe sees each file as it is written.
  std::fflush(stdout);
  if (outcome.status == engine::PairStatus::kSavePathInvalid && !outcome.reason.empty()) {
    PrintProblem("save path '" + outcome.save_path + "': " + outcome.reason);
  }
  bar_.Redraw();
}

void ConsoleLog::PhotoMissing(std::size_t photo_index, const std::string& photo_path) {
  NameMissingPhoto(photo_index, photo_path);
}

}  // namespace pixtrel::tools
