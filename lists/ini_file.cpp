#include "lists/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>

#include "engine/save_directory.h"
#include "engine/utf8.h"
#include "lists/list_files.h"

namespace pixtrel::lists {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsQuote(char c) { return c == '"' || c == '\''; }

bool EnclosedInQuotes(std::string_view text) {
  return text.size() >= 2 && IsQuote(text.front()) && text.front() == text.back();
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

std::string FoldCase(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = LowerAscii(c);
  return folded;
}

// The byte length of the first `max_chars` characters of `text` (all of it when shorter); a byte
// that does not start a well-formed UTF-8 sequence counts as a character of its own.
std::size_t PrefixBytes(std::string_view text, std::size_t max_chars) {
  std::size_t i = 0;
  for (std::size_t chars = 0; i < text.size() && chars < max_chars; ++chars) {
    i += std::max<std::size_t>(1, engine::Utf8SequenceLength(text, i));
  }
  return i;
}

void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Which byte order the text is UTF-16 in, if it is. A Windows editor may save a list file so, with
// a byte order mark or without one; without, the letters of an INI file (its "[", its key names)
// are ASCII, each with a zero byte beside it, while UTF-8 text has no zero byte at all. `bom` is
// set to the length of the mark.
enum class Utf16 { kNot, kLittleEndian, kBigEndian };
Utf16 Utf16Order(std::string_view bytes, std::size_t& bom) {
  bom = 2;
  if (bytes.starts_with("\xFF\xFE")) return Utf16::kLittleEndian;
  if (bytes.starts_with("\xFE\xFF")) return Utf16::kBigEndian;
  bom = 0;
  std::size_t zeros[2] = {0, 0};  // at even and at odd offsets
  const std::size_t pairs = std::min<std::size_t>(bytes.size(), 4096) / 2;
  for (std::size_t i = 0; i < 2 * pairs; ++i) zeros[i % 2] += bytes[i] == '\0';
  // A third of the text ASCII at least (names in other scripts take the rest), and the zeros
  // almost all on one side: a stray NUL in UTF-8 text is far from either.
  if (zeros[1] > pairs / 3 && zeros[0] * 8 <= zeros[1]) return Utf16::kLittleEndian;
  if (zeros[0] > pairs / 3 && zeros[1] * 8 <= zeros[0]) return Utf16::kBigEndian;
  return Utf16::kNot;
}

// UTF-16 as UTF-8; a lone surrogate and an odd last byte become U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, bool little_endian) {
  std::string out;
  out.reserve(bytes.size());
  const auto unit = [&](std::size_t i) -> char32_t {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
    return little_endian ? (b1 << 8 | b0) : (b0 << 8 | b1);
  };
  std::size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    const char32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
      const char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendUtf8(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00), out);
        i += 2;
        continue;
      }
    }
    AppendUtf8(u >= 0xD800 && u <= 0xDFFF ? 0xFFFD : u, out);
  }
  if (i < bytes.size()) AppendUtf8(0xFFFD, out);
  return out;
}

std::string ReadValue(std::string_view raw) {
  std::string_view value = Trim(raw);
  if (EnclosedInQuotes(value)) value = value.substr(1, value.size() - 2);
  return std::string(value.substr(0, PrefixBytes(value, IniFile::kMaxValueChars)));
}

bool HasLineBreakOrNul(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

void CheckName(std::string_view name, const char* what, std::string_view forbidden_start,
               char forbidden) {
  if (name.empty() || Trim(name).size() != name.size() || HasLineBreakOrNul(name) ||
      forbidden_start.find(name.front()) != std::string_view::npos ||
      (forbidden != '\0' && name.find(forbidden) != std::string_view::npos)) {
    throw std::invalid_argument(std::string("INI ") + what + " name cannot be stored: '" +
                                std::string(name) + "'");
  }
}

std::string ErrnoText(int error) { return std::strerror(error); }

// Closes the descriptor and removes the temporary file unless Release() was called.
class TempFile {
 public:
  TempFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  // Closes the descriptor, reporting the error of a write that only fails at close.
  int Close() {
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }
  void Release() { path_.clear(); }

 private:
  int fd_;
  std::string path_;
};

[[noreturn]] void ThrowUnableToWrite(const std::string& path, const std::string& reason) {
  throw ListFileError("Unable to write to " + path + ": " + reason);
}

// The file a save replaces: the target of a symbolic link, so that the link stays a link.
std::string SaveTarget(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_symlink(path, ec)) {
    std::filesystem::path target = std::filesystem::canonical(path, ec);
    if (!ec) return target.string();
  }
  return path;
}

TempFile CreateTempBeside(const std::string& target, const std::string& shown_path) {
  const std::filesystem::path target_path(target);
  std::filesystem::path dir = target_path.parent_path();
  if (dir.empty()) dir = ".";
  std::random_device seed;
  std::mt19937 random(seed());
  int error = 0;
  // Random names and O_EXCL rather than mkstemp, so that a new file gets 0666 less the umask.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string file_name = ".";
    file_name.append(target_path.filename().string()).append(".tmp");
    file_name.append(std::to_string(random() % 1000000));
    const std::string name = (dir / file_name).string();
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return TempFile(fd, name);
    error = errno;
    if (error != EEXIST) break;
  }
  ThrowUnableToWrite(shown_path, ErrnoText(error));
}

}  // namespace

IniFile IniFile::Parse(std::string_view text) {
  std::size_t bom = 0;
  const Utf16 order = Utf16Order(text, bom);
  std::string decoded;
  if (order != Utf16::kNot) {
    decoded = Utf16ToUtf8(text.substr(bom), order == Utf16::kLittleEndian);
    text = decoded;
  }
  IniFile ini;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  Section* current = nullptr;
  while (!text.empty()) {
    const std::size_t end = text.find_first_of("\r\n");
    std::string_view line = text.substr(0, end);
    if (end == std::string_view::npos) {
      text = {};
    } else {
      const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
      text.remove_prefix(end + (crlf ? 2 : 1));
    }

    // A path is a C string to the system: what follows a NUL would be in the name the log shows
    // but not in the file opened.
    line = line.substr(0, line.find('\0'));
    line = Trim(line);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      const std::size_t close = line.rfind(']');
      if (close == std::string_view::npos) continue;
      current = &ini.AddSection(Trim(line.substr(1, close - 1)));
      continue;
    }
    const std::size_t equals = line.find('=');
    if (current == nullptr || equals == std::string_view::npos) continue;
    const std::string_view key = Trim(line.substr(0, equals));
    bool added = false;
    Entry& entry = AddEntry(*current, key, &added);
    if (added) entry.value = ReadValue(line.substr(equals + 1));
  }
  return ini;
}

IniFile IniFile::Load(const std::string& path) {
  const auto fail = [&](const std::string& reason) -> IniFile {
    throw ListFileError("Cannot read " + path + ": " + reason);
  };
  // O_NONBLOCK: opening a FIFO would otherwise wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail(ErrnoText(errno));
  std::string text;
  int error = 0;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = errno;
  } else if (S_ISDIR(st.st_mode)) {
    error = EISDIR;
  } else if (!S_ISREG(st.st_mode)) {
    // A pipe or a device could block or never end.
    ::close(fd);
    return fail("not a regular file");
  } else {
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) {
        text.append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0) {
        break;
      } else if (errno != EINTR) {
        error = errno;
        break;
      }
    }
  }
  ::close(fd);
  if (error != 0) return fail(ErrnoText(error));
  return Parse(text);
}

std::vector<std::string> IniFile::SectionNames() const {
  std::vector<std::string> names;
  names.reserve(sections_.size());
  for (const Section& section : sections_) names.push_back(section.name);
  return names;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view default_value) const {
  if (const Section* s = FindSection(Trim(section))) {
    if (const Entry* entry = FindEntry(*s, Trim(key))) return entry->value;
  }
  return std::string(default_value);
}

bool IniFile::HasKey(std::string_view section, std::string_view key) const {
  const Section* s = FindSection(Trim(section));
  return s != nullptr && FindEntry(*s, Trim(key)) != nullptr;
}

const char* IniFile::UnstorableReason(std::string_view value) {
  if (value.find_first_of("\r\n") != std::string_view::npos) return "holds a line break";
  if (value.find('\0') != std::string_view::npos) return "holds a NUL character";
  if (PrefixBytes(value, kMaxValueChars) < value.size()) return "is longer than 2047 characters";
  return nullptr;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  CheckName(section, "section", "", '\0');
  CheckName(key, "key", ";[", '=');
  if (const char* reason = UnstorableReason(value)) {
    throw std::invalid_argument("INI value " + std::string(reason));
  }
  bool added = false;
  AddEntry(AddSection(section), key, &added).value = value;
}

std::string IniFile::ToText() const {
  std::string text;
  for (const Section& section : sections_) {
    text.append("[").append(section.name).append("]\n");
    for (const Entry& entry : section.entries) {
      text.append(entry.key).append("=");
      const std::string_view value = entry.value;
      const bool needs_quotes =
          !value.empty() &&
          (IsBlank(value.front()) || IsBlank(value.back()) || EnclosedInQuotes(value));
      if (needs_quotes) {
        text.append("\"").append(value).append("\"");
      } else {
        text.append(value);
      }
      text.append("\n");
    }
  }
  return text;
}

void IniFile::Save(const std::string& path) const {
  if (path.empty()) ThrowUnableToWrite(path, "empty file name");
  const std::string target = SaveTarget(path);
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) ThrowUnableToWrite(path, ErrnoText(EISDIR));

  TempFile temp = CreateTempBeside(target, path);
  if (exists && ::fchmod(temp.fd(), existing.st_mode & 07777) != 0) {
    ThrowUnableToWrite(path, ErrnoText(errno));
  }
  const std::string text = ToText();
  if (const int error = engine::WriteAll(temp.fd(), text.data(), text.size())) {
    ThrowUnableToWrite(path, ErrnoText(error));
  }
  // The data must be on disk before the rename makes it the list, or a crash could leave an empty
  // file under the list's name.
  if (::fsync(temp.fd()) != 0 || temp.Close() != 0) ThrowUnableToWrite(path, ErrnoText(errno));
  if (::rename(temp.path().c_str(), target.c_str()) != 0)
    ThrowUnableToWrite(path, ErrnoText(errno));
  temp.Release();
}

IniFile::Section& IniFile::AddSection(std::string_view name) {
  const auto [it, added] = section_index_.try_emplace(FoldCase(name), sections_.size());
  if (added) sections_.push_back(Section{std::string(name), {}, {}});
  return sections_[it->second];
}

const IniFile::Section* IniFile::FindSection(std::string_view name) const {
  const auto it = section_index_.find(FoldCase(name));
  return it == section_index_.end() ? nullptr : &sections_[it->second];
}

IniFile::Entry* IniFile::FindEntry(Section& section, std::string_view key) {
  if (section.key_index.empty()) {
    for (Entry& entry : section.entries) {
      if (EqualsIgnoringCase(entry.key, key)) return &entry;
    }
    return nullptr;
  }
  const auto it = section.key_index.find(FoldCase(key));
  return it == section.key_index.end() ? nullptr : &section.entries[it->second];
}

const IniFile::Entry* IniFile::FindEntry(const Section& section, std::string_view key) {
  return FindEntry(const_cast<Section&>(section), key);
}

IniFile::Entry& IniFile::AddEntry(Section& section, std::string_view key, bool* added) {
  if (Entry* entry = FindEntry(section, key)) {
    *added = false;
    return *entry;
  }
  *added = true;
  section.entries.push_back(Entry{std::string(key), {}});
  constexpr std::size_t kIndexFrom = 16;
  if (!section.key_index.empty()) {
    section.key_index.emplace(FoldCase(key), section.entries.size() - 1);
  } else if (section.entries.size() >= kIndexFrom) {
    for (std::size_t i = 0; i < section.entries.size(); ++i) {
      section.key_index.emplace(FoldCase(section.entries[i].key), i);
    }
  }
  return section.entries.back();
}

}  // namespace pixtrel::lists
