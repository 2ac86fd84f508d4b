#pragma once

// The machine-readable log of pixtrel-batch (--log-format=json): one JSON object per line for each
// outcome of a run. The fields, always in this order:
//
//   "status"       "written", "read_failed", "resize_failed", "save_path_invalid",
//                  "unsupported_format", "write_failed", "photo_missing" or "stopped"
//   "photo_index"  the photo row, from 0 in the whole list (after -R, before --shard); null for
//                  "stopped"
//   "photo"        the photo's path; null for "stopped"
//   "entry_index"  the resize row, from 0; null for "photo_missing" and "stopped"
//   "output"       "written": the file written; "write_failed": the name it was to have; else null
//   "reason"       null for "written", else what went wrong, for a person
//   "time"         when it happened, UTC: "2026-12-15T13:12:16.123Z"
//   "dry_run"      true when nothing was written (--dry-run)
//
// and, only for a "photo" or "output" that is not valid UTF-8, "photo_base64" or "output_base64":
// the path's exact bytes in base64, while the text field has U+FFFD for each byte that is not
// UTF-8. Strings escape '"', '\' and every control character (as \n, \t, ... or \u00XX).

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <vector>

#include "engine/run_report.h"
#include "tools/batch_log.h"

namespace pixtrel::tools {

// `text` as a JSON string, quotes included: valid UTF-8 kept as it is, any other byte U+FFFD.
std::string JsonString(std::string_view text);

// RFC 4648 base64 with padding.
std::string Base64(std::string_view bytes);

// "2026-12-15T13:12:16.123Z".
std::string JsonTime(std::chrono::system_clock::time_point time);

// One line (no newline) for each kind of event.
std::string PairJson(const engine::PairOutcome& outcome, std::size_t photo_index, bool dry_run);
std::string PhotoMissingJson(std::size_t photo_index, const std::string& photo_path,
                             const std::string& reason, bool dry_run);
std::string StoppedJson(const std::string& reason, bool dry_run);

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
