/*
 * Turns outcomes into single-line JSON objects and reads such lines back. The writing side chains
 * calls on one JsonObjectWriter, whose text grows field by field, so the order of the calls is the
 * order of the fields and Done must come last. Text values pass through JsonString, and a path
 * that is not valid UTF-8 gets a second field with its bytes in base64. The reading side moves one
 * cursor through the line, refuses the whole line at the first mismatch, and keeps values as
 * decoded text. Numbers and base64 are converted only when a field is asked for.
 */
#include "engine/outcome_json.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "engine/utf8.h"

namespace pixtrel::engine {

namespace {

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// status added later. Until it is given a case here, such a status prints as "unknown".
const char* StatusName(PairStatus status) {
  switch (status) {
    case PairStatus::kWritten:
      return "written";
    case PairStatus::kReadFailed:
      return "read_failed";
    case PairStatus::kResizeFailed:
      return "resize_failed";
    case PairStatus::kSavePathInvalid:
      return "save_path_invalid";
    case PairStatus::kUnsupportedFormat:
      return "unsupported_format";
    case PairStatus::kWriteFailed:
      return "write_failed";
  }
  return "unknown";
}

// A character's position is its 6-bit value, which both directions rely on.
constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Appends `code` as one to four bytes, six bits in each byte after the first. U+00E9, for example,
// becomes C3 A9: 0xC0 | 3, then 0x80 | 0x29. It does not check for surrogates, so Escape replaces
// them before calling.
void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// A recursive-descent reader of one flat object.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // After a comma the loop demands another key, so a trailing comma as in {"a":1,} is refused.
  // Repeated keys are all kept, in order.
  std::optional<JsonObject> Object() {
    JsonObject object;
    if (!Take('{')) return std::nullopt;
    if (Take('}')) return End(std::move(object));
    for (;;) {
      JsonValue key;
      if (!String(key)) return std::nullopt;
      if (!Take(':')) return std::nullopt;
      JsonValue value;
      if (!Value(value)) return std::nullopt;
      object.fields.emplace_back(std::move(key.text), std::move(value));
      if (Take('}')) return End(std::move(object));
      if (!Take(',')) return std::nullopt;
    }
  }

 private:
  // Only spaces may follow the closing brace; a second object on the same line makes the whole
  // line fail.
  std::optional<JsonObject> End(JsonObject object) {
    SkipSpace();
    if (at_ != text_.size()) return std::nullopt;
    return object;
  }

  void SkipSpace() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r' || text_[at_] == '\n')) {
      ++at_;
    }
  }

  // Spaces before the token stay skipped even when `c` is not there, so a caller can simply try
  // another character next, as Object does with '}' and then ','.
  bool Take(char c) {
    SkipSpace();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  // Looks only at the word's own length. In "nullx" the word matches, and the line is refused
  // afterwards, when Object finds 'x' where it wants ',' or '}'.
  bool Word(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  // There is no branch for '{' or '[': a nested value falls through to Number, which finds no
  // digit and refuses it. Nesting in the input therefore cannot deepen the call stack.
  bool Value(JsonValue& value) {
    SkipSpace();
    if (at_ >= text_.size()) return false;
    const char c = text_[at_];
    if (c == '"') return String(value);
    if (Word("null")) {
      value.kind = JsonValue::Kind::kNull;
      return true;
    }
    for (const char* word : {"true", "false"}) {
      if (Word(word)) {
        value.kind = JsonValue::Kind::kBool;
        value.text = word;
        return true;
      }
    }
    return Number(value);
  }

  // Keeps the digits as text, so a number of any length is read without overflow; the range is
  // checked in JsonObject::Number. "-" alone and "01" are refused here. Of "1.5" only the "1" is
  // taken, and the '.' then fails in Object.
  bool Number(JsonValue& value) {
    const std::size_t start = at_;
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    const std::size_t digits = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    if (at_ == digits || (text_[digits] == '0' && at_ - digits > 1)) return false;
    value.kind = JsonValue::Kind::kNumber;
    value.text = std::string(text_.substr(start, at_ - start));
    return true;
  }

  // Moves the cursor even when it fails partway, so a caller that wants to go on must put at_ back
  // itself.
  bool Hex4(std::uint32_t& code) {
    if (at_ + 4 > text_.size()) return false;
    code = 0;
    for (int i = 0; i < 4; ++i) {
      const char h = text_[at_++];
      code <<= 4;
      if (h >= '0' && h <= '9') {
        code |= static_cast<std::uint32_t>(h - '0');
      } else if (h >= 'a' && h <= 'f') {
        code |= static_cast<std::uint32_t>(h - 'a' + 10);
      } else if (h >= 'A' && h <= 'F') {
        code |= static_cast<std::uint32_t>(h - 'A' + 10);
      } else {
        return false;
      }
    }
    return true;
  }

  // Called with the cursor just past the backslash.
  bool Escape(std::string& out) {
    if (at_ >= text_.size()) return false;
    const char c = text_[at_++];
    // The two strings run in parallel: the letter at index i stands for the character at index i
    // of kMeant, so they must be changed together.
    static constexpr std::string_view kLetters = "\"\\/bfnrt";
    static constexpr std::string_view kMeant = "\"\\/\b\f\n\r\t";
    if (const std::size_t i = kLetters.find(c); i != std::string_view::npos) {
      out += kMeant[i];
      return true;
    }
    if (c != 'u') return false;
    std::uint32_t code = 0;
    if (!Hex4(code)) return false;
    if (code >= 0xD800 && code < 0xDC00 && text_.substr(at_, 2) == "\\u") {
      const std::size_t back = at_;
      at_ += 2;
      std::uint32_t low = 0;
      if (Hex4(low) && low >= 0xDC00 && low < 0xE000) {
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
      } else {
        // What follows is not the low half, so the cursor returns to its backslash and String
        // reads it as an escape of its own.
        at_ = back;
      }
    }
    if (code >= 0xD800 && code < 0xE000) code = 0xFFFD;  // a lone surrogate
    AppendUtf8(out, code);
    return true;
  }

  // Serves for keys and values alike. The text is checked as UTF-8 once it is complete, and
  // running out of input before the closing quote is a failure.
  bool String(JsonValue& value) {
    SkipSpace();
    if (at_ >= text_.size() || text_[at_] != '"') return false;
    ++at_;
    value.kind = JsonValue::Kind::kString;
    value.text.clear();
    while (at_ < text_.size()) {
      // Unsigned, so that bytes from 0x80 up are not negative and taken for control characters by
      // the test below.
      const auto c = static_cast<unsigned char>(text_[at_]);
      if (c == '"') {
        ++at_;
        return IsValidUtf8(value.text);
      }
      if (c < 0x20) return false;
      ++at_;
      if (c == '\\') {
        if (!Escape(value.text)) return false;
      } else {
        value.text += static_cast<char>(c);
      }
    }
    return false;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

std::string JsonString(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = Utf8SequenceLength(text, at);
    // Length 0 marks a byte that starts no valid sequence. Only that one byte is skipped, so
    // reading resumes at the very next one.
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
  std::string out;
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    // The last group may hold one or two bytes; the missing ones count as zero bits.
    const std::size_t n = bytes.size() - at < 3 ? bytes.size() - at : 3;
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < 3; ++i) {
      group <<= 8;
      if (i < n) group |= static_cast<unsigned char>(bytes[at + i]);
    }
    for (std::size_t i = 0; i < 4; ++i) {
      // n bytes need n + 1 characters, and '=' fills the rest. The single byte 0x41 makes the
      // group 0x410000, whose first two sixes of bits are both 16, giving "QQ==".
      out += i <= n ? kBase64Alphabet[(group >> (18 - 6 * i)) & 0x3F] : '=';
    }
  }
  return out;
}

// Empty text decodes to an empty string, not to nothing. Line breaks and spaces are refused like
// any other character outside the alphabet.
std::optional<std::string> DecodeBase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  for (std::size_t at = 0; at < text.size(); at += 4) {
    std::uint32_t group = 0;
    int pad = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const char c = text[at + i];
      group <<= 6;
      // Padding counts only in the last two places of the last group. Once one '=' has been seen,
      // any other character fails, because the lookup below is made only while pad is 0.
      if (c == '=' && at + 4 == text.size() && i >= 2) {
        ++pad;
        continue;
      }
      const char* found = pad == 0 ? std::strchr(kBase64Alphabet, c) : nullptr;
      // strchr also finds the alphabet's terminating zero, so a zero byte in the text has to be
      // refused separately.
      if (found == nullptr || c == '\0') return std::nullopt;
      group |= static_cast<std::uint32_t>(found - kBase64Alphabet);
    }
    if (pad == 1 && text[at + 3] != '=') return std::nullopt;
    // Each '=' stands for one byte less: "QQ==" has two, so only the top byte of the group, 0x41,
    // is kept.
    for (int i = 0; i < 3 - pad; ++i) out += static_cast<char>((group >> (16 - 8 * i)) & 0xFF);
  }
  return out;
}

std::string JsonTime(std::chrono::system_clock::time_point time) {
  const auto since_epoch = time.time_since_epoch();
  // Rounding down rather than toward zero keeps the milliseconds within 0 to 999 before 1970 too:
  // one millisecond before the epoch is second -1 and 999 ms.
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

std::optional<std::chrono::system_clock::time_point> ParseJsonTime(std::string_view text) {
  std::tm utc{};
  int millis = 0;
  char z = 0;
  const std::string copy(text);
  int consumed = 0;
  // %n stores how far the scan got but is not counted in the result, hence 8 for nine arguments.
  // The length of 24 insists on full-width fields: without it ".5Z" would be read as 5 ms.
  if (std::sscanf(copy.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%3d%c%n", &utc.tm_year, &utc.tm_mon,
                  &utc.tm_mday, &utc.tm_hour, &utc.tm_min, &utc.tm_sec, &millis, &z,
                  &consumed) != 8 ||
      z != 'Z' || static_cast<std::size_t>(consumed) != copy.size() || copy.size() != 24) {
    return std::nullopt;
  }
  utc.tm_year -= 1900;
  utc.tm_mon -= 1;
  // timegm takes the fields as UTC; mktime would apply the machine's time zone.
  const std::time_t seconds = timegm(&utc);
  return std::chrono::system_clock::from_time_t(seconds) + std::chrono::milliseconds(millis);
}

// Starts a field and returns the text for the caller to append the value to at once. Empty text
// means no field yet, which chooses '{' over ','. The key is written without escaping, so it must
// need none.
std::string& JsonObjectWriter::Key(const char* key) {
  text_ += text_.empty() ? "{" : ",";
  text_ += '"';
  text_ += key;
  text_ += "\":";
  return text_;
}

JsonObjectWriter& JsonObjectWriter::Text(const char* key, std::string_view value) {
  Key(key).append(JsonString(value));
  return *this;
}

JsonObjectWriter& JsonObjectWriter::Path(const char* key, const std::optional<std::string>& value) {
  if (!value) return Null(key);
  Text(key, *value);
  // The text field already has U+FFFD in place of the bad bytes, which cannot be undone, so the
  // exact bytes follow in a field of their own.
  if (!IsValidUtf8(*value)) {
    Key((std::string(key) + "_base64").c_str()).append('"' + Base64(*value) + '"');
  }
  return *this;
}

JsonObjectWriter& JsonObjectWriter::OptionalText(const char* key,
                                                 const std::optional<std::string>& value) {
  return value ? Text(key, *value) : Null(key);
}

JsonObjectWriter& JsonObjectWriter::Number(const char* key, std::optional<std::uint64_t> value) {
  if (!value) return Null(key);
  Key(key).append(std::to_string(*value));
  return *this;
}

JsonObjectWriter& JsonObjectWriter::Bool(const char* key, bool value) {
  Key(key).append(value ? "true" : "false");
  return *this;
}

JsonObjectWriter& JsonObjectWriter::Null(const char* key) {
  Key(key).append("null");
  return *this;
}

// A status that needs no output path or has its own wording ignores what the outcome holds in
// those members.
std::string PairJson(const PairOutcome& o, std::size_t photo_index, bool dry_run) {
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
    // Failures to read, resize or write carry their own reason. If it is empty, the field is ""
    // and not null.
    default:
      reason = o.reason;
  }
  return JsonObjectWriter()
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

// There is no PairOutcome to take a time from, so the line is stamped when it is made. Fields that
// do not apply are still written, as null, which keeps the same set of fields as in PairJson.
std::string PhotoMissingJson(std::size_t photo_index, const std::string& photo_path,
                             const std::string& reason, bool dry_run) {
  return JsonObjectWriter()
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
  return JsonObjectWriter()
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

// The first of several equal keys wins. The pointer leads into `fields` and is good only until
// that vector changes or goes away.
const JsonValue* JsonObject::Find(std::string_view key) const {
  for (const auto& [name, value] : fields) {
    if (name == key) return &value;
  }
  return nullptr;
}

std::optional<std::string> JsonObject::String(std::string_view key) const {
  const JsonValue* value = Find(key);
  if (value == nullptr || value->kind != JsonValue::Kind::kString) return std::nullopt;
  return value->text;
}

std::optional<std::uint64_t> JsonObject::Number(std::string_view key) const {
  const JsonValue* value = Find(key);
  // Any 19 digits fit in 64 bits unsigned, whose largest value has 20, so stoull below cannot
  // overflow. Every 20-digit number is refused, including those that would fit.
  if (value == nullptr || value->kind != JsonValue::Kind::kNumber || value->text.empty() ||
      value->text.size() > 19 || value->text[0] == '-') {
    return std::nullopt;
  }
  return std::stoull(value->text);
}

// When the base64 field is a string that does not decode, the result is nothing rather than the
// text field, whose replaced bytes would name a different path.
std::optional<std::string> JsonObject::PathBytes(std::string_view key) const {
  if (const std::optional<std::string> base64 = String(std::string(key) + "_base64")) {
    return DecodeBase64(*base64);
  }
  return String(key);
}

// The result owns its strings, so it may outlive `line`, which the Reader only views.
std::optional<JsonObject> ParseJsonObject(std::string_view line) { return Reader(line).Object(); }

}  // namespace pixtrel::engine
