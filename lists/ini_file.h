#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pixtrel::lists {

// An INI file held in memory, read and written the way the list files have always been:
//
// - "[name]" starts a section; every later "key=value" line belongs to it until the next one. Lines
//   before the first section, blank lines, lines starting with ";" and lines without "=" are
//   ignored. Lines end at LF, CR or CR LF, and what follows a NUL on a line is ignored (names are C
//   strings to the system).
// - The text is UTF-8, its byte order mark skipped, or UTF-16 as some Windows editors save it:
//   little or big endian with its byte order mark, or without one when the zero bytes of UTF-16
//   ASCII stand on one side (UTF-8 text has none). UTF-16 is read as the same text in UTF-8, a
//   lone surrogate as U+FFFD.
// - Section and key names are trimmed of blanks (spaces and tabs) and matched without regard to
//   ASCII letter case. A section that appears twice is one section: its second part adds keys to
//   the first, and of a key that appears twice the first value counts.
// - A value is trimmed of blanks, then one pair of enclosing quotes ("..." or '...') is removed,
//   then it is cut to kMaxValueChars characters (a character being one UTF-8 sequence; a byte
//   that is not valid UTF-8 counts as one character, so a cut never splits a valid sequence).
// - Writing produces "[section]" lines followed by "key=value" lines, in the order they were first
//   written. A value goes out unchanged, unless reading it back would change it: a value with
//   blanks at either end or enclosed in quotes is written inside one more pair of double quotes.
//
// UTF-8 bytes are never re-encoded; file names that are not valid UTF-8 survive a round trip.
// Writing is always UTF-8. Not thread safe; one object per thread.
class IniFile {
 public:
  // A value of more characters comes back cut to this many, as from a 2048-character buffer.
  static constexpr std::size_t kMaxValueChars = 2047;

  IniFile() = default;

  static IniFile Parse(std::string_view text);

  // Reads and parses a file. Throws ListFileError naming the file and the reason when it cannot be
  // read (missing, no access, a directory or another kind of non-regular file).
  static IniFile Load(const std::string& path);

  // Section names in file order, as written in the file (trimmed).
  std::vector<std::string> SectionNames() const;

  // The value of the key, or `default_value` when the section or the key is missing.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view default_value) const;
  // Whether the section has the key (whatever its value, empty included).
  bool HasKey(std::string_view section, std::string_view key) const;

  // Why `value` cannot be stored so that it reads back the same ("holds a line break", ...), or
  // nullptr when it can.
  static const char* UnstorableReason(std::string_view value);

  // Sets the key's value, adding the section and the key when missing. Throws std::invalid_argument
  // for a value that UnstorableReason refuses, or for a section or key name that could not be read
  // back (empty, blanks at either end, a line break, "]" in a section name, "=" in a key name).
  void WriteString(std::string_view section, std::string_view key, std::string_view value);

  // The file's text: sections and keys in the order they were first added.
  std::string ToText() const;

  // Replaces the file at `path` with ToText() atomically: the text goes to a temporary file in the
  // same directory that is then renamed over `path` (a symbolic link at `path` is followed and its
  // target replaced; an existing file keeps its permission bits). When anything fails the temporary
  // file is removed, the file at `path` is as it was, and ListFileError carrying
  // "Unable to write to <path>" and the reason is thrown.
  void Save(const std::string& path) const;

 private:
  struct Entry {
    std::string key;
    std::string value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
    // Lower-cased key -> entry; built only for sections of many keys (list sections have two or
    // eight), so that a hostile file of one huge section is not parsed in quadratic time.
    std::unordered_map<std::string, std::size_t> key_index;
  };

  // Lists can hold many thousands of rows; section lookups must not be linear.
  Section& AddSection(std::string_view name);
  const Section* FindSection(std::string_view name) const;
  static Entry* FindEntry(Section& section, std::string_view key);
  static const Entry* FindEntry(const Section& section, std::string_view key);
  // Adds the key unless the section has it already; returns the entry of the key.
  static Entry& AddEntry(Section& section, std::string_view key, bool* added);

  std::vector<Section> sections_;
  std::unordered_map<std::string, std::size_t> section_index_;  // lower-cased name -> section
};

}  // namespace pixtrel::lists
