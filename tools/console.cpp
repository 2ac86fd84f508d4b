#include "tools/console.h"

#include <algorithm>
#include <cstdio>

#include "engine/utf8.h"

namespace pixtrel::tools {

namespace {

// The length of the printable UTF-8 character at text[at], or 0 for a control character (C0, DEL
// or C1, which some terminals take as CSI in its one-byte form 0x9B) or a byte that is not UTF-8.
std::size_t PrintableLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x20 || lead == 0x7F) return 0;
  const std::size_t length = engine::Utf8SequenceLength(text, at);
  if (length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0) return 0;
  return length;
}

// `ls -b`'s escape of one byte: a C letter escape or three octal digits.
void AppendEscaped(unsigned char byte, std::string& shown) {
  static constexpr std::string_view kNamed = "\a\b\t\n\v\f\r";
  static constexpr std::string_view kLetters = "abtnvfr";
  shown += '\\';
  if (byte == '\\') {
    shown += '\\';
  } else if (const std::size_t named = kNamed.find(static_cast<char>(byte));
             named != std::string_view::npos) {
    shown += kLetters[named];
  } else {
    shown += static_cast<char>('0' + (byte >> 6));
    shown += static_cast<char>('0' + ((byte >> 3) & 7));
    shown += static_cast<char>('0' + (byte & 7));
  }
}

}  // namespace

std::string Shown(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t length = PrintableLength(text, at);
    if (length == 0) break;
    at += length;
  }
  if (at == text.size()) return std::string(text);
  std::string shown;
  for (at = 0; at < text.size();) {
    const std::size_t length = PrintableLength(text, at);
    if (length > 0 && text[at] != '\\') {
      shown.append(text, at, length);
      at += length;
      continue;
    }
    const std::size_t bytes =
        length > 0 ? 1 : std::max<std::size_t>(1, engine::Utf8SequenceLength(text, at));
    for (std::size_t i = 0; i < bytes; ++i) {
      AppendEscaped(static_cast<unsigned char>(text[at + i]), shown);
    }
    at += bytes;
  }
  return shown;
}

void PrintProblem(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, Shown(message).c_str());
}

void WarnSkipping(const std::string& path, const std::string& reason) {
  PrintProblem("skipping '" + path + "': " + reason);
}

}  // namespace pixtrel::tools
