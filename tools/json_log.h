#pragma once

// The machine-readable log of pixtrel-batch (--log-format=json): one JSON object per line for each
// outcome of a run, with the fields engine/outcome_json.h describes.

#include <cstddef>
#include <string>
#include <vector>

#include "engine/run_report.h"
#include "tools/batch_log.h"

namespace pixtrel::tools {

// The log as JSON lines on standard output, in run order. Photo indices are those of the whole
// list: row i of shard K of N is row K + i * N.
class JsonLog : public BatchLog {
 public:
  JsonLog(bool dry_run, Shard shard, std::size_t pairs, const std::vector<bool>& named_before,
          ProgressBar& bar)
      : BatchLog(named_before, bar), dry_run_(dry_run), shard_(shard), pairs_(pairs) {}

  void PairFinished(const engine::PairOutcome& outcome) override;
  void PhotoMissing(std::size_t photo_index, const std::string& photo_path) override;
  void RunStopped(std::size_t pairs_done) override;

 private:
  std::size_t RowOf(std::size_t index) const { return shard_.index + index * shard_.count; }
  void Print(const std::string& line);

  bool dry_run_;
  Shard shard_;
  std::size_t pairs_;
};

}  // namespace pixtrel::tools
