#pragma once

// What pixtrel-batch's two logs share (tools/text_log.h, tools/json_log.h).

#include <cstddef>
#include <string>
#include <vector>

#include "engine/run_report.h"
#include "tools/progress_bar.h"

namespace pixtrel::tools {

// Which photo rows this process runs: those whose index leaves remainder `index` when divided
// by `count`.
struct Shard {
  std::size_t index = 0;
  std::size_t count = 1;
};

// Why the run skips the photo at `path`, or null when it is a regular file (links followed).
const char* MissingReason(const std::string& path);

// Why the run skipped the photo at `path`: asked again after the run found it missing, when it may
// have come back meanwhile.
const char* SkippedReason(const std::string& path);

// What both logs write besides their lines: a photo row found missing at its turn is named on
// standard error, unless it was named there before the run started.
class BatchLog : public engine::RunReport {
 public:
  BatchLog(const std::vector<bool>& named_before, ProgressBar& bar)
      : named_before_(named_before), bar_(bar) {}

 protected:
  void NameMissingPhoto(std::size_t photo_index, const std::string& photo_path);

  const std::vector<bool>& named_before_;  // by photo row
  ProgressBar& bar_;
};

}  // namespace pixtrel::tools
