// Parses the input as a list file, reads every row the way the list loaders do, and checks that the
// values survive being written out and read back.

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/entries.h"
#include "fuzz/fuzz_support.h"
#include "lists/ini_file.h"

namespace {

using pixtrel::lists::IniFile;

// The photo list's keys, then the resize list's fixed ones.
constexpr auto kKeys = [] {
  std::array<const char*, 2 + pixtrel::engine::kFixedFields.size()> keys{"Photo", "Path"};
  for (std::size_t i = 0; i < pixtrel::engine::kFixedFields.size(); ++i) {
    keys[2 + i] = pixtrel::engine::kFixedFields[i].key;
  }
  return keys;
}();

[[noreturn]] void Fail(const char* what, const std::string& section, const char* key) {
  std::fprintf(stderr, "%s: [%s] %s\n", what, section.c_str(), key);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const IniFile ini = IniFile::Parse(std::string_view(reinterpret_cast<const char*>(data), size));

  struct Value {
    std::string section;
    const char* key;
    std::string text;
  };
  std::vector<Value> values;
  IniFile copy;
  const std::vector<std::string> sections = ini.SectionNames();
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const std::string row = "Section" + std::to_string(i);
    for (const char* key : kKeys) {
      std::string text = ini.ReadString(sections[i], key, "invalid");
      if (text.size() > 4 * IniFile::kMaxValueChars)
        Fail("value longer than the cut", sections[i], key);
      if (IniFile::UnstorableReason(text) != nullptr) continue;
      copy.WriteString(row, key, text);
      values.push_back({row, key, std::move(text)});
    }
  }

  // The text written must read back to the same values, and writing it again changes nothing.
  const std::string written = copy.ToText();
  const IniFile reread = IniFile::Parse(written);
  for (const Value& v : values) {
    if (reread.ReadString(v.section, v.key, "\x01missing") != v.text) {
      Fail("value changed by a write and a read", v.section, v.key);
    }
  }
  if (reread.ToText() != written) Fail("second write differs from the first", "", "");
  return 0;
}
