#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/batch_log.h"

namespace pixtrel::tools {

// The activity log on standard output, in run order: a file written in blue, a problem in red
// (with `color`), each line as the window's log has it. Why a save path is not valid goes to
// standard error after its line, which keeps its fixed words.
class ConsoleLog : public BatchLog {
 public:
  ConsoleLog(bool color, const std::vector<bool>& named_before, ProgressBar& bar)
      : BatchLog(named_before, bar), color_(color) {}

  void PairFinished(const engine::PairOutcome& outcome) override;
  void PhotoMissing(std::size_t photo_index, const std::string& photo_path) override;

 private:
  bool color_;
};

}  // namespace pixtrel::tools
