#pragma once

// The JSON object of each outcome of a run, one line each: what pixtrel-batch's machine-readable
// log (--log-format=json) prints and what a run journal (engine/journal.h) keeps. The fields,
// always in this order:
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
//
// The reader takes back such lines: one object of strings, whole numbers, true, false and null.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/run_report.h"

namespace pixtrel::engine {

// `text` as a JSON string, quotes included: valid UTF-8 kept as it is, any other byte U+FFFD.
std::string JsonString(std::string_view text);

// RFC 4648 base64 with padding, and back; DecodeBase64 gives nothing for text that is not base64.
std::string Base64(std::string_view bytes);
std::optional<std::string> DecodeBase64(std::string_view text);

// "2026-12-15T13:12:16.123Z", and back (nothing for another text).
std::string JsonTime(std::chrono::system_clock::time_point time);
std::optional<std::chrono::system_clock::time_point> ParseJsonTime(std::string_view text);

// One object on one line, its fields in the order they are added.
class JsonObjectWriter {
 public:
  JsonObjectWriter& Text(const char* key, std::string_view value);
  // A path: text, and its bytes as well ("<key>_base64") when they are not UTF-8.
  JsonObjectWriter& Path(const char* key, const std::optional<std::string>& value);
  JsonObjectWriter& OptionalText(const char* key, const std::optional<std::string>& value);
  JsonObjectWriter& Number(const char* key, std::optional<std::uint64_t> value);
  JsonObjectWriter& Bool(const char* key, bool value);
  JsonObjectWriter& Null(const char* key);
  // The object's text, "{...}", without a line break.
  std::string Done() const { return text_.empty() ? "{}" : text_ + "}"; }

 private:
  std::string& Key(const char* key);
  std::string text_;
};

// One line (no newline) for each kind of event.
std::string PairJson(const PairOutcome& outcome, std::size_t photo_index, bool dry_run);
std::string PhotoMissingJson(std::size_t photo_index, const std::string& photo_path,
                             const std::string& reason, bool dry_run);
std::string StoppedJson(const std::string& reason, bool dry_run);

// A line read back: its fields in order. A string is kept decoded (escapes undone, as UTF-8).
struct JsonValue {
  enum class Kind { kNull, kBool, kNumber, kString };
  Kind kind = Kind::kNull;
  std::string text;  // kString: the string; kNumber: its digits; kBool: "true" or "false"
};

class JsonObject {
 public:
  std::vector<std::pair<std::string, JsonValue>> fields;

  // The field of that name, or null.
  const JsonValue* Find(std::string_view key) const;
  // The string of field `key`, nothing when it is absent, null or not a string.
  std::optional<std::string> String(std::string_view key) const;
  // A whole number from 0 up, nothing when absent, null, negative or too large.
  std::optional<std::uint64_t> Number(std::string_view key) const;
  // A path written by JsonObjectWriter::Path: its exact bytes from "<key>_base64" where that is
  // there, else the text.
  std::optional<std::string> PathBytes(std::string_view key) const;
};

// The object of one line, or nothing when the line is not exactly one JSON object of strings,
// whole numbers, booleans and nulls (spaces around the tokens allowed).
std::optional<JsonObject> ParseJsonObject(std::string_view line);

}  // namespace pixtrel::engine
