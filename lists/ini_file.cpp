#include "lists/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>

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

// The length in bytes of the well-formed UTF-8 sequence at text[i], or 1 for a byte that does not
// start one (such a byte counts as a character of its own).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead < 0x80) {
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 1;
  }
  if (i + length > text.size()) return 1;
  if (byte(i + 1) < low || byte(i + 1) > high) return 1;
  for (std::size_t k = 2; k < length; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 1;
  }
  return length;
}

// The byte length of the first `max_chars` characters of `text` (all of it when shorter).
std::size_t PrefixBytes(std::string_view text, std::size_t max_chars) {
  std::size_t i = 0;
  for (std::size_t chars = 0; i < text.size() && chars < max_chars; ++chars) {
    i += Utf8SequenceLength(text, i);
  }
  return i;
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
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(temp.fd(), text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowUnableToWrite(path, ErrnoText(errno));
    }
    written += static_cast<std::size_t>(n);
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
