/*
 * Checks UTF-8 strictly and makes broken text printable. One function measures the sequence at an
 * offset, and both the validity check and the escaping advance by its result, so they agree on
 * what is malformed.
 */
#include "engine/utf8.h"

namespace pixtrel::engine {

// Returns 0 where no well-formed sequence starts. `at` must be below text.size(), because the lead
// byte is read before any length check.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length;
  // The second byte's range excludes overlong forms (E0, F0), surrogates (ED) and code points above
  // U+10FFFF (F4); C0, C1 and F5 to FF never start a sequence.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Refuses a sequence cut off by the end of the text before its missing bytes are read.
  if (text.size() - at < length) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  }
  return length;
}

bool IsValidUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = Utf8SequenceLength(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string ShowInvalidUtf8(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = Utf8SequenceLength(text, at);
    if (length == 0) {
      const auto b = static_cast<unsigned char>(text[at]);
      shown += "\\x";
      shown += kHex[b >> 4];
      shown += kHex[b & 0xF];
      // Steps over one byte only, so a valid character straight after a bad lead survives: bytes
      // C3 41 become "\xC3" followed by "A".
      ++at;
    } else {
      shown.append(text, at, length);
      at += length;
    }
  }
  return shown;
}

}  // namespace pixtrel::engine
