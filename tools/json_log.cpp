#include "tools/json_log.h"

#include <cstdint>
#include <cstdio>
#include <ctime>

#include "engine/utf8.h"

namespace pixtrel::tools {

namespace {

const char* StatusName(engine::PairStatus status) {
  switch (status) {
    case engine::PairStatus::kWritten:
      return "written";
    case engine::PairStatus::kReadFailed:
      return "read_failed";
    case engine::PairStatus::kResizeFailed:
      return "resize_failed";
    case engine::PairStatus::kSavePathInvalid:
      return "save_path_invalid";
    case engine::PairStatus::kUnsupportedFormat:
      return "unsupported_format";
    case engine::PairStatus::kWriteFailed:
      return "write_failed";
  }
  return "unknown";
}

// The fields of one line, written in order.
class Line {
 public:
  Line& Text(const char* key, const std::string& value) {
    Key(key).append(JsonString(value));
    return *this;
  }
  // A path: text, and its bytes as well when they are not UTF-8.
  Line& Path(const char* key, const std::optional<std::string>& value) {
    if (!value) return Null(key);
    Text(key, *value);
    if (!engine::IsValidUtf8(*value))
      Key((std::string(key) + "_base64").c_str()).append('"' + Base64(*value) + '"');
    return *this;
  }
  Line& OptionalText(const char* key, const std::optional<std::string>& value) {
    return value ? Text(key, *value) : Null(key);
  }
  Line& Number(const char* key, std::optional<std::size_t> value) {
    if (!value) return Null(key);
    Key(key).append(std::to_string(*value));
    return *this;
  }
  Line& Bool(const char* key, bool value) {
    Key(key).append(value ? "true" : "false");
    return *this;
  }
  Line& Null(const char* key) {
    Key(key).append("null");
    return *this;
  }
  std::string Done() { return text_ + "}"; }

 private:
  std::string& Key(const char* key) {
    text_ += text_.empty() ? "{" : ",";
    text_ += '"';
    text_ += key;
    text_ += "\":";
    return text_;
  }
  std::string text_;
};

}  // namespace

std::string JsonString(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = engine::Utf8SequenceLength(text, at);
    if (length == 0) {
      out += "\\ufffd";
      ++at;
      continue;
    }
    if (length > 1) {
      out.append(text, at, length);
      at += length;
      continue;
    }
    const auto c = static_cast<unsigned char>(text[at++]);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

std::string Base64(std::string_view bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    const std::size_t n = bytes.size() - at < 3 ? bytes.size() - at : 3;
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < 3; ++i) {
      group <<= 8;
      if (i < n) group |= static_cast<unsigned char>(bytes[at + i]);
    }
    for (std::size_t i = 0; i < 4; ++i) {
      out += i <= n ? kAlphabet[(group >> (18 - 6 * i)) & 0x3F] : '=';
    }
  }
  return out;
}

std::string JsonTime(std::chrono::system_clock::time_point time) {
  const auto since_epoch = time.time_since_epoch();
  const auto seconds = std::chrono::floor<std::chrono::seconds>(since_epoch);
  const long long millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch - seconds).count();
  const std::time_t when = static_cast<std::time_t>(seconds.count());
  std::tm utc{};
  gmtime_r(&when, &utc);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03lldZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
  return buffer;
}

std::string PairJson(const engine::PairOutcome& o, std::size_t photo_index, bool dry_run) {
  using engine::PairStatus;
  std::optional<std::string> output;
  if (o.status == PairStatus::kWritten || o.status == PairStatus::kWriteFailed) {
    output = o.output_path;
  }
  std::optional<std::string> reason;
  switch (o.status) {
    case PairStatus::kWritten:
      break;
    case PairStatus::kSavePathInvalid:
      reason = "save path '" + o.save_path + "' is not valid";
      if (!o.reason.empty()) *reason += ": " + o.reason;
      break;
    case PairStatus::kUnsupportedFormat:
      reason = "no file format is written for '" + o.extension + "'";
      break;
    default:
      reason = o.reason;
  }
  return Line()
      .Text("status", StatusName(o.status))
      .Number("photo_index", photo_index)
      .Path("photo", o.photo_path)
      .Number("entry_index", o.entry_index)
      .Path("output", output)
      .OptionalText("reason", reason)
      .Text("time", JsonTime(o.time))
      .Bool("dry_run", dry_run)
      .Done();
}

std::string PhotoMissingJson(std::size_t photo_index, const std::string& photo_path,
                             const std::string& reason, bool dry_run) {
  return Line()
      .Text("status", "photo_missing")
      .Number("photo_index", photo_index)
      .Path("photo", photo_path)
      .Null("entry_index")
      .Null("output")
      .Text("reason", reason)
      .Text("time", JsonTime(std::chrono::system_clock::now()))
      .Bool("dry_run", dry_run)
      .Done();
}

std::string StoppedJson(const std::string& reason, bool dry_run) {
  return Line()
      .Text("status", "stopped")
      .Null("photo_index")
      .Null("photo")
      .Null("entry_index")
      .Null("output")
      .Text("reason", reason)
      .Text("time", JsonTime(std::chrono::system_clock::now()))
      .Bool("dry_run", dry_run)
      .Done();
}

void JsonLog::PairFinished(const engine::PairOutcome& outcome) {
  Print(PairJson(outcome, RowOf(outcome.photo_index), dry_run_));
}

void JsonLog::PhotoMissing(std::size_t photo_index, const std::string& photo_path) {
  NameMissingPhoto(photo_index, photo_path);
  Print(PhotoMissingJson(RowOf(photo_index), photo_path, SkippedReason(photo_path), dry_run_));
}

void JsonLog::RunStopped(std::size_t pairs_done) {
  Print(StoppedJson("stopped after " + std::to_string(pairs_done) + " of " +
                        std::to_string(pairs_) + " photo and entry pairs",
                    dry_run_));
}

void JsonLog::Print(const std::string& line) {
  bar_.Erase();
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  bar_.Redraw();
}

}  // namespace pixtrel::tools
