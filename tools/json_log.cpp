/*
 * Turns each run outcome into one JSON line, built by the engine's JSON functions and sent through
 * Print.
 */
#include "tools/json_log.h"

#include <cstdio>

#include "engine/outcome_json.h"

namespace pixtrel::tools {

void JsonLog::PairFinished(const engine::PairOutcome& outcome) {
  Print(engine::PairJson(outcome, RowOf(outcome.photo_index), dry_run_));
}

// NameMissingPhoto takes the shard's own index, the JSON the whole list's row: index 2 with shard
// index 1 of 3 gives 7.
void JsonLog::PhotoMissing(std::size_t photo_index, const std::string& photo_path) {
  NameMissingPhoto(photo_index, photo_path);
  Print(engine::PhotoMissingJson(RowOf(photo_index), photo_path, SkippedReason(photo_path),
                                 dry_run_));
}

void JsonLog::RunStopped(std::size_t pairs_done) {
  Print(engine::StoppedJson("stopped after " + std::to_string(pairs_done) + " of " +
                                std::to_string(pairs_) + " photo and entry pairs",
                            dry_run_));
}

void JsonLog::Print(const std::string& line) {
  // Flushing before the redraw keeps buffered output from landing on the bar.
  bar_.Erase();
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  bar_.Redraw();
}

}  // namespace pixtrel::tools
